#pragma once

// The exact answer of a study on a small chain: the measure as a rational
// function of the one swept variable, with integer coefficients, computed
// in exact arithmetic (FLINT) instead of at points.
//
// Every number of the chain becomes a rational number: the shortest decimal
// that reads back as the same double, which is what the modeller typed
// (0.3 is 3/10, not the double nearest to it). The swept variable is the
// unknown; a tied variable is its expression, which must be a polynomial in
// it with rational coefficients.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "study.h"
#include "variables.h"

class CNetwork;

// The most states a chain may have for an exact formula.
inline constexpr int32_t kMaxExactStates = 100;
// The probability after N steps is a polynomial of degree up to N times the
// highest degree of an arc's probability. Its text grows with the square of
// that degree (the coefficients' digits grow with it too): at 200, on 100
// states, some 40,000 characters per state, in under a second; at 400 four
// times as much, in seconds.
inline constexpr int64_t kMaxExactStepDegree = 200;
// The hitting and absorption probabilities are quotients of determinants
// of the chain's equations, whose degree is at most the sum over the
// equations of the highest degree in each. The elimination's time grows
// steeply with it: on 100 states about 2 s at 250, 12 s at 700, 40 s at
// 1700 (linear arcs on 100 states stay below 200).
inline constexpr int64_t kMaxExactSolveDegree = 500;
// The highest degree an arc's probability may have.
inline constexpr int64_t kMaxExactArcDegree = 100;

// A quotient of two polynomials with integer coefficients in one variable,
// reduced: no common factor, the denominator's leading coefficient positive.
class RationalFunction {
 public:
  RationalFunction();  // 0
  ~RationalFunction();
  RationalFunction(const RationalFunction& other);
  RationalFunction& operator=(const RationalFunction& other);
  RationalFunction(RationalFunction&&) noexcept;
  RationalFunction& operator=(RationalFunction&&) noexcept;

  // "(p^2)/(2*p^2 - 2*p + 1)": terms by falling powers; a denominator of 1
  // is left out, and so are then the parentheses ("1 - p" is "-p + 1").
  std::string Text(std::string_view variable) const;
  // The value at x, taken exactly as the double it is, rounded to a double
  // (within one unit in the last place); none where the denominator is 0.
  std::optional<double> At(double x) const;
  int64_t NumeratorDegree() const;    // -1 for 0
  int64_t DenominatorDegree() const;  // 0 for a polynomial

  struct Data;  // the FLINT object
  explicit RationalFunction(std::unique_ptr<Data> data);
  const Data& Get() const { return *m_data; }

 private:
  std::unique_ptr<Data> m_data;
};

struct ExactFormula {
  std::string variable;                 // the swept one
  std::vector<std::string> stateNames;  // the columns, as the sweep names them
  std::vector<RationalFunction> values;  // per column
  std::vector<std::string> formulas;     // per column: values[k].Text(variable)
  // The formula is that of the chain whose arcs are all there: where an
  // arc's probability, a non-constant polynomial, is 0, the chain has
  // another shape and its answer may differ. These are those values: a
  // rational root as "p=1/2", another factor as "2*p^2 - 1=0", joined by
  // "; ". Empty when the formula holds at every value (after N steps).
  std::string exceptions;
  // False at a value of the variable where one of those probabilities is 0.
  bool HoldsAt(double x) const;
  std::vector<RationalFunction> vanishing;  // the polynomials behind `exceptions`
};

// The measure of `definition` on `network` as an exact formula: for one
// swept variable, a chain of up to kMaxExactStates states and the measures
// probability (after the definition's steps), absorption and
// hitting_probability, defined as the sweep computes them at points. A
// definition the sweep refuses is refused alike; besides, a measure or
// chain without an exact form is refused with the reason. A raised
// `cancel` stops the computation with the problem "cancelled".
std::variant<ExactFormula, StudyProblem> ExactMeasure(const CNetwork& network,
                                                      const VariableMap& options,
                                                      const StudyDefinition& definition,
                                                      const std::atomic<bool>* cancel = nullptr);
