#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "exact_formula.h"
#include "network.h"
#include "study.h"
#include "variables.h"

namespace {

NodeHandle AddState(CNetwork& net, int32_t kind, const std::string& name) {
  CNetNode n;
  n.m_kind = kind;
  n.m_name = name;
  return net.AddNode(n);
}

void AddArc(CNetwork& net, NodeHandle from, NodeHandle to, double p, const std::string& var = "") {
  CNetArc a;
  a.m_prob = p;
  a.m_var = var;
  net.AddArc(a, from, to);
}

StudyDefinition Definition(StudyMeasure measure, const std::string& range = "p",
                           double from = 0.0, double to = 1.0, int32_t points = 41) {
  StudyDefinition d;
  d.ranges.push_back({range, from, to, points});
  d.measure = measure;
  return d;
}

ExactFormula Exact(const CNetwork& net, const StudyDefinition& d, const VariableMap& options = {}) {
  auto result = ExactMeasure(net, options, d);
  if (const auto* problem = std::get_if<StudyProblem>(&result)) {
    ADD_FAILURE() << problem->message;
    return {};
  }
  return std::get<ExactFormula>(std::move(result));
}

// At every point of the sweep where the chain is valid and has the shape
// of the formula, the formula's value agrees with the sweep's to 1e-12,
// relative. Returns the number of values compared.
int CompareWithSweep(const CNetwork& net, const StudyDefinition& d,
                     const VariableMap& options = {}) {
  const ExactFormula formula = Exact(net, d, options);
  auto prepared = Study::Prepare(net, options, d);
  if (const auto* problem = std::get_if<StudyProblem>(&prepared)) {
    ADD_FAILURE() << problem->message;
    return 0;
  }
  const Study& study = std::get<Study>(prepared);
  EXPECT_EQ(formula.stateNames, study.StateNames());
  if (formula.values.size() != study.StateNames().size()) return 0;
  const std::vector<StudyPoint> points = *study.Run();
  // The propagation's own rounding: each step takes a node's outflow from
  // what it holds, a few units in the last place of a probability at most
  // 1, which no relative measure of a value near 0 can ask it to undo.
  const double absolute =
      d.measure == StudyMeasure::Probability ? 64 * 0x1p-52 * std::max(d.steps, 1) : 0.0;
  int compared = 0;
  for (const StudyPoint& point : points) {
    const double x = point.variables[0];
    if (!formula.HoldsAt(x)) continue;
    for (size_t c = 0; c < point.values.size(); ++c) {
      if (!point.values[c]) continue;
      const std::optional<double> exact = formula.values[c].At(x);
      EXPECT_TRUE(exact) << formula.formulas[c] << " at " << x;
      if (!exact) continue;
      EXPECT_LE(std::abs(*exact - *point.values[c]), 1e-12 * std::abs(*exact) + absolute)
          << study.StateNames()[c] << " = " << formula.formulas[c] << " at " << x
          << ": exact " << *exact << ", swept " << *point.values[c];
      ++compared;
    }
  }
  return compared;
}

// Gambler's ruin on S0..Sn: up with p, down with q = 1 - p; S0 and Sn keep
// what they have. S1 starts.
// With another name for the step up, Sn passes p back to S0, which changes
// no hitting probability of Sn.
CNetwork Ruin(int n, const std::string& up = "p") {
  CNetwork net;
  std::vector<NodeHandle> s;
  for (int k = 0; k <= n; ++k)
    s.push_back(AddState(net, k == 1 ? NODE_INITIAL : NODE_STATE, "S" + std::to_string(k)));
  for (int k = 1; k < n; ++k) {
    AddArc(net, s[k], s[k + 1], 0.0, up);
    AddArc(net, s[k], s[k - 1], 0.0, "q");
  }
  if (up != "p") AddArc(net, s[n], s[0], 0.0, "p");
  return net;
}

TEST(ExactFormula, GamblersRuinIsItsClosedForm) {
  // Three steps from the bottom: reaching S3 from S1 is p^2 / (1 - p q).
  {
    StudyDefinition d = Definition(StudyMeasure::HittingProbability);
    d.tied.push_back({"q", "1 - p"});
    d.target = "S3";
    const ExactFormula f = Exact(Ruin(3), d);
    ASSERT_EQ(f.formulas.size(), 4u);
    EXPECT_EQ(f.formulas[0], "0");
    EXPECT_EQ(f.formulas[1], "(p^2)/(p^2 - p + 1)");
    EXPECT_EQ(f.formulas[2], "(p)/(p^2 - p + 1)");
    EXPECT_EQ(f.formulas[3], "1");
    // Where an arc vanishes the walk stops short of the ends.
    EXPECT_EQ(f.exceptions, "p=0; p=1");
    EXPECT_FALSE(f.HoldsAt(0.0));
    EXPECT_FALSE(f.HoldsAt(1.0));
    EXPECT_TRUE(f.HoldsAt(0.5));
  }
  // On S0..S6 against (1 - (q/p)^i) / (1 - (q/p)^6), and the ruin (ending
  // in S0) against 1 minus it, in long double at points off p = 1/2.
  const int n = 6;
  for (const StudyMeasure measure : {StudyMeasure::HittingProbability, StudyMeasure::Absorption}) {
    StudyDefinition d = Definition(measure);
    d.tied.push_back({"q", "1 - p"});
    d.target = "S6";
    d.closedState = "S0";
    if (measure == StudyMeasure::Absorption) d.target.clear();
    const ExactFormula f = Exact(Ruin(n), d);
    ASSERT_EQ(f.values.size(), 7u);
    for (const double p : {0.1, 0.3, 0.45, 0.55, 0.7, 0.95}) {
      for (int i = 0; i <= n; ++i) {
        const long double r = (1.0L - p) / p;
        const long double win = (1.0L - std::pow(r, i)) / (1.0L - std::pow(r, n));
        const long double expected = measure == StudyMeasure::Absorption ? 1.0L - win : win;
        const double got = *f.values[static_cast<size_t>(i)].At(p);
        EXPECT_NEAR(got, static_cast<double>(expected), 1e-15) << "S" << i << " p=" << p;
      }
    }
    EXPECT_GT(CompareWithSweep(Ruin(n), d), 100);
  }
}

TEST(ExactFormula, NumbersAreTheDecimalsTyped) {
  // A leaves 0.1 to T and p to Z: reaching T is 0.1 / (0.1 + p), with 0.1
  // read as 1/10 and not as the double nearest to it.
  CNetwork net;
  const NodeHandle a = AddState(net, NODE_INITIAL, "A");
  const NodeHandle t = AddState(net, NODE_STATE, "T");
  const NodeHandle z = AddState(net, NODE_STATE, "Z");
  AddArc(net, a, t, 0.1);
  AddArc(net, a, z, 0.0, "p");
  StudyDefinition d = Definition(StudyMeasure::HittingProbability, "p", 0.0, 0.9, 91);
  d.target = "T";
  const ExactFormula f = Exact(net, d);
  ASSERT_EQ(f.formulas.size(), 3u);
  EXPECT_EQ(f.formulas[0], "(1)/(10*p + 1)");
  EXPECT_EQ(f.exceptions, "p=0");
  EXPECT_GT(CompareWithSweep(net, d), 200);

  // After two steps from A: A keeps (0.9 - p)^2, T has 0.1 (2 - p) - 0.01.
  StudyDefinition steps = Definition(StudyMeasure::Probability, "p", 0.0, 0.9, 91);
  steps.steps = 2;
  const ExactFormula g = Exact(net, steps);
  ASSERT_EQ(g.formulas.size(), 3u);
  EXPECT_EQ(g.formulas[0], "(100*p^2 - 180*p + 81)/(100)");
  EXPECT_EQ(g.formulas[1], "(-10*p + 19)/(100)");
  EXPECT_EQ(g.exceptions, "");
  EXPECT_TRUE(g.HoldsAt(0.0));
  EXPECT_GT(CompareWithSweep(net, steps), 200);
}

TEST(ExactFormula, TiedPolynomialsAreReadAsMuparserComputesThem) {
  // The same chain with A's arc to Z given by expressions that are all p:
  // muparser's precedence (the sign binds less than the power) decides.
  struct Case {
    const char* expression;
    const char* formula;  // of reaching T from A
  };
  const Case cases[] = {
      {"p", "(1)/(10*p + 1)"},
      {"(p^2 + p)/(1 + p)*1 + 0*p^3", ""},  // a division by the variable
      {"-(-p)", "(1)/(10*p + 1)"},
      {"2*p^2/2 - -p^2 + p - 2*p^2", "(1)/(10*p + 1)"},
      {"(1-p)^2 - 1 + 2*p - p^2 + p/4*4", "(1)/(10*p + 1)"},
      {"-p^2 + 2*p^2", "(1)/(10*p^2 + 1)"},
      {"0.5*p^3*2", "(1)/(10*p^3 + 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    CNetwork net;
    const NodeHandle a = AddState(net, NODE_INITIAL, "A");
    const NodeHandle t = AddState(net, NODE_STATE, "T");
    const NodeHandle z = AddState(net, NODE_STATE, "Z");
    AddArc(net, a, t, 0.1);
    AddArc(net, a, z, 0.0, "r");
    StudyDefinition d = Definition(StudyMeasure::HittingProbability, "p", 0.0, 0.9, 31);
    // The swept variable needs an arc of its own; the target's arcs do not
    // change the hitting probabilities.
    AddArc(net, t, z, 0.0, "p");
    d.target = "T";
    d.tied.push_back({"r", c.expression});
    d.states = {"A"};
    auto result = ExactMeasure(net, {}, d);
    if (std::string(c.formula).empty()) {
      ASSERT_TRUE(std::holds_alternative<StudyProblem>(result));
      EXPECT_NE(std::get<StudyProblem>(result).message.find("divides by an expression"),
                std::string::npos)
          << std::get<StudyProblem>(result).message;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<ExactFormula>(result))
        << std::get<StudyProblem>(result).message;
    // Reaching T from A is 0.1 / (0.1 + r).
    EXPECT_EQ(std::get<ExactFormula>(result).formulas.at(0), c.formula);
    EXPECT_GT(CompareWithSweep(net, d), 20);
  }
}

// A birth-death chain B0..B(n-1): up with p, down with q = 1 - p, the ends
// reflecting (B0 stays with q, the top with p); B0 starts. A comment among
// the states takes a quarter of what the top holds at every step: the
// propagation moves it along that arc, the analysis ignores the arc.
CNetwork BirthDeath(int n) {
  CNetwork net;
  std::vector<NodeHandle> b;
  NodeHandle note;
  for (int k = 0; k < n; ++k) {
    b.push_back(AddState(net, k == 0 ? NODE_INITIAL : NODE_STATE, "B" + std::to_string(k)));
    if (k == 1) note = AddState(net, NODE_COMMENT, "note");
  }
  for (int k = 0; k + 1 < n; ++k) {
    AddArc(net, b[k], b[k + 1], 0.0, "p");
    AddArc(net, b[k + 1], b[k], 0.0, "q");
  }
  AddArc(net, b[n - 1], note, 0.25);
  return net;
}

TEST(ExactFormula, BirthDeathChainAgreesWithTheSweep) {
  StudyDefinition d = Definition(StudyMeasure::Probability, "p", 0.0, 1.0, 51);
  d.tied.push_back({"q", "1 - p"});
  d.steps = 30;
  EXPECT_GT(CompareWithSweep(BirthDeath(8), d), 300);
  // Reaching the top and ending in it once it is made absorbing.
  StudyDefinition h = Definition(StudyMeasure::HittingProbability);
  h.tied.push_back({"q", "1 - p"});
  h.target = "B7";
  EXPECT_GT(CompareWithSweep(BirthDeath(8), h), 300);
}

// A random chain of `n` states whose rows are one of a few kinds built of
// p, q = 1 - p, r = p / 2, s = (1 - p) / 2 and numbers, valid for p in
// [0, 1]; S0 keeps all it has. By the seed, S1 starts, or S1 and S2 (each
// with all of the probability, as the propagation starts them), or none
// (every state with an even share). A loop on S1 moves nothing.
CNetwork RandomChain(int n, uint64_t seed) {
  CNetwork net;
  std::mt19937_64 rng(seed);
  std::vector<NodeHandle> s;
  const int initial = static_cast<int>(seed % 3);  // states that start
  for (int k = 0; k < n; ++k)
    s.push_back(AddState(net, k >= 1 && k <= initial ? NODE_INITIAL : NODE_STATE,
                         "S" + std::to_string(k)));
  AddArc(net, s[1], s[1], 0.0, "p");
  std::uniform_int_distribution<int> pick(0, n - 1);
  const auto other = [&](int from) {
    for (;;)
      if (const int to = pick(rng); to != from) return to;
  };
  for (int k = 1; k < n; ++k) {
    const int a = other(k), b = other(k), c = other(k);
    switch (rng() % 6) {
      case 0:
        AddArc(net, s[k], s[a], 0.0, "p");
        if (b != a) AddArc(net, s[k], s[b], 0.0, "q");
        break;
      case 1:
        AddArc(net, s[k], s[a], 0.0, "r");
        if (b != a) AddArc(net, s[k], s[b], 0.0, "s");
        if (c != a && c != b) AddArc(net, s[k], s[c], 0.5);
        break;
      case 2:
        AddArc(net, s[k], s[a], 0.3);
        if (b != a) AddArc(net, s[k], s[b], 0.6);
        break;
      case 3:
        AddArc(net, s[k], s[a], 0.0, "r");
        break;
      case 4:
        AddArc(net, s[k], s[a], 0.2);
        if (b != a) AddArc(net, s[k], s[b], 0.3);
        if (c != a && c != b) AddArc(net, s[k], s[c], 0.0, "s");
        break;
      default:
        AddArc(net, s[k], s[a], 0.1);
        if (b != a) AddArc(net, s[k], s[b], 0.7);
        if (c != a && c != b) AddArc(net, s[k], s[c], 0.2);
        break;
    }
  }
  return net;
}

TEST(ExactFormula, RandomSmallChainsAgreeWithTheSweep) {
  int compared = 0, chains = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const int n = 5 + static_cast<int>(seed * 7 % 16);
    const CNetwork net = RandomChain(n, seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(n) + " states");
    const auto tie = [](StudyDefinition& d) {
      d.tied = {{"q", "1 - p"}, {"r", "p / 2"}, {"s", "(1 - p)/2"}};
    };
    StudyDefinition steps = Definition(StudyMeasure::Probability, "p", 0.0, 1.0, 21);
    tie(steps);
    steps.steps = 12;
    StudyDefinition hit = Definition(StudyMeasure::HittingProbability, "p", 0.0, 1.0, 21);
    tie(hit);
    hit.target = "S" + std::to_string(n - 1);
    StudyDefinition absorb = Definition(StudyMeasure::Absorption, "p", 0.0, 1.0, 21);
    tie(absorb);
    absorb.closedState = "S0";
    // A variable no arc of this chain uses cannot be tied or swept.
    bool usesAll = true;
    for (const char* v : {"p", "q", "r", "s"}) {
      bool used = false;
      for (const ArcEntry& a : net.Arcs()) used = used || a.m_arc.m_var == v;
      usesAll = usesAll && used;
    }
    if (!usesAll) continue;
    ++chains;
    compared += CompareWithSweep(net, steps);
    compared += CompareWithSweep(net, hit);
    compared += CompareWithSweep(net, absorb);
  }
  EXPECT_GE(chains, 6);
  EXPECT_GT(compared, 2000);
}

TEST(ExactFormula, RefusesWhatHasNoExactForm) {
  struct Case {
    const char* what;
    std::string expression;  // of the tied variable r
    StudyMeasure measure;
    int32_t steps;
    bool twoVariables;
    bool untiedArc;
    int states;
    const char* message;  // a part of it
  };
  const Case cases[] = {
      {"two swept variables", "p", StudyMeasure::HittingProbability, 10, true, false, 4,
       "one swept variable"},
      {"a measure without a formula", "p", StudyMeasure::Time, 10, false, false, 4,
       "not for time"},
      {"passage time", "p", StudyMeasure::PassageTime, 10, false, false, 4,
       "not for passage_time"},
      {"too many states", "p", StudyMeasure::HittingProbability, 10, false, false, 101,
       "up to 100 states; this one has 101"},
      {"a division by the variable", "p/(1+p)", StudyMeasure::HittingProbability, 10, false,
       false, 4, "divides by an expression of the variable"},
      {"a root", "p^0.5", StudyMeasure::HittingProbability, 10, false, false, 4,
       "not a whole number"},
      {"a negative power", "(1 + p)^-1", StudyMeasure::HittingProbability, 10, false, false, 4,
       "negative power"},
      {"a power of the variable", "2^p", StudyMeasure::HittingProbability, 10, false, false, 4,
       "power that depends on the variable"},
      {"a function", "sin(p)", StudyMeasure::HittingProbability, 10, false, false, 4,
       "uses a function"},
      {"a comparison", "(p < 0.5)*p", StudyMeasure::HittingProbability, 10, false, false, 4,
       "other than + - * / ^"},
      {"a variable of the options", "a*p", StudyMeasure::HittingProbability, 10, false, false,
       4, "names 'a', which is neither swept nor tied"},
      {"an arc's untied variable", "p", StudyMeasure::HittingProbability, 10, false, true, 4,
       "takes 'u'"},
      {"too many steps", "p", StudyMeasure::Probability, 201, false, false, 4,
       "degree 201, more than 200"},
      {"too high a degree", "p^101", StudyMeasure::HittingProbability, 10, false, false, 4,
       "degree above 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CNetwork net;
    std::vector<NodeHandle> s;
    for (int k = 0; k < c.states; ++k)
      s.push_back(AddState(net, k == 0 ? NODE_INITIAL : NODE_STATE, "S" + std::to_string(k)));
    AddArc(net, s[0], s[1], 0.0, "p");
    AddArc(net, s[0], s[2], 0.0, "r");
    AddArc(net, s[1], s[2], 0.0, "w");
    if (c.untiedArc) AddArc(net, s[2], s[3], 0.5, "u");
    StudyDefinition d = Definition(c.measure);
    if (c.twoVariables) d.ranges.push_back({"w", 0.0, 1.0, 3});
    else d.tied.push_back({"w", "0.5"});
    d.tied.push_back({"r", c.expression});
    d.target = "S2";
    d.steps = c.steps;
    auto result = ExactMeasure(net, {{"a", 0.5}}, d);
    ASSERT_TRUE(std::holds_alternative<StudyProblem>(result));
    const std::string& message = std::get<StudyProblem>(result).message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
  // A state whose class is not closed has no absorption into it.
  CNetwork net = Ruin(3);
  StudyDefinition d = Definition(StudyMeasure::Absorption);
  d.tied.push_back({"q", "1 - p"});
  d.closedState = "S1";
  auto result = ExactMeasure(net, {}, d);
  ASSERT_TRUE(std::holds_alternative<StudyProblem>(result));
  EXPECT_NE(std::get<StudyProblem>(result).message.find("'S1' is not in a closed class"),
            std::string::npos);
  // Equations of too high a degree for the elimination: seven of degree 100.
  {
    const CNetwork walk = Ruin(8, "u");
    StudyDefinition high = Definition(StudyMeasure::HittingProbability);
    high.tied = {{"u", "p^100"}, {"q", "1 - p^100"}};
    high.target = "S8";
    auto refused = ExactMeasure(walk, {}, high);
    ASSERT_TRUE(std::holds_alternative<StudyProblem>(refused));
    EXPECT_NE(std::get<StudyProblem>(refused).message.find("degree up to 700, more than 500"),
              std::string::npos)
        << std::get<StudyProblem>(refused).message;
  }
  // And what the sweep refuses, the formula refuses alike.
  d.closedState = "nobody";
  result = ExactMeasure(net, {}, d);
  ASSERT_TRUE(std::holds_alternative<StudyProblem>(result));
  EXPECT_NE(std::get<StudyProblem>(result).message.find("no state is named 'nobody'"),
            std::string::npos);
}

}  // namespace
