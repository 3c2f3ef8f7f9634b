// Every kind of bad input: the place and the message, and nothing imported.
#include <gtest/gtest.h>

#include "chain_formats.h"

namespace {

using namespace std::literals;

struct BadInput {
  const char* format;
  std::string_view text;
  const char* labels;  // PRISM's .lab, or null
  int line, column;    // 0: no place
  const char* message;
  const char* companion = "";
};

const BadInput kBadInputs[] = {
    // Any text format.
    {"edges", "A,B,0.5\nA,\xff,0.5\n", nullptr, 2, 3, "UTF-8 の文字として読めないﾊﾞｲﾄがあります"},
    {"json", "{\"nodes\": []}\n\0"sv, nullptr, 2, 1, "NUL 文字があります"},
    // Edge list.
    {"edges", "from,to,probability\nA,B,0.5\nB,A,O.5\n", nullptr, 3, 5,
     "数値として読めません: 「O.5」"},
    {"edges", "A,B,0.5\nB,A,\n", nullptr, 2, 5, "数値がありません"},
    {"edges", "A,B,0.5\nB;A;1\n", nullptr, 2, 1, "この行の値は 1 個ですが、1 行目は 3 個です"},
    {"edges", "A;B\n", nullptr, 1, 1,
     "from、to、確率 (と初期状態) の 3 つか 4 つの値が必要ですが、2 個あります"},
    {"edges", "from,to,probability,initial\nA,B,0.5,yes\n", nullptr, 2, 9,
     "初期状態の欄は 1 か 0 です: 「yes」"},
    {"edges", "", nullptr, 1, 1, "ﾌｧｲﾙが空です"},
    {"edges", "\xEF\xBB\xBF\n \n", nullptr, 1, 1, "ﾌｧｲﾙが空です"},
    {"edges", "A,B,0.5\nB,A,1\nA, B ,0.25\n", nullptr, 3, 1, "遷移 「A」 → 「B」 が重複しています"},
    {"edges", "A,A,0.5\nA,B,0.5\nA,A,0.5\n", nullptr, 3, 1, "遷移 「A」 → 「A」 が重複しています"},
    {"edges", "A,B,0.5\n\"B,A,1\n", nullptr, 2, 1, "引用符が閉じられていません"},
    {"edges", "A,B,0.5\n\"B\"x,A,1\n", nullptr, 2, 4, "閉じた引用符のあとに余計な文字があります"},
    // Matrix.
    {"matrix", ",A,B\nA,0.5,0.5\nC,0,1\n", nullptr, 3, 1, "状態名 「C」 は見出しにありません"},
    {"matrix", ",A,B\nA,0.5,0.5\nB,0,1,0\n", nullptr, 3, 1,
     "行列が正方ではありません: この行の値は 3 個ですが、状態は 2 です"},
    {"matrix", ",A,B\nA,0.5,0.5\n", nullptr, 3, 1,
     "行列が正方ではありません: 列が 2、行が 1 あります"},
    {"matrix", "0.5,0.5\n0,1\n1,0\n", nullptr, 3, 1,
     "行列が正方ではありません: 列が 2、行が 3 あります"},
    {"matrix", ",A,B\nA,0.5,0.5\nA,0.5,0.5\n", nullptr, 3, 1, "状態 「A」 の行が重複しています"},
    {"matrix", ",A,A\nA,0.5,0.5\n", nullptr, 1, 4, "状態名 「A」 が見出しに重複しています"},
    // A name with a line break is quoted on one line.
    {"matrix", ",\"a\nb\",\"a\nb\"\n", nullptr, 2, 4, "状態名 「a\\nb」 が見出しに重複しています"},
    {"matrix", ",A,B\nA,0.5,half\nB,0,1\n", nullptr, 2, 7, "数値として読めません: 「half」"},
    {"matrix", ",A,B,initial\nA,0.5,0.5,1\nB,0,1,2\n", nullptr, 3, 7,
     "初期状態の欄は 1 か 0 です: 「2」"},
    {"matrix", ",A,B,initial\nA,0.5,0.5\n", nullptr, 2, 1,
     "行列が正方ではありません: この行の値は 1 個ですが、状態は 2 です"},
    {"matrix", "", nullptr, 1, 1, "ﾌｧｲﾙが空です"},
    // PRISM.
    {"prism", "2\n0 1 1\n", nullptr, 1, 1, "状態数と遷移数の 2 つの整数が必要です"},
    {"prism", "2 1\n0 2 1\n", nullptr, 2, 3, "状態 2 はありません (状態は 0 から 1 まで)"},
    {"prism", "2 1\n0 x 1\n", nullptr, 2, 3, "状態番号として読めません: 「x」"},
    {"prism", "2 1\n0 1 1,0\n", nullptr, 2, 5, "数値として読めません: 「1,0」"},
    {"prism", "2 2\n0 1 0.5\n0 1 0.5\n", nullptr, 3, 1, "遷移 「0」 → 「1」 が重複しています"},
    {"prism", "2 3\n0 1 0.5\n1 0 0.5\n", nullptr, 1, 3,
     "遷移の数が 1 行目と合いません: 1 行目は 3、実際は 2"},
    {"prism", "2 1\n0 0 1 0.5\n", nullptr, 2, 1,
     "遷移には i j p の 3 つの値が必要ですが、4 個あります"},
    {"prism", "20000000000 0\n", nullptr, 1, 1,
     "状態が上限の 1000000 を超えるため読み込めません (wendrel-cli import --max-states "
     "で上限を変えられます)"},
    {"prism", "2 1\n0 1 1\n", "0=\"init\"\n0: 1\n", 2, 4, "ﾗﾍﾞﾙ 「1」 は宣言されていません", "lab"},
    {"prism", "2 1\n0 1 1\n", "0=\"init\"\n5: 0\n", 2, 1,
     "状態 5 はありません (状態は 0 から 1 まで)", "lab"},
    {"prism", "2 1\n0 1 1\n", "0=init\n", 1, 1, "ﾗﾍﾞﾙの宣言 (0=\"init\" の形) として読めません",
     "lab"},
    {"prism", "2 1\n0 1 1\n", "0=\"init\"\n0 0\n", 2, 1,
     "状態のﾗﾍﾞﾙ (0: 1 2 の形) として読めません", "lab"},
    // DOT.
    {"dot", "digraph {\n  a -> b [label=0.5];\n  b -> ;\n}\n", nullptr, 3, 8,
     "DOT の構文が正しくありません: syntax error in line 3 near ';'"},
    {"dot", "graph {\n  a -- b;\n}\n", nullptr, 1, 1, "有向ｸﾞﾗﾌ (digraph) ではありません"},
    {"dot", "digraph {\n  a -> b [label=\"half\"];\n}\n", nullptr, 2, 11,
     "遷移 「a」 → 「b」 の確率が数値として読めません: 「half」"},
    {"dot", "digraph {\n  a -> b;\n}\n", nullptr, 2, 3,
     "遷移 「a」 → 「b」 に確率 (probability か label) がありません"},
    {"dot", "digraph {\n  a -> b [label=0.5];\n  a -> b [label=0.25];\n}\n", nullptr, 3, 3,
     "遷移 「a」 → 「b」 が重複しています"},
    {"dot", "digraph {\n  a [pos=\"1;2\"];\n}\n", nullptr, 2, 6,
     "状態 「a」 の位置 (pos) が読めません: 「1;2」"},
    // JSON.
    {"json", "{\n  \"nodes\": [\n    {\"name\": \"A\"}\n    {\"name\": \"B\"}\n  ]\n}\n", nullptr,
     4, 5, "JSON の構文が正しくありません: ',' か ']' がありません"},
    {"json", "{\"nodes\": [{\"nmae\": \"A\"}]}", nullptr, 1, 13,
     "「nmae」 というﾒﾝﾊﾞｰはありません"},
    {"json", "{\"nodes\": [{\"name\": \"A\", \"name\": \"B\"}]}", nullptr, 1, 26,
     "ﾒﾝﾊﾞｰ 「name」 が重複しています"},
    {"json", "{\"nodes\": [{\"x\": 1.5, \"y\": 2}]}", nullptr, 1, 18,
     "nodes[0].x には -2147483648 から 2147483647 までの整数が必要です"},
    {"json", "{\"nodes\": [{\"name\": 7}]}", nullptr, 1, 21, "nodes[0].name には文字列が必要です"},
    {"json", "{\"nodes\": [{}, {\"kind\": 3}]}", nullptr, 1, 25,
     "nodes[1].kind は 0 (状態)、1 (初期状態)、2 (ｺﾒﾝﾄ) のどれかです"},
    {"json", "{\"nodes\": [{\"kind\": -1}]}", nullptr, 1, 21,
     "nodes[0].kind は 0 (状態)、1 (初期状態)、2 (ｺﾒﾝﾄ) のどれかです"},
    {"json", "{\"nodes\": [{\"kind\": 1.0}]}", nullptr, 1, 21,
     "nodes[0].kind には 0 から 2 までの整数が必要です"},
    {"json", "{\"nodes\": [{\"x\": 1}]}", nullptr, 1, 12, "x と y は両方書くか、両方省きます"},
    {"json", "{\"nodes\": [{}], \"arcs\": [{\"from\": 0, \"to\": 1, \"probability\": 0.5}]}",
     nullptr, 1, 44, "ﾉｰﾄﾞ 1 はありません (ﾉｰﾄﾞは 1 個)"},
    {"json", "{\"nodes\": [{}, {}], \"arcs\": [{\"from\": 0, \"to\": 1}]}", nullptr, 1, 30,
     "arcs[0].probability がありません"},
    {"json",
     "{\"nodes\": [{}, {}], \"arcs\": [\n{\"from\": 0, \"to\": 1, \"probability\": 0.5},\n"
     "{\"from\": 0, \"to\": 1, \"probability\": 0.25}]}",
     nullptr, 3, 1, "遷移 「」 → 「」 が重複しています"},
    {"json", "{\"arcs\": [{\"from\": 0, \"to\": 0, \"probability\": \"half\"}]}", nullptr, 1, 47,
     "arcs[0].probability には数値が必要です"},
    {"json", "{\"format\": \"other\"}", nullptr, 1, 12,
     "format が \"wendrel-network\" ではありません"},
    {"json", "{\"version\": 2}", nullptr, 1, 13, "version 2 には対応していません"},
    {"json", "{\"window\": [1, 2, 3]}", nullptr, 1, 12, "window には 4 つの整数が必要です"},
    {"json", "{\"settings\": {\"width\": -1}}", nullptr, 1, 24,
     "settings.width には 0 から 4294967295 までの整数が必要です"},
    {"json", "[]", nullptr, 1, 1, "JSON にはｵﾌﾞｼﾞｪｸﾄが必要です"},
    {"json", "", nullptr, 1, 1, "JSON の構文が正しくありません: 値がありません"},
};

TEST(BadInput, IsRefusedWithItsPlaceAndMessage) {
  for (const BadInput& c : kBadInputs) {
    SCOPED_TRACE(std::string(c.format) + ": " + std::string(c.text));
    const QByteArray text(c.text.data(), static_cast<qsizetype>(c.text.size()));
    const SiblingReader labels = [&c](const QString&) -> std::optional<QByteArray> {
      if (!c.labels) return std::nullopt;
      return QByteArray(c.labels);
    };
    const ImportResult r = FindChainFormat(c.format)->read(text, labels, {});
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.error.message.toStdString(), c.message);
    EXPECT_EQ(r.error.line, c.line);
    EXPECT_EQ(r.error.column, c.column);
    EXPECT_EQ(r.error.companion.toStdString(), c.companion);
  }
}

TEST(BadInput, TheEditorsTextPutsThePlaceFirst) {
  FormatError e{3, 5, QStringLiteral("数値がありません"), QStringLiteral("lab")};
  EXPECT_EQ(e.Text().toStdString(), ".lab ﾌｧｲﾙ: 3 行 5 列: 数値がありません");
  e = {7, 0, QStringLiteral("x"), {}};
  EXPECT_EQ(e.Text().toStdString(), "7 行: x");
}

}  // namespace
