#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "variables.h"

// The expressions that tie variables to the swept ones, read by muparser:
// numbers, variable names, + - * / ^ and parentheses (and muparser's own
// functions). Each expression may name the swept variables, the variables
// tied before it and the options' variables.
// Letters, digits and '_' as muparser has them, and every byte of a
// multi-byte UTF-8 character, so that a name in Japanese can be named.
std::string ExpressionNameCharacters();

class TiedExpressions {
 public:
  TiedExpressions();
  ~TiedExpressions();

  // `swept` and `tied` are the names of the slots, in order: the swept
  // variables first, then the tied ones, whose expressions are `expressions`.
  // The options' variables supply every other name. On a fault, the index of
  // the expression at fault and a message.
  struct Fault {
    size_t index;
    std::string message;
  };
  std::optional<Fault> Compile(const std::vector<std::string>& swept,
                               const std::vector<std::string>& tied,
                               const std::vector<std::string>& expressions,
                               const VariableMap& options);

  // Fills the tied slots of `slots` (swept ones given) in order. On a value
  // that is not a finite number, the index of the expression.
  std::optional<size_t> Evaluate(std::vector<double>& slots);

 private:
  struct Parsers;
  std::unique_ptr<Parsers> m_parsers;
};
