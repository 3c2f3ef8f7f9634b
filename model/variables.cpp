#include "variables.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>

#include "network.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return c;
}

}  // namespace

namespace {

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f');
}

// Matches `word` case-insensitively at `pos`, advancing past it.
bool Match(std::string_view text, size_t& pos, std::string_view word) {
  for (char w : word) {
    if (pos == text.size() || Lower(text[pos]) != w) return false;
    ++pos;
  }
  return true;
}

// The characters "%lf" takes from `text` before converting them: the input
// routine reads greedily, one character at a time, and never gives back more
// than the one that stopped it. So a dangling exponent ("1e", "1e+") is
// taken along, and a text that stops inside "infinity" or after a bare "0x"
// fails. Returns the end of the taken characters, or 0 on failure.
size_t ScanNumber(std::string_view text, size_t start) {
  size_t pos = start;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  const size_t sign = pos - start;
  if (pos == text.size()) return 0;
  const char first = Lower(text[pos]);
  if (first == 'n') return Match(text, pos, "nan") ? pos : 0;
  if (first == 'i') {
    if (!Match(text, pos, "inf")) return 0;
    if (pos < text.size() && Lower(text[pos]) == 'i' && !Match(text, pos, "inity")) return 0;
    return pos;
  }
  bool hex = false;
  bool gotDigit = false;
  bool gotDot = false;
  bool gotExponent = false;
  if (text[pos] == '0') {
    ++pos;
    if (pos < text.size() && Lower(text[pos]) == 'x') {
      ++pos;
      hex = true;
    } else {
      gotDigit = true;
    }
  }
  const char exponent = hex ? 'p' : 'e';
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (IsDigit(c) || (hex && !gotExponent && IsHexDigit(c))) {
      gotDigit = true;
    } else if (gotExponent && Lower(text[pos - 1]) == exponent && (c == '+' || c == '-')) {
    } else if (gotDigit && !gotExponent && Lower(c) == exponent) {
      gotExponent = gotDot = true;
    } else if (!gotDot && c == '.') {
      gotDot = true;
    } else {
      break;
    }
  }
  if (pos - start == sign || (hex && pos - start == sign + 2)) return 0;
  return pos;
}

}  // namespace

size_t ReadNumberC(std::string_view text, double* value) {
  size_t start = 0;
  while (start < text.size() && IsSpace(text[start])) ++start;
  const size_t end = ScanNumber(text, start);
  if (end == 0) return 0;
  // The taken characters are converted as a whole; the conversion may use
  // fewer of them (not the dangling "e" of "1e"), but it must use some.
  const std::string taken(text.substr(start, end - start));
  char* used = nullptr;
  const double v = strtod_l(taken.c_str(), &used, CLocale());
  if (used == taken.c_str()) return 0;
  *value = v;
  return end;
}

bool ParseVariables(std::string_view text, VariableMap& map) {
  map.clear();
  size_t pos = 0;
  for (;;) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (pos == text.size()) return true;
    const size_t nameStart = pos;
    while (pos < text.size() && !IsSpace(text[pos])) ++pos;
    std::string name(text.substr(nameStart, pos - nameStart));
    double value = 0.0;
    const size_t used = ReadNumberC(text.substr(pos), &value);
    if (used == 0) return false;
    if (std::isnan(value) || value < 0.0 || value > 1.0) return false;
    map.insert_or_assign(std::move(name), value);
    pos += used;
  }
}

double LookupVariable(VariableMap& map, const std::string& name) {
  return map.try_emplace(name, 0.0).first->second;
}

void BindVariables(CNetwork& network, VariableMap& map) {
  for (ArcEntry& a : network.Arcs())
    if (!a.m_arc.m_var.empty())
      network.SetArcProbability(ArcHandle(&a), LookupVariable(map, a.m_arc.m_var));
}

void ApplyArcProbabilityText(CNetArc& arc, const std::string& text, VariableMap& map) {
  arc.m_var.clear();
  double value = 0.0;
  if (ReadNumberC(text, &value) > 0) {
    arc.m_prob = value;
  } else {
    arc.m_var = text;
    arc.m_prob = LookupVariable(map, text);
  }
}

void ApplyDefaultProbabilityText(CNetArc& arc, const std::string& text) {
  arc.m_var = text;
  double value = 0.0;
  if (ReadNumberC(text, &value) > 0) {
    arc.m_prob = value;
    arc.m_var.clear();
  }
}
