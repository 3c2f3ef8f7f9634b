/*
 * Turns a study definition on a network into numbers: one point per combination of swept values,
 * one value per chosen state. Prepare does the checking and precomputes the axes, the value of
 * every slot at every point and the slot of each arc, and keeps them in a Shared that the later
 * const methods only read. A point is then computed from its number alone, either by propagation
 * over the node list, several points side by side, or by analysing the Markov chain of that point.
 * The presence of the propagation family decides between the two. Trouble with the definition
 * refuses the study in Prepare, while trouble at a single point leaves that point without values
 * and with a reason.
 */
#include "study.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <span>
#include <thread>

#include "chain_analysis.h"
#include "markov_chain.h"
#include "network.h"
#include "node_kind.h"
#include "propagate_family.h"
#include "text_values.h"
#include "tied_expressions.h"

namespace {

struct MeasureName {
  StudyMeasure measure;
  const char* name;
};
// Both lookups below walk this table, so a measure missing here has an empty name and cannot be
// found by name.
constexpr MeasureName kMeasureNames[] = {
    {StudyMeasure::Probability, "probability"},
    {StudyMeasure::Time, "time"},
    {StudyMeasure::Stationary, "stationary"},
    {StudyMeasure::Limit, "limit"},
    {StudyMeasure::Absorption, "absorption"},
    {StudyMeasure::StepsToAbsorption, "steps_to_absorption"},
    {StudyMeasure::HittingProbability, "hitting_probability"},
    {StudyMeasure::PassageTime, "passage_time"},
};

// These two measures take the definition's steps and are read per node; the others come from the
// chain analysis and are read per state. Prepare builds the propagation family just for these.
bool UsesPropagation(StudyMeasure m) {
  return m == StudyMeasure::Probability || m == StudyMeasure::Time;
}

std::string Quoted(const std::string& name) {
  return "'" + OneLine(name) + "'";
}

// The values of a range: evenly spaced, or evenly in the logarithm; both
// ends exactly as given.
std::vector<double> RangeValues(const StudyRange& r, bool logarithmic) {
  // Needs at least 2 points, since the step divides by n - 1; Prepare refuses fewer before calling
  // this.
  const int32_t n = r.points;
  std::vector<double> v(static_cast<size_t>(n));
  // On a log scale the even spacing is made between the logarithms: from 1 to 100 with 3 points
  // gives 0, 2.303 and 4.605, which exp turns into 1, 10 and 100. Both ends must be above 0, which
  // Prepare checks.
  const double lo = logarithmic ? std::log(r.from) : r.from;
  const double hi = logarithmic ? std::log(r.to) : r.to;
  for (int32_t i = 0; i < n; ++i) {
    const double x = lo + ((hi - lo) * i) / (n - 1);
    v[static_cast<size_t>(i)] = logarithmic ? std::exp(x) : x;
  }
  // Rounding, above all exp of a log, can miss the given ends by a little, so they are written
  // over.
  v.front() = r.from;
  v.back() = r.to;
  return v;
}

const char* InvalidText(InvalidReason reason) {
  switch (reason) {
    case InvalidReason::NotFinite:
      return "a probability that is not a number";
    case InvalidReason::Negative:
      return "a negative probability";
    case InvalidReason::OverOne:
      return "probabilities adding up to more than 1";
  }
  return "";
}

// Missing values grouped by why, naming a few states of each group.
class ReasonList {
 public:
  // Keeps the first three names of a group but counts every state, so that Text can say how many
  // are left out.
  void Add(const std::string& why, const std::string& state) {
    auto& group = m_groups[why];
    if (group.first.size() < 3) group.first.push_back(state);
    ++group.second;
  }
  std::string Text() const {
    std::string text;
    // The map is ordered by the reason's text, so the groups come out alphabetically, whatever
    // order the states were added in.
    for (const auto& [why, group] : m_groups) {
      if (!text.empty()) text += "; ";
      text += why + " (";
      for (size_t k = 0; k < group.first.size(); ++k)
        text += (k ? ", " : "") + Quoted(group.first[k]);
      // With five states a to e in a group this gives "'a', 'b', 'c' and 2 more".
      if (group.second > group.first.size())
        text += " and " + std::to_string(group.second - group.first.size()) + " more";
      text += ")";
    }
    return text;
  }

 private:
  std::map<std::string, std::pair<std::vector<std::string>, size_t>> m_groups;
};

// Meant for values that are not finite: an infinity of either sign gives the first text, a NaN the
// second.
const char* UnreportedReason(double v) {
  return std::isinf(v) ? "too large for a number" : "not to be had to the accuracy promised";
}

}  // namespace

const char* StudyMeasureName(StudyMeasure measure) {
  for (const MeasureName& m : kMeasureNames)
    if (m.measure == measure) return m.name;
  return "";
}

// The match is exact, including case; an unknown name gives no measure rather than a default.
std::optional<StudyMeasure> StudyMeasureFromName(std::string_view name) {
  for (const MeasureName& m : kMeasureNames)
    if (name == m.name) return m.measure;
  return std::nullopt;
}

bool NeedsTarget(StudyMeasure measure) {
  return measure == StudyMeasure::HittingProbability || measure == StudyMeasure::PassageTime;
}

// Everything the points have in common. It is filled by Prepare and not changed afterwards, which
// lets the threads of Run read it without a lock.
struct Study::Shared {
  StudyDefinition definition;
  // One list of values per swept variable, in the order of the definition's ranges.
  std::vector<std::vector<double>> axes;
  size_t slotCount = 0;
  // Per point, the values of the slots (swept variables, then tied ones).
  std::vector<double> slotValues;
  // Per arc in list order: its probability where no slot sets it, and the
  // slot that does (-1: none).
  std::vector<double> fixedProb;
  std::vector<int32_t> arcSlot;
  std::vector<std::string> stateNames;  // per state position
  std::vector<std::string> columnNames;
  // A state has two positions: among all nodes, which indexes the propagation's results, and among
  // the states alone, which indexes the analysis. Both lists run parallel to columnNames.
  std::vector<int32_t> columnNodes;   // node-list positions
  std::vector<int32_t> columnStates;  // state positions
  // Set just for the measures that need a target; FromAnalysis relies on it there.
  std::optional<int32_t> target;      // state position
  // Stays -1 unless the measure is absorption.
  int32_t closedState = -1;           // state position
  ChainShape shape;
  std::unique_ptr<PropagationFamily> family;

  explicit Shared(const CNetwork& network) : shape(network) {}

  // The product of the axis lengths: axes of 3 and 4 values make 12 points.
  int64_t Points() const {
    int64_t n = 1;
    for (const auto& a : axes) n *= static_cast<int64_t>(a.size());
    return n;
  }
  // Starts from the arcs' own probabilities and overwrites those whose variable has a slot. Arcs
  // sharing a variable share the slot, so they change together.
  std::vector<double> ArcProbabilities(int64_t point) const {
    std::vector<double> prob = fixedProb;
    const double* slots = &slotValues[static_cast<size_t>(point) * slotCount];
    for (size_t a = 0; a < prob.size(); ++a)
      if (arcSlot[a] >= 0) prob[a] = slots[arcSlot[a]];
    return prob;
  }
  bool Check(const MarkovChain& chain, StudyPoint& out) const;
  // The last chain a thread analysed and its analysis, whose classes serve
  // the next chain while the same arcs count.
  struct Known {
    MarkovChain chain;
    // Empty until the thread has analysed its first valid chain.
    std::optional<ChainAnalysis> analysis;
  };
  void Analyze(int64_t point, StudyPoint& out, const std::atomic<bool>* cancel, Known& known) const;
  void Propagate(std::span<const int64_t> points, std::span<StudyPoint> out,
                 PropagationFamily::Batch& batch, const std::atomic<bool>* cancel) const;
  void FromAnalysis(const MarkovChain& chain, const ChainAnalysis& a, StudyPoint& out) const;
};

Study::Study(std::unique_ptr<Shared> shared) : m_shared(std::move(shared)) {}
Study::~Study() = default;
Study::Study(Study&&) noexcept = default;
Study& Study::operator=(Study&&) noexcept = default;

const StudyDefinition& Study::Definition() const {
  return m_shared->definition;
}
int64_t Study::PointCount() const {
  return m_shared->Points();
}
const std::vector<std::string>& Study::StateNames() const {
  return m_shared->columnNames;
}
const std::vector<int32_t>& Study::StateNodes() const {
  return m_shared->columnNodes;
}

// Reads the point's number as digits, the last variable running fastest. With axes of 3 and 4
// values, point 7 gives 7 % 4 = 3 on the second axis, then 7 / 4 = 1 on the first. Prepare fills
// slotValues by the same rule, and the two must stay in step.
std::vector<double> Study::PointVariables(int64_t point) const {
  const Shared& s = *m_shared;
  std::vector<double> v(s.axes.size());
  int64_t rest = point;
  for (size_t k = s.axes.size(); k-- > 0;) {
    const int64_t n = static_cast<int64_t>(s.axes[k].size());
    v[k] = s.axes[k][static_cast<size_t>(rest % n)];
    rest /= n;
  }
  return v;
}

// Checks the definition piece by piece and returns the first problem with the field and index it
// belongs to. The order matters: the ranges and tied variables fix the slots, the slots need the
// points, and the size limit needs both points and columns.
std::variant<Study, StudyProblem> Study::Prepare(const CNetwork& network,
                                                 const VariableMap& options,
                                                 const StudyDefinition& definition) {
  using P = StudyProblem;
  const auto problem = [](P::Field field, size_t index, std::string message) {
    return P{field, static_cast<int32_t>(index), std::move(message)};
  };
  const std::vector<StudyRange>& ranges = definition.ranges;
  if (ranges.empty() || ranges.size() > 2)
    return problem(P::Range, 0, "a study sweeps one or two variables");
  std::map<std::string, int, std::less<>> used;  // arcs per variable
  for (const ArcEntry& a : network.Arcs())
    if (!a.m_arc.m_var.empty()) ++used[a.m_arc.m_var];
  std::vector<std::string> slotNames;
  // The limit holds for each axis, and is another one when two variables are swept, as their
  // points multiply.
  const int32_t maxPoints = ranges.size() == 1 ? kMaxPoints1D : kMaxPoints2D;
  for (size_t k = 0; k < ranges.size(); ++k) {
    const StudyRange& r = ranges[k];
    const std::string name = Quoted(r.variable);
    if (!used.count(r.variable)) return problem(P::Range, k, "no arc uses the variable " + name);
    if (std::find(slotNames.begin(), slotNames.end(), r.variable) != slotNames.end())
      return problem(P::Range, k, name + " is swept twice");
    // Comes before the comparison of the ends, because a NaN would make that comparison false and
    // slip through.
    if (!std::isfinite(r.from) || !std::isfinite(r.to))
      return problem(P::Range, k, "the range of " + name + " needs finite ends");
    if (r.from > r.to)
      return problem(P::Range, k,
                     "the range of " + name + " runs backwards, from " + NumberText(r.from) +
                         " to " + NumberText(r.to));
    if (r.points < 2 || r.points > maxPoints)
      return problem(P::Range, k,
                     "the range of " + name + " needs from 2 to " + std::to_string(maxPoints) +
                         " points" + (ranges.size() == 2 ? " when two variables are swept" : "") +
                         ", not " + std::to_string(r.points));
    // The ends are known to be in order here, so testing the lower one covers both.
    if (definition.logarithmic && !(r.from > 0.0))
      return problem(P::Range, k,
                     "a log scale needs both ends of the range of " + name + " above 0");
    slotNames.push_back(r.variable);
  }
  std::vector<std::string> tiedNames, expressions;
  for (size_t k = 0; k < definition.tied.size(); ++k) {
    const TiedVariable& t = definition.tied[k];
    const std::string name = Quoted(t.variable);
    if (!used.count(t.variable)) return problem(P::Tied, k, "no arc uses the variable " + name);
    // slotNames already holds the swept variables, so this catches a variable that is both swept
    // and tied as well as one tied twice.
    if (std::find(slotNames.begin(), slotNames.end(), t.variable) != slotNames.end())
      return problem(P::Tied, k, name + " is set twice");
    // The swept variables come first in slotNames and the tied ones follow in definition order.
    // The slot numbers, the rows of slotValues and the indices of the expressions all rest on this
    // order.
    slotNames.push_back(t.variable);
    tiedNames.push_back(t.variable);
    expressions.push_back(t.expression);
  }

  auto shared = std::make_unique<Shared>(network);
  Shared& s = *shared;
  s.definition = definition;
  for (const StudyRange& r : ranges) s.axes.push_back(RangeValues(r, definition.logarithmic));
  s.slotCount = slotNames.size();

  // The tied variables at every point, before anything is computed: an
  // expression without a value at one point refuses the whole study.
  TiedExpressions tiedExpressions;
  std::vector<std::string> sweptNames(
      slotNames.begin(), slotNames.begin() + static_cast<std::ptrdiff_t>(ranges.size()));
  if (const auto fault = tiedExpressions.Compile(sweptNames, tiedNames, expressions, options))
    return problem(P::Tied, fault->index, fault->message);
  const int64_t points = s.Points();
  s.slotValues.resize(static_cast<size_t>(points) * s.slotCount);
  // Reused for every point: the loop sets the swept values at the front, Evaluate deals with the
  // tied ones behind them, and the whole row is then copied into slotValues.
  std::vector<double> slots(s.slotCount);
  for (int64_t point = 0; point < points; ++point) {
    int64_t rest = point;
    for (size_t k = s.axes.size(); k-- > 0;) {
      const int64_t n = static_cast<int64_t>(s.axes[k].size());
      slots[k] = s.axes[k][static_cast<size_t>(rest % n)];
      rest /= n;
    }
    // A result here is the index of the expression that failed, which is also its index in the
    // definition's tied list.
    if (const auto at = tiedExpressions.Evaluate(slots)) {
      std::string where;
      for (size_t k = 0; k < ranges.size(); ++k)
        where += (k ? ", " : "") + OneLine(ranges[k].variable) + "=" + NumberText(slots[k]);
      return problem(P::Tied, *at,
                     "'" + OneLine(expressions[*at]) + "' has no finite value at " + where +
                         " (a division by zero?)");
    }
    std::copy(slots.begin(), slots.end(), &s.slotValues[static_cast<size_t>(point) * s.slotCount]);
  }

  // The states: by name, the first of that name, as the analysis finds them.
  std::vector<std::string> stateNames;
  std::vector<int32_t> stateNodes;
  int32_t position = 0;
  for (const NodeEntry& e : network.Nodes()) {
    if (IsStateKind(e.m_node.m_kind)) {
      stateNames.push_back(e.m_node.m_name);
      stateNodes.push_back(position);
    }
    ++position;
  }
  // A name that several states bear is refused rather than taken for one of them.
  std::string nameProblem;
  // Gives a position among the states, not in the node list. On failure it leaves the message in
  // nameProblem, which the next call overwrites, so callers must use it at once.
  const auto findState = [&](const std::string& name) -> std::optional<int32_t> {
    const auto it = std::find(stateNames.begin(), stateNames.end(), name);
    const auto count = std::count(stateNames.begin(), stateNames.end(), name);
    nameProblem = count == 0 ? "no state is named " + Quoted(name)
                             : std::to_string(count) + " states are named " + Quoted(name);
    if (count != 1) return std::nullopt;
    return static_cast<int32_t>(it - stateNames.begin());
  };
  if (definition.states.empty()) {
    // An empty list of states means all of them, in network order.
    for (size_t k = 0; k < stateNames.size(); ++k)
      s.columnStates.push_back(static_cast<int32_t>(k));
  } else {
    for (size_t k = 0; k < definition.states.size(); ++k) {
      const auto state = findState(definition.states[k]);
      if (!state) return problem(P::States, k, nameProblem);
      s.columnStates.push_back(*state);
    }
  }
  const int64_t columns = static_cast<int64_t>(s.columnStates.size());
  // Dividing the limit instead of multiplying the counts avoids overflow. With a limit of 1000
  // values and 10 columns the quotient is 100, so 101 points are refused. The test on columns
  // guards the division for a network without states.
  if (columns > 0 && points > definition.maxValues / columns)
    return problem(P::States, 0,
                   "the study would hold " + std::to_string(points) + " points times " +
                       std::to_string(columns) + " states, more than " +
                       std::to_string(definition.maxValues) + " values; choose fewer states");
  for (const int32_t state : s.columnStates) {
    s.columnNames.push_back(stateNames[static_cast<size_t>(state)]);
    s.columnNodes.push_back(stateNodes[static_cast<size_t>(state)]);
  }
  if (NeedsTarget(definition.measure)) {
    if (definition.target.empty())
      return problem(P::Target, 0,
                     std::string(StudyMeasureName(definition.measure)) + " needs a target state");
    // Since findState refuses unknown and ambiguous names alike, one test of the result covers
    // both.
    s.target = findState(definition.target);
    if (!s.target) return problem(P::Target, 0, nameProblem);
  }
  if (definition.measure == StudyMeasure::Absorption) {
    if (definition.closedState.empty())
      return problem(P::Measure, 0, "absorption needs a state of the closed class");
    const auto state = findState(definition.closedState);
    if (!state) return problem(P::Measure, 0, nameProblem);
    s.closedState = *state;
  }
  if (UsesPropagation(definition.measure) && (definition.steps < 0 || definition.steps > kMaxSteps))
    return problem(P::Steps, 0, "the steps are a whole number from 0 to 1000000");
  // Moved only now, because findState looks in the local list until the last name has been
  // resolved.
  s.stateNames = std::move(stateNames);

  // Each arc keeps its probability unless a slot sets it.
  std::map<std::string, int32_t, std::less<>> slotOf;
  for (size_t k = 0; k < slotNames.size(); ++k) slotOf[slotNames[k]] = static_cast<int32_t>(k);
  for (const ArcEntry& a : network.Arcs()) {
    s.fixedProb.push_back(a.m_arc.m_prob);
    // An arc without a variable, or with one that is neither swept nor tied, gets -1 and keeps its
    // own probability at every point.
    const auto it = a.m_arc.m_var.empty() ? slotOf.end() : slotOf.find(a.m_arc.m_var);
    s.arcSlot.push_back(it == slotOf.end() ? -1 : it->second);
  }
  // RunPoint and Run choose propagation when this pointer is set and the chain analysis when it is
  // null.
  if (UsesPropagation(definition.measure)) s.family = std::make_unique<PropagationFamily>(network);
  return Study(std::move(shared));
}

// Picks the measure's value for each column out of a finished analysis. Check must have sized
// out.values before, as the values are written by index.
void Study::Shared::FromAnalysis(const MarkovChain& chain, const ChainAnalysis& a,
                                 StudyPoint& out) const {
  (void)chain;
  ReasonList reasons;
  int32_t closedColumn = -1;
  const StudyMeasure m = definition.measure;
  if (m == StudyMeasure::Absorption) {
    // Which classes are closed is looked up at each point, because a probability that becomes 0
    // can change the classes along the sweep.
    const auto& closed = a.closedClasses;
    const auto it =
        std::find(closed.begin(), closed.end(), a.classOf[static_cast<size_t>(closedState)]);
    // The state leads out of its class at this point, so there is no absorption to ask about: the
    // whole point stays empty with one reason.
    if (it == closed.end()) {
      for (size_t c = 0; c < columnStates.size(); ++c) out.values[c] = std::nullopt;
      out.reason =
          Quoted(stateNames[static_cast<size_t>(closedState)]) + " is not in a closed class here";
      return;
    }
    // The index within closedClasses, which the absorption lookup below takes as its column; it is
    // not the class number held in classOf.
    closedColumn = static_cast<int32_t>(it - closed.begin());
  }
  for (size_t c = 0; c < columnStates.size(); ++c) {
    const int32_t s = columnStates[c];
    const size_t i = static_cast<size_t>(s);
    std::optional<double> v;
    const char* missing = nullptr;
    switch (m) {
      case StudyMeasure::Stationary:
        v = a.stationary[i];
        if (!v) missing = "not in a closed class";
        break;
      case StudyMeasure::Limit:
        v = a.limit[i];
        break;
      case StudyMeasure::Absorption:
        v = a.Absorption(s, closedColumn);
        break;
      case StudyMeasure::StepsToAbsorption:
        v = a.stepsToAbsorption[i];
        break;
      case StudyMeasure::HittingProbability:
        v = a.target->hitting[i];
        break;
      case StudyMeasure::PassageTime:
        v = a.target->passage[i];
        if (!v) missing = "the target is not reached surely";
        break;
      default:
        break;
    }
    // An infinity or NaN is not passed on as a value: the column becomes empty and the reason says
    // which of the two it was.
    if (v && !std::isfinite(*v)) {
      missing = UnreportedReason(*v);
      v.reset();
    }
    if (missing) reasons.Add(missing, stateNames[i]);
    out.values[c] = v;
  }
  out.reason = reasons.Text();
}

// Whether the chain at this point is valid; when not, the point says why.
bool Study::Shared::Check(const MarkovChain& chain, StudyPoint& out) const {
  // Clears whatever the point held and gives it one empty value per column. Analyze and Propagate
  // both call this first, so a point that stops early has the right size and no stale values.
  out.values.assign(columnStates.size(), std::nullopt);
  out.reason.clear();
  if (chain.IsValid()) return true;
  // Not a Markov chain here: no value, whatever the measure.
  ReasonList reasons;
  // Collects all invalid states, not just the first, and groups them by what is wrong.
  for (const InvalidState& v : chain.Invalid())
    reasons.Add(InvalidText(v.reason), stateNames[static_cast<size_t>(v.state)]);
  out.reason = "not a Markov chain: " + reasons.Text();
  return false;
}

// Computes one point by analysing its chain. `known` belongs to the calling thread and is both
// read and updated, so two threads must not share one.
void Study::Shared::Analyze(int64_t point, StudyPoint& out, const std::atomic<bool>* cancel,
                            Known& known) const {
  MarkovChain chain = shape.With(ArcProbabilities(point));
  if (!Check(chain, out)) return;
  AnalysisControl control;
  control.cancel = cancel;
  try {
    // The earlier classes may be handed on only if the two chains agree on them, so this is tested
    // anew for every chain.
    const bool same = known.analysis && SameClasses(chain, known.chain);
    std::optional<ChainAnalysis> a =
        AnalyzeChain(chain, target, control, same ? &*known.analysis : nullptr);
    // Without an analysis the point keeps the empty values set by Check.
    if (!a) return;
    FromAnalysis(chain, *a, out);
    // When the classes are the same the older chain and analysis are kept, as they serve just as
    // well. Otherwise both are replaced together, after FromAnalysis has used them, since the
    // moves empty the local ones.
    if (!same) {
      known.chain = std::move(chain);
      known.analysis = std::move(a);
    }
  } catch (const AnalysisTooLarge& e) {
    // An oversized result costs only this point its values: the exception ends here, and the other
    // points of the study go on.
    out.reason = "the absorption probabilities would be " + std::to_string(e.rows) +
                 " states times " + std::to_string(e.columns) + " closed classes, more than " +
                 std::to_string(e.limit);
  }
}

// Computes up to kLanes points in one run; the fixed arrays below hold no more. `out` runs
// parallel to `points`.
void Study::Shared::Propagate(std::span<const int64_t> points, std::span<StudyPoint> out,
                              PropagationFamily::Batch& batch,
                              const std::atomic<bool>* cancel) const {
  size_t lanes = 0;
  size_t pointOfLane[PropagationFamily::kLanes];
  for (size_t i = 0; i < points.size(); ++i) {
    const std::vector<double> prob = ArcProbabilities(points[i]);
    // An invalid point takes no lane, so the lanes stay packed from 0. If the second of three
    // points is invalid, lanes 0 and 1 hold entries 0 and 2, which pointOfLane remembers for
    // writing the results back.
    if (!Check(shape.With(prob), out[i])) continue;
    batch.SetArcProbabilities(lanes, prob);
    pointOfLane[lanes++] = i;
  }
  if (lanes == 0) return;
  PropagationResults results[PropagationFamily::kLanes];
  // When the run does not finish, the points keep the empty values from Check.
  if (!batch.Run(lanes, definition.steps, cancel, results)) return;
  for (size_t l = 0; l < lanes; ++l) {
    const std::vector<double>& values =
        definition.measure == StudyMeasure::Time ? results[l].time : results[l].prob;
    StudyPoint& p = out[pointOfLane[l]];
    // The propagation's results are indexed by node-list position, hence columnNodes here and not
    // columnStates.
    for (size_t c = 0; c < columnNodes.size(); ++c)
      p.values[c] = values[static_cast<size_t>(columnNodes[c])];
  }
}

// Computes a single point on the calling thread, without cancelling. The number must be from 0 to
// PointCount() - 1. Propagation runs here as a batch with one lane.
StudyPoint Study::RunPoint(int64_t point) const {
  const Shared& s = *m_shared;
  StudyPoint out;
  out.variables = PointVariables(point);
  if (s.family) {
    PropagationFamily::Batch batch(*s.family);
    s.Propagate({&point, 1}, {&out, 1}, batch, nullptr);
  } else {
    Shared::Known known;
    s.Analyze(point, out, nullptr, known);
  }
  return out;
}

// Computes all points, in the order of their numbers whichever thread finishes first. Returns
// nothing when cancelled, even if some points were done, and rethrows the first exception of any
// thread.
std::optional<std::vector<StudyPoint>> Study::Run(const StudyControl& control) const {
  const Shared& s = *m_shared;
  const int64_t points = s.Points();
  std::vector<StudyPoint> out(static_cast<size_t>(points));
  unsigned threads = control.threads ? control.threads : std::thread::hardware_concurrency();
  // hardware_concurrency may return 0, which the clamp raises to 1; more threads than points would
  // find nothing to do.
  threads = static_cast<unsigned>(std::clamp<int64_t>(threads, 1, points));
  // `next` is the first point not yet handed out, `done` the number finished. They differ while
  // batches are under way.
  std::atomic<int64_t> next{0}, done{0};
  std::mutex failure;
  std::exception_ptr error;
  const auto cancelled = [&] {
    return control.cancel && control.cancel->load(std::memory_order_relaxed);
  };
  // Each thread takes the next point until none is left; every point is
  // computed alone, so which thread computes it does not matter.
  // Points of the propagation go a batch at a time, run side by side.
  const int64_t batchSize = s.family ? static_cast<int64_t>(PropagationFamily::kLanes) : 1;
  const auto work = [&] {
    try {
      // The batch and the known chain are made once per thread and reused for all its points, so
      // neither needs a lock.
      std::optional<PropagationFamily::Batch> batch;
      if (s.family) batch.emplace(*s.family);
      Shared::Known known;
      std::vector<int64_t> taken;
      // fetch_add hands each thread its own stretch of points, so no two write the same element of
      // `out`. With a batch size of 8 and 20 points the stretches start at 0, 8 and 16, and the
      // last is cut to 4 points below.
      for (int64_t first; (first = next.fetch_add(batchSize)) < points && !cancelled();) {
        const int64_t last = std::min(first + batchSize, points);
        taken.clear();
        for (int64_t point = first; point < last; ++point) {
          taken.push_back(point);
          out[static_cast<size_t>(point)].variables = PointVariables(point);
        }
        // The points of a batch are consecutive, so their results are one unbroken piece of `out`.
        StudyPoint* batchOut = &out[static_cast<size_t>(first)];
        if (batch)
          s.Propagate(taken, {batchOut, taken.size()}, *batch, control.cancel);
        else
          s.Analyze(first, *batchOut, control.cancel, known);
        // fetch_add returns the count before the addition, so the batch's own points are added
        // again for the reported number.
        const int64_t finished = done.fetch_add(last - first) + (last - first);
        // Called from whichever thread finished the batch, so calls can overlap and a smaller
        // count can arrive after a larger one.
        if (control.progress) control.progress(finished, points);
      }
    } catch (...) {
      // An exception leaving a thread's function would end the program, so it is stored for the
      // caller. The first one is kept.
      std::lock_guard lock(failure);
      if (!error) error = std::current_exception();
      // Moves the counter to the end, so the other threads finish their current batch and take no
      // more.
      next.store(points);
    }
  };
  {
    // The inner block makes the jthreads join as the pool is destroyed, so `error` and `out` are
    // read below only when no thread writes them any more.
    std::vector<std::jthread> pool;
    // Starts at 1 because the calling thread does its share through work() below.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
  }
  // Comes before the test for cancelling, so a failure is reported even if the study was cancelled
  // as well.
  if (error) std::rethrow_exception(error);
  if (cancelled()) return std::nullopt;
  return out;
}
