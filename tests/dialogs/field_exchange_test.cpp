#include "field_exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct WholeCase {
  std::string text;
  std::optional<int32_t> asSigned;
  std::optional<uint32_t> asUnsigned;
};

TEST(FieldExchange, WholeNumbers) {
  const WholeCase cases[] = {
      {"0", 0, 0u},
      {"42", 42, 42u},
      {" \t42 \t", 42, 42u},
      {"+7", 7, 7u},
      {"-1", -1, std::nullopt},
      {"-0", std::nullopt, std::nullopt},
      {"+0", std::nullopt, std::nullopt},
      {"00", 0, 0u},
      {"", std::nullopt, std::nullopt},
      {"   ", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"12abc", std::nullopt, std::nullopt},
      {"1 2", std::nullopt, std::nullopt},
      {"1.5", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"\xEF\xBC\x91", std::nullopt, std::nullopt},  // a full-width digit one
      {"4294967295", std::numeric_limits<int32_t>::max(), 4294967295u},
      {"4294967296", std::numeric_limits<int32_t>::max(), std::nullopt},
      {"-99999999999999999999", std::numeric_limits<int32_t>::min(), std::nullopt},
      {"2147483647", 2147483647, 2147483647u},
      // Only the first 31 characters are read: what follows is ignored.
      {std::string(29, ' ') + "12xyz", 12, 12u},
      {std::string(31, ' ') + "1", std::nullopt, std::nullopt},
  };
  for (const WholeCase& c : cases) {
    const QString text = QString::fromStdString(c.text);
    EXPECT_EQ(ReadSignedField(text), c.asSigned) << '"' << c.text << '"';
    EXPECT_EQ(ReadUnsignedField(text), c.asUnsigned) << '"' << c.text << '"';
  }
}

TEST(FieldExchange, DoubleRoundTrip) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {2.5, "2.5"},
      {1.0 / 3.0, "0.333333333333333"},
      {123456789012345678.0, "1.23456789012346e+17"},
      {1e-7, "1e-07"},
      {-4.25, "-4.25"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const Case& c : cases) {
    const QString text = FormatDoubleField(c.value);
    EXPECT_EQ(text, QString::fromLatin1(c.text));
    const auto back = ReadDoubleField(text);
    ASSERT_TRUE(back.has_value()) << c.text;
    // Fifteen digits bring the value back to within its rounding.
    if (std::isinf(c.value)) {
      EXPECT_EQ(*back, c.value);
    } else {
      EXPECT_NEAR(*back, c.value, std::abs(c.value) * 1e-14) << c.text;
    }
  }
}

TEST(FieldExchange, DoubleParsing) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {" \t1.5\t ", 1.5},     {"+2", 2.0},           {"-0.5e1", -5.0},    {"", std::nullopt},
      {"1.5x", std::nullopt}, {"1,5", std::nullopt}, {"x", std::nullopt}, {"\n1", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadDoubleField(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
