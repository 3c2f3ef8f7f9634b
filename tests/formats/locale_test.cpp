// Import under a locale that writes decimal commas, as the editor runs on
// such a desktop: the same numbers and the same layout as under C.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "chain_formats.h"
#include "formats_fixtures.h"

namespace {

struct Imported {
  std::vector<CPoint> places;
  std::vector<double> probabilities;
  std::string error;
};

Imported Import(const QString& path) {
  Imported out;
  const ImportResult r = ImportChainFile(path, nullptr);
  if (!r.Ok()) {
    out.error = r.error.Text().toStdString();
    return out;
  }
  for (const NodeEntry& e : r.chain->network.Nodes()) out.places.push_back(e.m_node.m_pos);
  for (const ArcEntry& a : r.chain->network.Arcs()) out.probabilities.push_back(a.m_arc.m_prob);
  return out;
}

// Probabilities written beyond the range of a double, and states without
// places for Graphviz to lay out.
const struct {
  const char* name;
  const char* text;
} kFiles[] = {
    {"chain.dot",
     "digraph {\n  a -> b [probability=\"1.5e-400\"];\n  b -> c [probability=\"2.5e-330\"];\n"
     "  c -> a [probability=\"0.5\"];\n  c -> d [probability=\"0.25\"];\n"
     "  d -> e [probability=\"1e400\"];\n  e -> a [probability=\"0.125\"];\n}\n"},
    {"chain.csv", "from,to,probability\na,b,1.5e-400\nb,c,2.5e-330\nc,a,0.5\nc,d,0.25\n"},
    {"chain.tra", "3 2\n0 1 1.5e-400\n1 2 2.5e-330\n"},
    {"chain.json",
     "{\"nodes\": [{}, {}], \"arcs\": [{\"from\": 0, \"to\": 1, \"probability\": 1.5e-400}, "
     "{\"from\": 1, \"to\": 0, \"probability\": 2.5e-330}]}"},
};

TEST(ImportUnderDecimalCommas, ReadsAndLaysOutAsInTheCLocale) {
  QTemporaryDir dir;
  for (const auto& f : kFiles) {
    QFile file(dir.filePath(f.name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(f.text);
  }
  std::vector<Imported> plain;
  for (const auto& f : kFiles) plain.push_back(Import(dir.filePath(f.name)));

  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
    GTEST_SKIP() << "locale de_DE.UTF-8 is not installed; cannot show reading under decimal commas";
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 0.5);
  std::vector<Imported> commas;
  for (const auto& f : kFiles) commas.push_back(Import(dir.filePath(f.name)));
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_STREQ(printed, "0,5") << "the locale should write decimal commas";

  for (size_t i = 0; i < std::size(kFiles); ++i) {
    SCOPED_TRACE(kFiles[i].name);
    ASSERT_EQ(plain[i].error, "");
    ASSERT_EQ(commas[i].error, "");
    // Beyond the range of a double, the value rounds to zero or infinity.
    ASSERT_GE(plain[i].probabilities.size(), 2u);
    EXPECT_EQ(plain[i].probabilities[0], 0.0);
    EXPECT_EQ(plain[i].probabilities[1], 0.0);
    ASSERT_EQ(commas[i].probabilities.size(), plain[i].probabilities.size());
    for (size_t k = 0; k < plain[i].probabilities.size(); ++k)
      EXPECT_TRUE(SameBits(commas[i].probabilities[k], plain[i].probabilities[k])) << k;
    EXPECT_EQ(commas[i].places, plain[i].places);
  }
}

}  // namespace
