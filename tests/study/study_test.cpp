/*
 * Checks that sweeping variables over a network gives, at each point, the answer found by another
 * route: the network bound and computed directly, a closed form, or the same study on another
 * number of threads. The helpers build a network and a StudyDefinition; Study::Prepare turns the
 * two into either a Study or a StudyProblem with a message, and Run then returns the points, or
 * nothing when it is cancelled. Where both sides should do the same arithmetic the doubles are
 * compared bit for bit, and closed forms are compared within a tolerance. The random networks come
 * from fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "chain_analysis.h"
#include "markov_chain.h"
#include "network.h"
#include "propagate.h"
#include "study.h"
#include "variables.h"

namespace {

// Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 differ, a NaN equals
// itself, and a difference in the last place counts.
uint64_t Bits(double v) {
  return std::bit_cast<uint64_t>(v);
}

NodeHandle AddState(CNetwork& net, int32_t kind, const std::string& name) {
  CNetNode n;
  n.m_kind = kind;
  n.m_name = name;
  return net.AddNode(n);
}

// An arc with a variable is given p = 0.0 by the callers here, since its probability comes from
// the variable once that is bound.
void AddArc(CNetwork& net, NodeHandle from, NodeHandle to, double p, const std::string& var = "") {
  CNetArc a;
  a.m_prob = p;
  a.m_var = var;
  net.AddArc(a, from, to);
}

// A random network of `n` nodes: states (two initial), a comment with an arc
// into it, loops and arcs whose probability is the variable "a" or "b".
// Fixed arcs leave each state at most 0.6, so that a + b <= 0.4 keeps the
// chain valid and more makes some rows pass 1.
CNetwork RandomNetwork(int n, uint64_t seed) {
  // The engine's sequence is fixed by the standard but uniform_int_distribution's is not, so
  // another standard library may build other arcs from the same seed. Tests should therefore not
  // rely on particular values of such a network.
  CNetwork net;
  std::mt19937_64 rng(seed);
  std::vector<NodeHandle> nodes;
  for (int i = 0; i < n; ++i)
    nodes.push_back(AddState(net,
                             i == 3 || i == n / 2 ? NODE_INITIAL
                             : i == 5             ? NODE_COMMENT
                                                  : NODE_STATE,
                             "N" + std::to_string(i)));
  std::uniform_int_distribution<int> pick(0, n - 1);
  for (int i = 0; i < n; ++i) {
    // The comment node gets no arcs out, though the ring arc of node 4 and the random picks can
    // lead into it.
    if (i == 5) continue;
    // A ring keeps most of the chain together; a few states keep theirs.
    if (i % 17 != 0) AddArc(net, nodes[i], nodes[(i + 1) % n], 0.2);
    // One to three arcs share 0.4, which with the ring's 0.2 makes the 0.6 of fixed probability.
    // The picks may repeat a node or choose the node itself, giving parallel arcs and loops.
    const int extra = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < extra; ++k) AddArc(net, nodes[i], nodes[pick(rng)], 0.4 / extra);
    if (i % 3 == 0) AddArc(net, nodes[i], nodes[pick(rng)], 0.0, "a");
    // The two conditions overlap: node 9 gets both an "a" and a "b" arc. With b = 0.25 - a / 2 its
    // arcs add up to 0.85 + a / 2, which passes 1 once a is above 0.3.
    if (i % 4 == 1) AddArc(net, nodes[i], nodes[pick(rng)], 0.0, i % 8 == 1 ? "b" : "a");
  }
  return net;
}

// ADD_FAILURE records the message but does not stop the test; on a problem the std::get after it
// throws std::bad_variant_access, which ends the test with the reason already reported.
Study Prepared(const CNetwork& net, const VariableMap& options, const StudyDefinition& d) {
  auto prepared = Study::Prepare(net, options, d);
  if (const auto* problem = std::get_if<StudyProblem>(&prepared)) ADD_FAILURE() << problem->message;
  return std::move(std::get<Study>(prepared));
}

StudyControl OnThreads(unsigned threads) {
  StudyControl control;
  control.threads = threads;
  return control;
}

// Sweeps "a" and ties "b" to it, so both variables of RandomNetwork get a value at every point. b
// falls as a rises, reaching 0 at a = 0.5 and going negative beyond.
StudyDefinition Sweep(StudyMeasure measure, double from, double to, int points) {
  StudyDefinition d;
  d.ranges = {{"a", from, to, points}};
  d.tied = {{"b", "0.25 - a / 2"}};
  d.measure = measure;
  d.steps = 40;
  return d;
}

// A measure added here also needs a branch in the reference computation of the next test; without
// one the switch falls to its default and expects every value to be missing.
const StudyMeasure kAllMeasures[] = {
    StudyMeasure::Probability,        StudyMeasure::Time,
    StudyMeasure::Stationary,         StudyMeasure::Limit,
    StudyMeasure::Absorption,         StudyMeasure::StepsToAbsorption,
    StudyMeasure::HittingProbability, StudyMeasure::PassageTime,
};

TEST(Study, EveryPointIsThePropagationAndTheAnalysisOfTheNetworkWithItsValues) {
  const CNetwork net = RandomNetwork(120, 7);
  for (const StudyMeasure measure : kAllMeasures) {
    SCOPED_TRACE(StudyMeasureName(measure));
    // a up to 0.6: past 0.3 or so some rows leave more than 1.
    StudyDefinition d = Sweep(measure, 0.0, 0.6, 13);
    // Both names are set for every measure, so one definition serves the whole loop.
    d.target = "N7";
    d.closedState = "N0";
    const Study study = Prepared(net, {}, d);
    const auto points = study.Run(OnThreads(2));
    ASSERT_TRUE(points);
    int invalid = 0, compared = 0;
    for (int64_t k = 0; k < study.PointCount(); ++k) {
      const StudyPoint& p = (*points)[static_cast<size_t>(k)];
      const double a = p.variables[0];
      // The reference: the network itself, its arcs bound as the options
      // dialog binds them, and the whole computation from there.
      CNetwork copy;
      copy = net;
      // The expression for b repeats the tied one operation by operation. An equal form such as
      // (0.5 - a) / 2 could round differently and fail the bit comparison.
      BindVariables(copy, {{"a", a}, {"b", 0.25 - a / 2}});
      const MarkovChain chain = ExtractChain(copy);
      if (!chain.IsValid()) {
        ++invalid;
        // rfind with position 0 tests for a prefix: the reason must start with this text, whatever
        // detail follows.
        EXPECT_EQ(p.reason.rfind("not a Markov chain: ", 0), 0u) << p.reason;
        for (const auto& v : p.values) EXPECT_FALSE(v);
        continue;
      }
      std::vector<double> expected;
      std::vector<bool> present;
      if (measure == StudyMeasure::Probability || measure == StudyMeasure::Time) {
        Propagate(copy, d.steps);
        // StateNodes gives positions among all nodes, the comment included, so the nodes are
        // gathered in order to be indexed by them.
        std::vector<const CNetNode*> nodes;
        for (const NodeEntry& e : copy.Nodes()) nodes.push_back(&e.m_node);
        for (const int32_t node : study.StateNodes()) {
          const CNetNode& n = *nodes[static_cast<size_t>(node)];
          expected.push_back(measure == StudyMeasure::Time ? n.m_time : n.m_prob);
          present.push_back(true);
        }
      } else {
        // 7 is the node index of N7, the target. State numbers skip the comment N5, so node and
        // state indices part after it and the conversion is needed.
        const int32_t target = chain.StateOfNode(7);
        const auto analysis = AnalyzeChain(chain, target);
        ASSERT_TRUE(analysis);
        const ChainAnalysis& r = *analysis;
        // Finds which closed class holds state 0, which is N0. It stays -1 when N0's class is not
        // closed, and then every absorption value is expected to be missing.
        int32_t closed = -1;
        for (size_t c = 0; c < r.closedClasses.size(); ++c)
          if (r.closedClasses[c] == r.classOf[0]) closed = static_cast<int32_t>(c);
        for (int32_t s = 0; s < chain.StateCount(); ++s) {
          std::optional<double> v;
          switch (measure) {
            case StudyMeasure::Stationary:
              v = r.stationary[s];
              break;
            case StudyMeasure::Limit:
              v = r.limit[s];
              break;
            case StudyMeasure::Absorption:
              if (closed >= 0) v = r.Absorption(s, closed);
              break;
            case StudyMeasure::StepsToAbsorption:
              v = r.stepsToAbsorption[s];
              break;
            case StudyMeasure::HittingProbability:
              v = r.target->hitting[s];
              break;
            case StudyMeasure::PassageTime:
              v = r.target->passage[s];
              break;
            default:
              break;
          }
          // An infinite or undefined result counts as missing, just like an empty one. The 0.0
          // stored beside it only keeps the two vectors aligned and is never compared.
          present.push_back(v && std::isfinite(*v));
          expected.push_back(v.value_or(0.0));
        }
      }
      ASSERT_EQ(p.values.size(), expected.size());
      bool anyMissing = false;
      for (size_t s = 0; s < expected.size(); ++s) {
        ASSERT_EQ(p.values[s].has_value(), static_cast<bool>(present[s]))
            << "a=" << a << " state " << s;
        anyMissing = anyMissing || !present[s];
        if (!present[s]) continue;
        EXPECT_EQ(Bits(*p.values[s]), Bits(expected[s])) << "a=" << a << " state " << s;
        ++compared;
      }
      // A valid point carries a reason exactly when at least one of its values is missing.
      EXPECT_EQ(p.reason.empty(), !anyMissing) << p.reason;
    }
    // Of the 13 points some must be invalid and some valid, so that neither branch above goes
    // untested.
    EXPECT_GT(invalid, 0);
    EXPECT_LT(invalid, 13);
    EXPECT_GT(compared, 100);
  }
}

TEST(Study, TheThreadCountChangesNoBit) {
  const CNetwork net = RandomNetwork(300, 11);
  for (const StudyMeasure measure :
       {StudyMeasure::Probability, StudyMeasure::Stationary, StudyMeasure::PassageTime}) {
    SCOPED_TRACE(StudyMeasureName(measure));
    // 23 points do not divide evenly among 2, 3 or 8 threads, and the range goes past a = 0.3,
    // where rows can exceed 1, so reasons are compared as well as values.
    StudyDefinition d = Sweep(measure, 0.0, 0.4, 23);
    d.target = "N10";
    const Study study = Prepared(net, {}, d);
    const auto one = study.Run(OnThreads(1));
    ASSERT_TRUE(one);
    for (const unsigned threads : {2u, 3u, 8u}) {
      const auto many = study.Run(OnThreads(threads));
      ASSERT_TRUE(many);
      ASSERT_EQ(many->size(), one->size());
      for (size_t k = 0; k < one->size(); ++k) {
        const StudyPoint& x = (*one)[k];
        const StudyPoint& y = (*many)[k];
        EXPECT_EQ(x.reason, y.reason);
        ASSERT_EQ(x.values.size(), y.values.size());
        for (size_t s = 0; s < x.values.size(); ++s) {
          ASSERT_EQ(x.values[s].has_value(), y.values[s].has_value());
          if (x.values[s]) {
            EXPECT_EQ(Bits(*x.values[s]), Bits(*y.values[s])) << k << " " << s;
          }
        }
      }
    }
  }
}

// The chance of ruin of a gambler with i of N units who wins a unit with
// probability p: reaching N before 0 has (1 - r^i) / (1 - r^N), r = q / p.
TEST(Study, GamblersRuinFollowsItsClosedForm) {
  constexpr int N = 12;
  CNetwork net;
  std::vector<NodeHandle> s;
  // No state is initial: a hitting probability is given for each starting state. S0 and S12 get no
  // arcs out, so the walk ends there.
  for (int i = 0; i <= N; ++i) s.push_back(AddState(net, NODE_STATE, "S" + std::to_string(i)));
  for (int i = 1; i < N; ++i) {
    AddArc(net, s[i], s[i + 1], 0.0, "p");
    AddArc(net, s[i], s[i - 1], 0.0, "q");
  }
  StudyDefinition d;
  d.ranges = {{"p", 0.05, 0.95, 91}};
  d.tied = {{"q", "1 - p"}};
  d.measure = StudyMeasure::HittingProbability;
  d.target = "S12";
  const Study study = Prepared(net, {}, d);
  const auto points = study.Run();
  ASSERT_TRUE(points);
  for (const StudyPoint& p : *points) {
    const double win = p.variables[0];
    const double r = (1 - win) / win;
    for (int i = 0; i <= N; ++i) {
      // At p = 0.5, r is 1 and the formula becomes 0 / 0; its limit is i / N, for example 0.25
      // from S3.
      const double exact =
          win == 0.5 ? static_cast<double>(i) / N : (1 - std::pow(r, i)) / (1 - std::pow(r, N));
      ASSERT_TRUE(p.values[i]) << p.reason;
      // The tolerance is relative because the values can be tiny: at p = 0.05, r is 19 and S1
      // reaches S12 with about 8e-15, so an absolute 1e-12 would accept 0. The 1e-300 terms keep
      // the bound above zero for S0, where the exact value is 0.
      EXPECT_NEAR(*p.values[i], exact, 1e-12 * std::max(exact, 1e-300) + 1e-300)
          << "p=" << win << " i=" << i;
    }
  }
}

TEST(Study, RangesKeepTheirEndsExactlyAndSpaceTheRestEvenly) {
  CNetwork net;
  const NodeHandle x = AddState(net, NODE_STATE, "X");
  const NodeHandle y = AddState(net, NODE_STATE, "Y");
  AddArc(net, x, y, 0.0, "p");
  StudyDefinition d;
  d.measure = StudyMeasure::Probability;
  d.ranges = {{"p", 0.1, 0.7, 7}};
  Study linear = Prepared(net, {}, d);
  // The ends must be the very doubles given, while the steps between, (0.7 - 0.1) / 6 = 0.1, may
  // carry rounding.
  EXPECT_EQ(Bits(linear.PointVariables(0)[0]), Bits(0.1));
  EXPECT_EQ(Bits(linear.PointVariables(6)[0]), Bits(0.7));
  for (int k = 1; k < 7; ++k)
    EXPECT_NEAR(linear.PointVariables(k)[0] - linear.PointVariables(k - 1)[0], 0.1, 1e-15);
  d.logarithmic = true;
  // On a logarithmic range it is the ratio that is constant: six steps from 1e-6 to 1 multiply by
  // 10 each.
  d.ranges = {{"p", 1e-6, 1.0, 7}};
  Study log = Prepared(net, {}, d);
  EXPECT_EQ(Bits(log.PointVariables(0)[0]), Bits(1e-6));
  EXPECT_EQ(Bits(log.PointVariables(6)[0]), Bits(1.0));
  for (int k = 1; k < 7; ++k)
    EXPECT_NEAR(log.PointVariables(k)[0] / log.PointVariables(k - 1)[0], 10.0, 1e-12);
}

// A name in Japanese can be swept and named in an expression; the options'
// variables supply the names neither swept nor tied.
TEST(Study, ExpressionsNameVariablesInAnyScriptAndTheOptionsVariables) {
  CNetwork net;
  const NodeHandle x = AddState(net, NODE_INITIAL, "X");
  const NodeHandle y = AddState(net, NODE_STATE, "Y");
  AddArc(net, x, y, 0.0, "故障率");
  AddArc(net, y, x, 0.0, "修理");
  StudyDefinition d;
  d.ranges = {{"故障率", 0.25, 0.5, 2}};
  d.tied = {{"修理", "(1 - 故障率) * 係数"}};
  d.measure = StudyMeasure::Probability;
  d.steps = 2;
  d.states = {"X"};
  const Study study = Prepared(net, {{"係数", 0.5}}, d);
  const auto points = study.Run();
  ASSERT_TRUE(points);
  for (const StudyPoint& p : *points) {
    const double r = p.variables[0];
    const double back = (1 - r) * 0.5;
    // Two steps from X: X keeps 1 - r, then loses r of it and gets back
    // `back` of Y's r.
    ASSERT_TRUE(p.values[0]) << p.reason;
    // For r = 0.25, back is 0.375 and X holds 0.5625 + 0.09375 = 0.65625 after two steps.
    EXPECT_NEAR(*p.values[0], (1 - r) * (1 - r) + r * back, 1e-15) << r;
  }
  d.tied = {{"修理", "(1 - 故障率) * 未知"}};
  const auto refused = Study::Prepare(net, {{"係数", 0.5}}, d);
  ASSERT_TRUE(std::holds_alternative<StudyProblem>(refused));
  EXPECT_EQ(
      std::get<StudyProblem>(refused).message,
      "'(1 - 故障率) * 未知' names '未知', which is neither swept nor a variable of the options");
}

TEST(Study, ATableTooLargeForMemoryIsRefusedBeforeAnythingIsComputed) {
  const CNetwork net = RandomNetwork(120, 7);  // 119 states
  StudyDefinition d = Sweep(StudyMeasure::Limit, 0.0, 0.3, 100);
  // The limit is inclusive: 11900 values fit a limit of 11900 and are refused at 11899. Naming two
  // states brings the table down to 200 values, which passes under the same limit.
  d.maxValues = 119 * 100;
  EXPECT_TRUE(std::holds_alternative<Study>(Study::Prepare(net, {}, d)));
  d.maxValues = 119 * 100 - 1;
  const auto refused = Study::Prepare(net, {}, d);
  ASSERT_TRUE(std::holds_alternative<StudyProblem>(refused));
  EXPECT_EQ(std::get<StudyProblem>(refused).message,
            "the study would hold 100 points times 119 states, more than 11899 values; choose "
            "fewer states");
  d.states = {"N1", "N2"};
  EXPECT_TRUE(std::holds_alternative<Study>(Study::Prepare(net, {}, d)));
}

TEST(Study, ARaisedCancelFlagStopsTheRunWithoutAnAnswer) {
  const CNetwork net = RandomNetwork(200, 3);
  const Study study = Prepared(net, {}, Sweep(StudyMeasure::Probability, 0.0, 0.3, 50));
  // The flag is raised before Run starts, so the empty result does not depend on timing. The
  // control keeps a pointer to it, so lowering the flag is enough to let the same control and
  // study run to the end.
  std::atomic<bool> cancel{true};
  StudyControl control;
  control.cancel = &cancel;
  EXPECT_FALSE(study.Run(control));
  cancel = false;
  int64_t last = 0;
  // With one thread the progress counts can be required to rise strictly, and the callback can
  // write `last` without a lock.
  control.threads = 1;
  control.progress = [&](int64_t done, int64_t total) {
    EXPECT_EQ(total, 50);
    EXPECT_GT(done, last);
    last = done;
  };
  EXPECT_TRUE(study.Run(control));
  EXPECT_EQ(last, 50);
}

}  // namespace
