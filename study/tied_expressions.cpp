/*
 * Evaluates a sequence of expressions with muparser, one parser per expression, all bound by
 * address to one shared array of doubles. Compile lays out the array, binds the names and parses;
 * Evaluate then writes the swept values in and puts each result back where later expressions read
 * it. Compile must have succeeded first, and because evaluation writes the shared array, one
 * object cannot serve two threads at once.
 */
#include "tied_expressions.h"

#include <algorithm>
#include <cmath>

#include <muParser.h>

#include "text_values.h"

std::string ExpressionNameCharacters() {
  std::string chars = "0123456789_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // The counter is an int because an unsigned char would wrap after 0xFF and the loop would not
  // end.
  for (int c = 0x80; c <= 0xFF; ++c) chars += static_cast<char>(c);
  return chars;
}

namespace {

struct UnknownNames {
  std::vector<std::string> names;
  // muparser needs an address for each variable, so the unknown names all share this one.
  double sink = 0.0;
};

// Called by muparser for a name it does not know: the name is noted, and
// the expression is refused afterwards.
double* NoteUnknown(const char* name, void* user) {
  auto* unknown = static_cast<UnknownNames*>(user);
  unknown->names.emplace_back(name);
  return &unknown->sink;
}

}  // namespace

struct TiedExpressions::Parsers {
  std::vector<std::unique_ptr<mu::Parser>> parsers;
  // What the parsers' variables point at: the slots, then the options.
  std::vector<double> values;
  size_t slotCount = 0;
  size_t sweptCount = 0;
};

TiedExpressions::TiedExpressions() : m_parsers(std::make_unique<Parsers>()) {}
TiedExpressions::~TiedExpressions() = default;

std::optional<TiedExpressions::Fault> TiedExpressions::Compile(
    const std::vector<std::string>& swept, const std::vector<std::string>& tied,
    const std::vector<std::string>& expressions, const VariableMap& options) {
  Parsers& p = *m_parsers;
  p.parsers.clear();
  p.sweptCount = swept.size();
  p.slotCount = swept.size() + tied.size();
  std::vector<std::string> names = swept;
  names.insert(names.end(), tied.begin(), tied.end());
  std::vector<std::pair<std::string, double>> fromOptions;
  // A swept or tied name hides the option of the same name.
  for (const auto& [name, value] : options)
    if (std::find(names.begin(), names.end(), name) == names.end())
      fromOptions.emplace_back(name, value);
  // Sized before any address is taken: the parsers keep pointers into this array, and a later
  // reallocation would leave them dangling. With 1 swept, 2 tied and 3 option values it holds 6,
  // the options starting at index 3.
  p.values.assign(p.slotCount + fromOptions.size(), 0.0);
  for (size_t k = 0; k < fromOptions.size(); ++k) p.values[p.slotCount + k] = fromOptions[k].second;
  const std::string nameChars = ExpressionNameCharacters();

  for (size_t e = 0; e < expressions.size(); ++e) {
    auto parser = std::make_unique<mu::Parser>();
    UnknownNames unknown;
    try {
      parser->DefineNameChars(nameChars.c_str());
      // The swept variables and those tied before this one; a name muparser
      // cannot read cannot be named in an expression and is left out.
      const auto define = [&](const std::string& name, double* at) {
        try {
          parser->DefineVar(name, at);
        } catch (const mu::Parser::exception_type&) {
        }
      };
      // With two swept variables and e = 1, names 0 to 2 are defined. The expression's own name
      // and later ones stay undefined, so using them reaches NoteUnknown.
      for (size_t k = 0; k < p.sweptCount + e; ++k) define(names[k], &p.values[k]);
      for (size_t k = 0; k < fromOptions.size(); ++k)
        define(fromOptions[k].first, &p.values[p.slotCount + k]);
      parser->SetVarFactory(NoteUnknown, &unknown);
      parser->SetExpr(expressions[e]);
      parser->GetUsedVar();  // parses the expression
    } catch (const mu::Parser::exception_type& error) {
      return Fault{e, "cannot read '" + OneLine(expressions[e]) + "': " + OneLine(error.GetMsg())};
    }
    if (!unknown.names.empty()) {
      const std::string& name = unknown.names.front();
      const bool tiedLater =
          std::find(names.begin() + static_cast<std::ptrdiff_t>(p.sweptCount + e), names.end(),
                    name) != names.end();
      return Fault{
          e, "'" + OneLine(expressions[e]) + "' names '" + OneLine(name) + "', " +
                 (tiedLater ? std::string("which is tied after it")
                            : std::string("which is neither swept nor a variable of the options"))};
    }
    p.parsers.push_back(std::move(parser));
  }
  return std::nullopt;
}

std::optional<size_t> TiedExpressions::Evaluate(std::vector<double>& slots) {
  Parsers& p = *m_parsers;
  for (size_t k = 0; k < p.sweptCount; ++k) p.values[k] = slots[k];
  for (size_t e = 0; e < p.parsers.size(); ++e) {
    double v = 0.0;
    try {
      v = p.parsers[e]->Eval();
    } catch (const mu::Parser::exception_type&) {
      return e;
    }
    // Returning here leaves this slot and the later ones as they were, while the tied slots before
    // it are already updated.
    if (!std::isfinite(v)) return e;
    p.values[p.sweptCount + e] = v;
    slots[p.sweptCount + e] = v;
  }
  return std::nullopt;
}
