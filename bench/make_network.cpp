// Writes a random network file for the benchmarks and for trying the editor
// on large chains:
//   make_network OUT.net NODES ARCS_PER_NODE [RADIUS [SPACING]]
// One initial state; every state has ARCS_PER_NODE arcs to random other
// states with probabilities that sum to 0.9; states sit on a square grid
// SPACING units apart (30 by default). With RADIUS, arcs go only to states at most that many grid
// cells away in each direction, as in a chain drawn by hand; without it,
// anywhere. The drawing area holds the grid and an empty band 300 units
// wide on its right.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include "wendrel_doc.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: make_network OUT.net NODES ARCS_PER_NODE\n");
    return 1;
  }
  const int nodes = std::atoi(argv[2]);
  const int perNode = std::atoi(argv[3]);
  const int radius = argc > 4 ? std::atoi(argv[4]) : 0;
  const int spacing = argc > 5 ? std::atoi(argv[5]) : 30;
  CWendrelDoc doc;
  CNetwork& net = doc.GetNetwork();
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(nodes))));
  std::vector<NodeHandle> handles;
  handles.reserve(nodes);
  for (int i = 0; i < nodes; ++i) {
    CNetNode n;
    n.m_kind = i == 0 ? NODE_INITIAL : NODE_STATE;
    n.m_pos = {20 + i % columns * spacing, 20 + i / columns * spacing};
    n.m_name = "S" + std::to_string(i);
    handles.push_back(net.AddNode(n));
  }
  std::mt19937_64 rng(42);
  std::uniform_int_distribution<int> pick(0, nodes - 1);
  std::uniform_int_distribution<int> near(-radius, radius);
  for (int i = 0; i < nodes; ++i) {
    int added = 0;
    while (added < perNode && nodes > perNode) {
      CNetArc a;
      a.m_prob = 0.9 / perNode;
      int j = pick(rng);
      if (radius > 0) {
        const int col = i % columns + near(rng), row = i / columns + near(rng);
        if (col < 0 || col >= columns || row < 0) continue;
        j = row * columns + col;
        if (j >= nodes) continue;
      }
      if (j != i && net.AddArc(a, handles[i], handles[j]).second) ++added;
    }
  }
  doc.Settings().m_width = static_cast<uint32_t>(340 + columns * spacing);
  doc.Settings().m_height = static_cast<uint32_t>(40 + (nodes / columns + 1) * spacing);
  doc.SetWindowRect({0, 0, 900, 700});
  QString error;
  if (!doc.OnSaveDocument(QString::fromLocal8Bit(argv[1]), &error)) {
    std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    return 2;
  }
  return 0;
}
