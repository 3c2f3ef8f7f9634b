/*
 * Turns the text of dialog fields into numbers and back. The whole-number readers trim the text,
 * share one digit parser and then apply their own range rule: the signed one clamps, the unsigned
 * one refuses. The floating-point reader trims and leaves the syntax to ParseNumber. An empty
 * optional means the text was refused, and telling the user is left to the caller.
 */
#include "field_exchange.h"

#include <charconv>
#include <limits>
#include <string>

#include "text_values.h"

namespace {

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t';
}

// The text cut to its first 31 characters and stripped of blanks and tabs at
// both ends.
QString Trimmed(const QString& text, qsizetype limit) {
  // A negative limit means no cut. The cut comes before the stripping, so leading blanks use up
  // part of the limit.
  QString s = limit >= 0 ? text.left(limit) : text;
  qsizetype begin = 0;
  qsizetype end = s.size();
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  return s.mid(begin, end - begin);
}

// Sign and decimal digits; false when anything else is there. The magnitude
// saturates so that long inputs cannot overflow.
bool ParseDigits(const QString& s, bool* negative, uint64_t* magnitude) {
  qsizetype i = 0;
  *negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    *negative = s[i] == u'-';
    ++i;
  }
  // Empty text or a lone sign has no digits and fails.
  if (i == s.size()) return false;
  uint64_t value = 0;
  constexpr uint64_t kCap = uint64_t{1} << 40;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
    // With value at most 2^40 before each step, value * 10 + 9 stays far below 2^64. The cap lies
    // above both 32-bit ranges, so a capped number such as 99999999999999 still counts as too
    // large.
    if (value > kCap) value = kCap;
  }
  *magnitude = value;
  return true;
}

constexpr qsizetype kWholeNumberChars = 31;

}  // namespace

std::optional<int32_t> ReadSignedField(const QString& text) {
  const QString s = Trimmed(text, kWholeNumberChars);
  bool negative = false;
  uint64_t magnitude = 0;
  if (!ParseDigits(s, &negative, &magnitude)) return std::nullopt;
  // Refuses a zero with a sign: "-0" gives magnitude 0 but does not start with "0", while "0" and
  // "000" pass.
  if (magnitude == 0 && !s.startsWith(u'0')) return std::nullopt;
  const int64_t value =
      negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

std::optional<uint32_t> ReadUnsignedField(const QString& text) {
  const QString s = Trimmed(text, kWholeNumberChars);
  bool negative = false;
  uint64_t magnitude = 0;
  if (!ParseDigits(s, &negative, &magnitude) || negative) return std::nullopt;
  if (magnitude == 0 && !s.startsWith(u'0')) return std::nullopt;
  if (magnitude > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(magnitude);
}

std::optional<double> ReadDoubleField(const QString& text) {
  const QString s = Trimmed(text, -1);
  // Trimmed() strips only blanks and tabs, so a leading line break is still there and is refused
  // here.
  if (s.isEmpty() || s[0].isSpace()) return std::nullopt;
  return ParseNumber(s.toStdString(), NumberForms::C);
}

QString FormatDoubleField(double value) {
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  // to_chars writes no terminating zero, so the length comes from result.ptr. At 15 digits the sum
  // 0.1 + 0.2 is written as "0.3".
  return QString::fromLatin1(buffer, result.ptr - buffer);
}
