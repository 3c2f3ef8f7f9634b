// Writes one chain of the analysis benchmark twice: as a network file and as
// the edge list (from,to,probability) a script would read.
//   make_chain FAMILY STATES OUT.net OUT.csv
// FAMILY: random (5 arcs per state, strongly connected through a ring),
// grid (a walk on a rectangle drifting right and down), birth_death (a line
// drifting towards its first state).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include <QCoreApplication>

#include "wendrel_doc.h"

namespace {

struct Writer {
  CNetwork& net;
  std::vector<NodeHandle> nodes;
  FILE* csv;
  // Both outputs get the arc in the same call. The CSV row is written whatever AddArc returns, so
  // callers must pass each pair once or the two files would differ. The nodes must already be in
  // place.
  void Arc(int from, int to, double p) {
    CNetArc a;
    a.m_prob = p;
    net.AddArc(a, nodes[static_cast<size_t>(from)], nodes[static_cast<size_t>(to)]);
    // The row fits easily: two ints and their commas take at most 24 characters, a double with 17
    // digits at most 24 more, then the newline.
    char buf[96];
    char* end = buf + std::snprintf(buf, sizeof buf, "%d,%d,", from, to);
    // 17 significant digits read back as the same double. to_chars adds no terminating zero, hence
    // the explicit length below.
    end = std::to_chars(end, buf + sizeof buf, p, std::chars_format::general, 17).ptr;
    *end++ = '\n';
    std::fwrite(buf, 1, static_cast<size_t>(end - buf), csv);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_chain random|grid|birth_death STATES OUT.net OUT.csv\n");
    return 1;
  }
  const std::string family = argv[1];
  const int n = std::stoi(argv[2]);
  CWendrelDoc doc;
  FILE* csv = std::fopen(argv[4], "w");
  if (!csv) return 2;
  std::fputs("from,to,probability\n", csv);
  Writer w{doc.GetNetwork(), {}, csv};
  w.nodes.reserve(static_cast<size_t>(n));
  const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
  // Used by grid alone: 10000 states make a 100 by 100 square, while 100000 is no square (316 *
  // 316 = 99856) and becomes 250 wide and 400 high.
  const int width = family == "grid" && side * side != n ? 250 : side;
  for (int i = 0; i < n; ++i) {
    CNetNode node;
    // Rows of 1000, 30 units apart: state 2345 sits at (10350, 60).
    node.m_pos = {i % 1000 * 30, i / 1000 * 30};
    node.m_name = "S" + std::to_string(i);
    w.nodes.push_back(w.net.AddNode(node));
  }
  std::mt19937_64 rng(12345);
  if (family == "random") {
    std::uniform_int_distribution<int> pick(0, n - 1);
    std::uniform_real_distribution<double> prob(0.05, 0.19);
    for (int i = 0; i < n; ++i) {
      int succ[5] = {(i + 1) % n};
      for (int k = 1; k < 5;) {
        const int j = pick(rng);
        bool taken = j == i;
        // Only the first k entries are compared; the rest are still zero and would make state 0
        // look taken. Five distinct successors below 0.19 each keep the sum under 0.95.
        for (int q = 0; q < k; ++q) taken = taken || succ[q] == j;
        if (!taken) succ[k++] = j;
      }
      for (const int j : succ) w.Arc(i, j, prob(rng));
    }
  } else if (family == "grid") {
    const int height = n / width;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int i = y * width + x;
        // Border states lack the arcs that would leave the rectangle: an inner state's
        // probabilities sum to 0.7, those of the top left corner to 0.4.
        if (x + 1 < width) w.Arc(i, i + 1, 0.2);
        if (x > 0) w.Arc(i, i - 1, 0.15);
        if (y + 1 < height) w.Arc(i, i + width, 0.2);
        if (y > 0) w.Arc(i, i - width, 0.15);
      }
  } else if (family == "birth_death") {
    std::uniform_real_distribution<double> up(0.25, 0.35), down(0.35, 0.45);
    for (int i = 0; i < n; ++i) {
      if (i + 1 < n) w.Arc(i, i + 1, up(rng));
      if (i > 0) w.Arc(i, i - 1, down(rng));
    }
  } else {
    std::fprintf(stderr, "make_chain: unknown family %s\n", family.c_str());
    return 1;
  }
  // Closing writes out the last buffered rows, so a failure here ends the run before the network
  // file is saved.
  if (std::fclose(csv) != 0) return 2;
  QString error;
  if (!doc.OnSaveDocument(QString::fromLocal8Bit(argv[3]), &error)) {
    std::fprintf(stderr, "make_chain: %s\n", error.toUtf8().constData());
    return 2;
  }
  return 0;
}
