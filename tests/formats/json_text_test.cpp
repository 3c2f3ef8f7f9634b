// The JSON export as text: standard JSON whatever the names hold, numbers
// exactly as the program writes them, and the layout the manual shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "chain_formats.h"
#include "formats_fixtures.h"
#include "option_settings.h"

namespace {

using namespace std::literals;

// Export failure is recorded without stopping the test, since the fatal ASSERT macros need a void
// function; if the result holds no file, the text returned is empty.
std::string Written(const CNetwork& net, const COptionDlg& settings, double zoom = 1.0,
                    CRect window = {}) {
  const ExportResult r = WriteJson({net, settings, zoom, window});
  EXPECT_TRUE(r.Ok()) << r.error.toStdString();
  return Exported(r).toStdString();
}

// 0x00 to 0x1f and then 0x7f, 33 bytes in all. They are appended one at a time because a plain
// literal starting with NUL would give an empty string.
std::string AllControlBytes() {
  std::string s;
  for (int c = 0; c < 0x20; ++c) s += static_cast<char>(c);
  return s + "\x7f";
}

TEST(JsonText, OddTextsAndNumbersAreStandardJson) {
  // The s suffix keeps "inside" after the NUL; a plain literal would end at "nul".
  const std::vector<std::string> names = {
      AllControlBytes(), "quote \" backslash \\ slash /", "nul\0inside"s, "状態ｶﾅ😀",
      "line\u2028separator", "", " lead"};
  // These need exact digits: 5e-324 is the smallest positive double, and 0.30000000000000004
  // differs from 0.3 only in its last bits.
  const std::vector<double> probs = {0.1, 1.0 / 3, 5e-324, 1e300, -2.5e-5, 0.30000000000000004};
  std::vector<NodeSpec> nodes;
  for (const std::string& n : names) nodes.push_back({NODE_STATE, n, {10, 20}});
  std::vector<ArcSpec> arcs;
  // Arc i runs from node i to i + 1, so six probabilities need at least seven names; the last arc
  // is 5 to 6.
  for (size_t i = 0; i < probs.size(); ++i)
    arcs.push_back({static_cast<int>(i), static_cast<int>(i + 1), probs[i], names[i]});
  // JSON has no number for NaN or infinity. These two self-loops come last, at indexes 6 and 7,
  // and are expected back as strings.
  arcs.push_back({0, 0, std::numeric_limits<double>::quiet_NaN()});
  arcs.push_back({1, 1, -std::numeric_limits<double>::infinity()});
  COptionDlg settings;
  settings.m_variablesText = AllControlBytes();
  settings.m_bitmapPath = "C:\\pictures\\\"bg\".bmp";

  const std::string text = Written(Build(nodes, arcs), settings);
  rapidjson::Document doc;
  // RapidJSON's default number parsing may be off in the last bits, which would break the SameBits
  // checks; the encoding flag makes invalid UTF-8 a parse error.
  doc.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag>(
      text.data(), text.size());
  ASSERT_FALSE(doc.HasParseError()) << rapidjson::GetParseError_En(doc.GetParseError()) << " at "
                                    << doc.GetErrorOffset();
  // The explicit length keeps text after an embedded NUL.
  const auto str = [](const rapidjson::Value& v) {
    return std::string(v.GetString(), v.GetStringLength());
  };
  EXPECT_EQ(str(doc["settings"]["variables"]), settings.m_variablesText);
  EXPECT_EQ(str(doc["settings"]["background"]), settings.m_bitmapPath);
  const rapidjson::Value& n = doc["nodes"];
  ASSERT_EQ(n.Size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(str(n[i]["name"]), names[i]) << i;
  const rapidjson::Value& a = doc["arcs"];
  ASSERT_EQ(a.Size(), probs.size() + 2);
  for (size_t i = 0; i < probs.size(); ++i) {
    EXPECT_TRUE(SameBits(a[i]["probability"].GetDouble(), probs[i])) << i;
    EXPECT_EQ(str(a[i]["variable"]), names[i]) << i;
  }
  EXPECT_EQ(str(a[probs.size()]["probability"]), "NaN");
  EXPECT_EQ(str(a[probs.size() + 1]["probability"]), "-Infinity");
}

// Both manuals show what an export of a small chain looks like, byte for byte.
TEST(JsonText, TheManualShowsWhatIsWritten) {
  COptionDlg settings;
  settings.m_variablesText = "p 0.3";
  const CNetwork net =
      Build({{NODE_INITIAL, "A", {100, 50}}, {NODE_STATE, "B", {200, 50}}}, {{0, 1, 0.5}});
  const std::string written = Written(net, settings, 1.0, {0, 0, 640, 480});

  for (const char* manual : {"manual/formats.html", "manual/en/formats.html"}) {
    std::ifstream file(std::string(WENDREL_TEST_DATA "/../../") + manual);
    ASSERT_TRUE(file) << manual;
    std::stringstream html;
    html << file.rdbuf();
    const std::string page = html.str();
    const size_t json = page.find("<pre>{\n  \"format\": \"wendrel-network\"");
    ASSERT_NE(json, std::string::npos) << manual;
    // Skips the five characters of "<pre>", so the example starts at its brace.
    const size_t begin = json + 5;
    // The page text is compared without decoding HTML entities. The newline is added because the
    // export ends with one, while "</pre>" directly follows the example's last character.
    const std::string example = page.substr(begin, page.find("</pre>", begin) - begin) + "\n";
    EXPECT_EQ(written, example) << manual;
  }
}

}  // namespace
