#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain_rows.h"
#include "sequence_file.h"

namespace {

// The sequences as names, to compare with what a case expects.
std::vector<std::vector<std::string>> Named(const ObservedSequences& s) {
  std::vector<std::vector<std::string>> out;
  for (const auto& sequence : s.sequences) {
    auto& named = out.emplace_back();
    for (const int32_t i : sequence) named.push_back(s.names[static_cast<size_t>(i)]);
  }
  return out;
}

using Sequences = std::vector<std::vector<std::string>>;

TEST(ReadSequences, SeparatorsQuotesAndLayouts) {
  const struct {
    const char* what;
    const char* text;
    SequenceLayout layout;
    bool header;
    Sequences expected;
  } cases[] = {
      {"commas, blanks around names dropped",
       "a, b ,c\nb,b\n",
       SequenceLayout::Lines,
       false,
       {{"a", "b", "c"}, {"b", "b"}}},
      {"tabs when there is no comma; a space belongs to the name",
       "sunny day\train\r\nrain\tsunny day\r\n",
       SequenceLayout::Lines,
       false,
       {{"sunny day", "rain"}, {"rain", "sunny day"}}},
      {"runs of blanks when there is neither; quotes hold spaces",
       "  a   \"b c\"  a \n\n\"b c\" a\n",
       SequenceLayout::Lines,
       false,
       {{"a", "b c", "a"}, {"b c", "a"}}},
      {"a quoted comma does not make commas the separator",
       "\"x,y\" z\nz \"x,y\"\n",
       SequenceLayout::Lines,
       false,
       {{"x,y", "z"}, {"z", "x,y"}}},
      {"quotes doubled, a line break inside, an empty name quoted",
       "\"say \"\"hi\"\"\",\"two\nlines\",\"\"\n\"\",a\n",
       SequenceLayout::Lines,
       false,
       {{"say \"hi\"", "two\nlines", ""}, {"", "a"}}},
      {"a header skipped", "from here\na,b\n", SequenceLayout::Lines, true, {{"a", "b"}}},
      {"pairs of sequence and state",
       "id,state\n1,a\n1,b\n2,b\n2,a\n2,a\n",
       SequenceLayout::Pairs,
       true,
       {{"a", "b"}, {"b", "a", "a"}}},
      {"pairs with semicolons",
       "x;a\nx;b\ny;a\n",
       SequenceLayout::Pairs,
       false,
       {{"a", "b"}, {"a"}}},
  };
  for (const auto& c : cases) {
    SequenceReadOptions options;
    options.layout = c.layout;
    options.header = c.header;
    const SequenceReadResult r = ReadSequences(QByteArray(c.text), options);
    ASSERT_TRUE(r.data) << c.what << ": " << r.error.Text().toStdString();
    EXPECT_EQ(Named(*r.data), c.expected) << c.what;
  }
}

// Every refusal names its place, line and column from 1.
TEST(ReadSequences, BadInputIsPlaced) {
  const struct {
    const char* what;
    const char* text;
    SequenceLayout layout;
    int line, column;
    const char* message;
  } cases[] = {
      {"empty", "", SequenceLayout::Lines, 1, 1, "ﾌｧｲﾙが空です"},
      {"only blank lines", "\n  \n", SequenceLayout::Lines, 1, 1, "ﾌｧｲﾙが空です"},
      {"one state only", "\n  a,a,a\na\n", SequenceLayout::Lines, 2, 3,
       "状態が 「a」 のひとつしかありません"},
      {"no transition", "a\nb\n", SequenceLayout::Lines, 1, 1, "遷移がありません"},
      {"a missing name", "a,b\nb,,a\n", SequenceLayout::Lines, 2, 3, "状態の名前がありません"},
      {"a trailing separator", "a,b,\n", SequenceLayout::Lines, 1, 5, "状態の名前がありません"},
      {"an unclosed quote", "a b\n\"b a\n", SequenceLayout::Lines, 2, 1, "引用符"},
      {"a sequence that comes back", "s,a\ns,b\nt,a\nt,b\ns,c\n", SequenceLayout::Pairs, 5, 1,
       "系列 「s」 は 2 行で終わっています"},
      {"three fields in pairs", "s,a\ns,b,c\n", SequenceLayout::Pairs, 2, 1,
       "2 つの値が必要ですが、3 個あります"},
  };
  for (const auto& c : cases) {
    SequenceReadOptions options;
    options.layout = c.layout;
    const SequenceReadResult r = ReadSequences(QByteArray(c.text), options);
    ASSERT_FALSE(r.data) << c.what;
    EXPECT_EQ(r.error.line, c.line) << c.what;
    EXPECT_EQ(r.error.column, c.column) << c.what;
    EXPECT_NE(r.error.message.indexOf(QString::fromUtf8(c.message)), -1)
        << c.what << ": " << r.error.message.toStdString();
  }
}

// Lines that all hold two states may be pairs read as lines: the reader says so.
TEST(ReadSequences, TellsWhenEveryLineHoldsTwo) {
  EXPECT_TRUE(ReadSequences("1,a\n1,b\n2,a\n", {}).data->everyLineHoldsTwo);
  EXPECT_FALSE(ReadSequences("1,a\n1,b,c\n", {}).data->everyLineHoldsTwo);
}

// The network: states in the order first seen, arcs of the estimates to other
// states (staying is what is left), the most frequent first state initial.
TEST(FittedNetwork, StatesArcsAndInitial) {
  const SequenceReadResult r = ReadSequences("b,a,a,c\nb,c\na,b\n", {});
  ASSERT_TRUE(r.data);
  const FittedChain fit = FitChain(3, r.data->sequences, FitOptions{});
  ImportedChain chain = FittedNetwork(*r.data, fit);
  const ChainRows rows = CollectRows(chain.network);
  ASSERT_EQ(rows.StateCount(), 3u);
  EXPECT_EQ(rows.states[0]->m_node.m_name, "b");
  EXPECT_EQ(rows.states[0]->m_node.m_kind, NODE_INITIAL);
  EXPECT_EQ(rows.states[1]->m_node.m_name, "a");
  EXPECT_EQ(rows.states[1]->m_node.m_kind, NODE_STATE);
  // a: to a once, to c once, to b once: two arcs of 1/3, 1/3 stays.
  EXPECT_EQ(rows.rowStart[2] - rows.rowStart[1], 2u);
  for (uint32_t k = rows.rowStart[1]; k < rows.rowStart[2]; ++k)
    EXPECT_DOUBLE_EQ(rows.prob[k], 1.0 / 3);
  EXPECT_DOUBLE_EQ(rows.remainder[1], 1.0 / 3);
  // c is never left: no arc, all of it stays.
  EXPECT_EQ(rows.rowStart[3], rows.rowStart[2]);
  EXPECT_EQ(rows.remainder[2], 1.0);
  // Laid out: every state has a place inside the drawing area.
  for (const NodeEntry& e : chain.network.Nodes()) {
    EXPECT_GE(e.m_node.m_pos.x, 0);
    EXPECT_LE(e.m_node.m_pos.x, chain.settings.m_width);
  }
}

// Nine successors seen once each: ninths add up to a little more than 1, and
// the arcs give up the difference so that the row stays a probability row.
TEST(FittedNetwork, RowsNeverAddUpToMoreThanOne) {
  std::string text;
  for (int k = 1; k <= 9; ++k) text += "a,b" + std::to_string(k) + ",a\n";
  const SequenceReadResult r = ReadSequences(QByteArray::fromStdString(text), {});
  ASSERT_TRUE(r.data);
  const FittedChain fit = FitChain(10, r.data->sequences, FitOptions{});
  ImportedChain chain = FittedNetwork(*r.data, fit);
  EXPECT_TRUE(chain.warnings.isEmpty()) << chain.warnings.join('\n').toStdString();
  const ChainRows rows = CollectRows(chain.network);
  ASSERT_EQ(rows.rowStart[1] - rows.rowStart[0], 9u);
  EXPECT_GE(rows.remainder[0], 0.0);
  for (uint32_t k = rows.rowStart[0]; k < rows.rowStart[1]; ++k)
    EXPECT_NEAR(rows.prob[k], 1.0 / 9, 1e-16);
}

}  // namespace
