#pragma once

// Parameter studies: one or two variables swept over a range, others tied to
// them by expressions, and one measure of the chain computed at every point
// exactly as the single computations compute it (the propagation for the
// probability and mean arrival time after N steps, the analysis for the
// rest). The nodes and arcs stay the same from point to point: what depends
// on them alone is made once, and each point only puts its values in.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "variables.h"

class CNetwork;

enum class StudyMeasure {
  Probability,         // after the steps, as the propagation leaves it
  Time,                // mean arrival time after the steps
  Stationary,          // within the state's closed class
  Limit,               // long-run average from the starting vector
  Absorption,          // of ending in the closed class that holds a state
  StepsToAbsorption,   // until a closed class is entered
  HittingProbability,  // of ever reaching the target
  PassageTime,         // expected steps to reach the target
};

// The measure's name as the command line writes it ("absorption" without its
// state); and back, none for an unknown name.
const char* StudyMeasureName(StudyMeasure measure);
std::optional<StudyMeasure> StudyMeasureFromName(std::string_view name);
bool NeedsTarget(StudyMeasure measure);

struct StudyRange {
  std::string variable;
  double from = 0.0;
  double to = 1.0;
  int32_t points = 2;
};

// A variable set at every point from an expression of the swept ones (and of
// the options' variables and those tied before it).
struct TiedVariable {
  std::string variable;
  std::string expression;
};

struct StudyDefinition {
  std::vector<StudyRange> ranges;  // one or two
  bool logarithmic = false;        // every range spaced on a log scale
  std::vector<TiedVariable> tied;
  StudyMeasure measure = StudyMeasure::Probability;
  // The states to report, by name (the first state of that name); empty:
  // every state.
  std::vector<std::string> states;
  std::string target;       // hitting probability and passage time
  std::string closedState;  // absorption: a state of the closed class
  int32_t steps = 1000;     // probability and time
  // The most values (points times states) a study may hold: every state of
  // a large chain at ten thousand points would not fit in memory.
  int64_t maxValues = kDefaultMaxValues;
  static constexpr int64_t kDefaultMaxValues = 10'000'000;
};

inline constexpr int32_t kMaxPoints1D = 10001;
inline constexpr int32_t kMaxPoints2D = 201;
inline constexpr int32_t kMaxSteps = 1000000;

// What is wrong with a definition, for the field to be marked and the
// message to be shown.
struct StudyProblem {
  enum Field { Range, Tied, Measure, States, Target, Steps };
  Field field = Range;
  int32_t index = 0;  // which range or tied variable
  std::string message;
};

// One point's answer: a value per reported state, or none with the reason
// (the chain is not valid there, or the value could not be had).
struct StudyPoint {
  std::vector<double> variables;  // the swept variables' values
  std::vector<std::optional<double>> values;
  std::string reason;  // empty when every value is there
};

struct StudyControl {
  unsigned threads = 0;  // 0: the machine's cores
  const std::atomic<bool>* cancel = nullptr;
  // The number of points done, now and then, from any of the threads.
  std::function<void(int64_t done, int64_t total)> progress;
};

class Study {
 public:
  ~Study();
  Study(Study&&) noexcept;
  Study& operator=(Study&&) noexcept;

  // Checks `definition` against `network` and, when it holds, makes what the
  // points share; nothing is computed. `options` gives the values of the
  // variables the expressions name that are neither swept nor tied. Arcs
  // whose variable is neither swept nor tied keep their probabilities.
  static std::variant<Study, StudyProblem> Prepare(const CNetwork& network,
                                                   const VariableMap& options,
                                                   const StudyDefinition& definition);

  const StudyDefinition& Definition() const;
  int64_t PointCount() const;
  // The reported states' names, in column order.
  const std::vector<std::string>& StateNames() const;
  // Their positions in the node list.
  const std::vector<int32_t>& StateNodes() const;
  // The values of the swept variables at `point`.
  std::vector<double> PointVariables(int64_t point) const;

  // Every point, on the control's threads; the answer does not depend on
  // their number. Empty when cancelled.
  std::optional<std::vector<StudyPoint>> Run(const StudyControl& control = {}) const;
  // One point, on the calling thread.
  StudyPoint RunPoint(int64_t point) const;

 private:
  struct Shared;
  explicit Study(std::unique_ptr<Shared> shared);
  std::unique_ptr<Shared> m_shared;
};
