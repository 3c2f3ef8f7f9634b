#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "chain_analysis.h"
#include "chain_builder.h"
#include "markov_chain.h"

namespace {

// A ring A -> B -> C -> A with the probabilities given, C also leaving to an
// absorbing D with the last one.
MarkovChain Ring(double ab, double bc, double ca, double cd) {
  NetBuilder b;
  b.States(4);
  b.Arc(0, 1, ab);
  b.Arc(1, 2, bc);
  b.Arc(2, 0, ca);
  b.Arc(2, 3, cd);
  return ExtractChain(b.Net());
}

TEST(SameClasses, HoldsOnlyForTheSameArcsAndTheSameStatesThatStay) {
  const MarkovChain base = Ring(0.5, 0.5, 0.5, 0.25);
  const struct {
    MarkovChain other;
    bool same;
  } cases[] = {
      {Ring(0.25, 0.75, 0.125, 0.5), true},  // other weights, same arcs
      {Ring(0.5, 0.5, 0.5, 0.0), false},     // C's arc to D no longer counts
      {Ring(1.0, 0.5, 0.5, 0.25), false},    // A no longer stays
      {Ring(0.5, 0.5, 0.75, 0.25), false},   // C no longer stays
  };
  for (const auto& c : cases) EXPECT_EQ(SameClasses(base, c.other), c.same);
  EXPECT_TRUE(SameClasses(base, base));
}

// A chain whose period depends on whether its states stay: the classes of
// one must not serve the other, and where they may serve, every value is
// the one a fresh analysis finds.
TEST(SameClasses, ClassesTakenFromAnotherAnalysisGiveTheSameAnswer) {
  const MarkovChain first = Ring(0.5, 0.5, 0.5, 0.25);
  const MarkovChain second = Ring(0.25, 0.75, 0.125, 0.5);
  const auto known = AnalyzeChain(first, 1);
  ASSERT_TRUE(known);
  const auto fresh = AnalyzeChain(second, 1);
  const auto taken = AnalyzeChain(second, 1, {}, &*known);
  ASSERT_TRUE(fresh && taken);
  ASSERT_EQ(taken->classes.size(), fresh->classes.size());
  for (size_t c = 0; c < fresh->classes.size(); ++c) {
    EXPECT_EQ(taken->classes[c].states, fresh->classes[c].states);
    EXPECT_EQ(taken->classes[c].period, fresh->classes[c].period);
  }
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (int32_t s = 0; s < 4; ++s) {
    EXPECT_EQ(bits(taken->limit[s]), bits(fresh->limit[s]));
    EXPECT_EQ(bits(taken->stepsToAbsorption[s]), bits(fresh->stepsToAbsorption[s]));
    EXPECT_EQ(bits(taken->target->hitting[s]), bits(fresh->target->hitting[s]));
  }
  // A bipartite pair: period 2 when neither stays, 1 when one does.
  NetBuilder b;
  b.States(2);
  b.Arc(0, 1, 1.0);
  b.Arc(1, 0, 1.0);
  const MarkovChain periodic = ExtractChain(b.Net());
  NetBuilder c;
  c.States(2);
  c.Arc(0, 1, 0.5);
  c.Arc(1, 0, 1.0);
  const MarkovChain lazy = ExtractChain(c.Net());
  EXPECT_FALSE(SameClasses(periodic, lazy));
  EXPECT_EQ(AnalyzeChain(periodic)->classes[0].period, 2);
  EXPECT_EQ(AnalyzeChain(lazy)->classes[0].period, 1);
}

}  // namespace
