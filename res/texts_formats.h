/*
 * Supplies the wording for what goes wrong, or is worth a warning, when chains are read from or
 * written to other formats. The texts are meant to be combined: names are quoted and joined into
 * lists, the result fills a message, and a position can be put in front of that message.
 * QT_TRANSLATE_NOOP only marks the texts, so each must be translated under the context "Wendrel"
 * before its places are filled; a text already filled no longer matches its key.
 */
#pragma once

#include <QtGlobal>

// Texts of import and export: messages about files in other formats and
// warnings about the chains in them. "%1" ... are QString::arg places.
// Half-width katakana stay half-width.
namespace formats_text {

// A name or a value as a message quotes it, and what separates the names of a
// list.
inline constexpr const char* kQuoted = QT_TRANSLATE_NOOP("Wendrel", "「%1」");
inline constexpr const char* kListSeparator = QT_TRANSLATE_NOOP("Wendrel", "、");

// Where bad input is.
inline constexpr const char* kAtLineColumn = QT_TRANSLATE_NOOP("Wendrel", "%1 行 %2 列: %3");
inline constexpr const char* kAtLine = QT_TRANSLATE_NOOP("Wendrel", "%1 行: %2");
// Another wrapper: %1 tells which file is meant and %2 is the message about it.
inline constexpr const char* kInCompanion = QT_TRANSLATE_NOOP("Wendrel", "%1 ﾌｧｲﾙ: %2");

// Any text format.
inline constexpr const char* kNotUtf8 =
    QT_TRANSLATE_NOOP("Wendrel", "UTF-8 の文字として読めないﾊﾞｲﾄがあります");
inline constexpr const char* kNulByte = QT_TRANSLATE_NOOP("Wendrel", "NUL 文字があります");
// For text that is present but does not parse, shown as %1; kNoNumber is for a value that is
// absent.
inline constexpr const char* kNotNumber = QT_TRANSLATE_NOOP("Wendrel", "数値として読めません: %1");
inline constexpr const char* kNoNumber = QT_TRANSLATE_NOOP("Wendrel", "数値がありません");
// Chained arg() calls fill the lowest-numbered place left, so a state name containing "%2" would
// catch the value meant for the next place. The arg() overload taking several strings fills them
// all in one pass.
inline constexpr const char* kDuplicatePair =
    QT_TRANSLATE_NOOP("Wendrel", "遷移 %1 → %2 が重複しています");
inline constexpr const char* kUnterminatedQuote =
    QT_TRANSLATE_NOOP("Wendrel", "引用符が閉じられていません");
// For input such as "a"b, where characters follow the closing quote.
inline constexpr const char* kTextAfterQuote =
    QT_TRANSLATE_NOOP("Wendrel", "閉じた引用符のあとに余計な文字があります");
inline constexpr const char* kEmptyFile = QT_TRANSLATE_NOOP("Wendrel", "ﾌｧｲﾙが空です");
// Limits of an import.
inline constexpr const char* kTooManyStates =
    QT_TRANSLATE_NOOP("Wendrel",
                      "状態が上限の %1 を超えるため読み込めません (wendrel-cli import --max-states "
                      "で上限を変えられます)");
// Names a command-line option, so the text and the option must change together. The adjacent
// literals form one source text, and the space ending the first piece separates the option from
// the words after it.
inline constexpr const char* kTooManyArcs =
    QT_TRANSLATE_NOOP("Wendrel",
                      "遷移が上限の %1 を超えるため読み込めません (wendrel-cli import --max-arcs "
                      "で上限を変えられます)");

// Edge list and matrix (CSV).
inline constexpr const char* kEdgeFields = QT_TRANSLATE_NOOP(
    "Wendrel", "from、to、確率 (と初期状態) の 3 つか 4 つの値が必要ですが、%1 個あります");
inline constexpr const char* kEdgeFieldsChanged =
    QT_TRANSLATE_NOOP("Wendrel", "この行の値は %1 個ですが、1 行目は %2 個です");
// Concerns the optional fourth value of an edge; %1 is what was found there.
inline constexpr const char* kInitialFlag =
    QT_TRANSLATE_NOOP("Wendrel", "初期状態の欄は 1 か 0 です: %1");
inline constexpr const char* kUnknownStateName =
    QT_TRANSLATE_NOOP("Wendrel", "状態名 %1 は見出しにありません");
inline constexpr const char* kDuplicateHeaderName =
    QT_TRANSLATE_NOOP("Wendrel", "状態名 %1 が見出しに重複しています");
inline constexpr const char* kDuplicateRow =
    QT_TRANSLATE_NOOP("Wendrel", "状態 %1 の行が重複しています");
// About a single row: %1 is its number of values, %2 the number of states.
inline constexpr const char* kRowNotSquare = QT_TRANSLATE_NOOP(
    "Wendrel", "行列が正方ではありません: この行の値は %1 個ですが、状態は %2 です");
// About the whole matrix, one letter away from kRowNotSquare: %1 counts columns and %2 rows, so 3
// columns and 2 rows read "列が 3、行が 2".
inline constexpr const char* kRowsNotSquare =
    QT_TRANSLATE_NOOP("Wendrel", "行列が正方ではありません: 列が %1、行が %2 あります");

// PRISM.
inline constexpr const char* kPrismHeader =
    QT_TRANSLATE_NOOP("Wendrel", "状態数と遷移数の 2 つの整数が必要です");
inline constexpr const char* kPrismFields =
    QT_TRANSLATE_NOOP("Wendrel", "遷移には i j p の 3 つの値が必要ですが、%1 個あります");
inline constexpr const char* kNotStateNumber =
    QT_TRANSLATE_NOOP("Wendrel", "状態番号として読めません: %1");
// %2 is the last valid number, not the count: with 5 states it is 4.
inline constexpr const char* kStateOutOfRange =
    QT_TRANSLATE_NOOP("Wendrel", "状態 %1 はありません (状態は 0 から %2 まで)");
// Needed apart from kStateOutOfRange because with no states at all there is no last number to
// give.
inline constexpr const char* kNoStates =
    QT_TRANSLATE_NOOP("Wendrel", "状態 %1 はありません (状態がありません)");
inline constexpr const char* kTransitionCount =
    QT_TRANSLATE_NOOP("Wendrel", "遷移の数が 1 行目と合いません: 1 行目は %1、実際は %2");
inline constexpr const char* kLabDeclaration =
    QT_TRANSLATE_NOOP("Wendrel", "ﾗﾍﾞﾙの宣言 (0=\"init\" の形) として読めません");
// The sample has a state number before the colon and label numbers after it, while
// kLabDeclaration's sample has a label number before "=".
inline constexpr const char* kLabLine =
    QT_TRANSLATE_NOOP("Wendrel", "状態のﾗﾍﾞﾙ (0: 1 2 の形) として読めません");
inline constexpr const char* kUnknownLabel =
    QT_TRANSLATE_NOOP("Wendrel", "ﾗﾍﾞﾙ %1 は宣言されていません");

// DOT.
inline constexpr const char* kDotSyntax =
    QT_TRANSLATE_NOOP("Wendrel", "DOT の構文が正しくありません: %1");
inline constexpr const char* kDotUndirected =
    QT_TRANSLATE_NOOP("Wendrel", "有向ｸﾞﾗﾌ (digraph) ではありません");
// Names both attributes that can carry the probability, for an edge that has neither;
// kDotBadProbability is for a value that does not parse.
inline constexpr const char* kDotNoProbability =
    QT_TRANSLATE_NOOP("Wendrel", "遷移 %1 → %2 に確率 (probability か label) がありません");
inline constexpr const char* kDotBadProbability =
    QT_TRANSLATE_NOOP("Wendrel", "遷移 %1 → %2 の確率が数値として読めません: %3");
inline constexpr const char* kDotBadPosition =
    QT_TRANSLATE_NOOP("Wendrel", "状態 %1 の位置 (pos) が読めません: %2");
inline constexpr const char* kDotBadBox =
    QT_TRANSLATE_NOOP("Wendrel", "ｸﾞﾗﾌの範囲 (bb) が読めません: %1");

// JSON.
inline constexpr const char* kJsonSyntax =
    QT_TRANSLATE_NOOP("Wendrel", "JSON の構文が正しくありません: %1");
// From here to kJsonBadNumber the texts have no places and can stand as the reason in kJsonSyntax.
inline constexpr const char* kJsonEmpty = QT_TRANSLATE_NOOP("Wendrel", "値がありません");
inline constexpr const char* kJsonTrailing =
    QT_TRANSLATE_NOOP("Wendrel", "値のあとに余計な文字があります");
inline constexpr const char* kJsonBadValue = QT_TRANSLATE_NOOP("Wendrel", "値として読めません");
inline constexpr const char* kJsonMissName = QT_TRANSLATE_NOOP("Wendrel", "ﾒﾝﾊﾞｰ名がありません");
inline constexpr const char* kJsonMissColon = QT_TRANSLATE_NOOP("Wendrel", "':' がありません");
inline constexpr const char* kJsonMissCommaOrBrace =
    QT_TRANSLATE_NOOP("Wendrel", "',' か '}' がありません");
inline constexpr const char* kJsonMissCommaOrBracket =
    QT_TRANSLATE_NOOP("Wendrel", "',' か ']' がありません");
inline constexpr const char* kJsonBadEscape =
    QT_TRANSLATE_NOOP("Wendrel", "ｴｽｹｰﾌﾟが正しくありません");
inline constexpr const char* kJsonUnclosedString =
    QT_TRANSLATE_NOOP("Wendrel", "文字列が閉じられていません");
inline constexpr const char* kJsonBadNumber =
    QT_TRANSLATE_NOOP("Wendrel", "数値が正しくありません");
inline constexpr const char* kJsonUnknownMember =
    QT_TRANSLATE_NOOP("Wendrel", "%1 というﾒﾝﾊﾞｰはありません");
inline constexpr const char* kJsonDuplicateMember =
    QT_TRANSLATE_NOOP("Wendrel", "ﾒﾝﾊﾞｰ %1 が重複しています");
inline constexpr const char* kJsonNeedsObject =
    QT_TRANSLATE_NOOP("Wendrel", "%1 にはｵﾌﾞｼﾞｪｸﾄが必要です");
inline constexpr const char* kJsonNeedsArray =
    QT_TRANSLATE_NOOP("Wendrel", "%1 には配列が必要です");
inline constexpr const char* kJsonNeedsString =
    QT_TRANSLATE_NOOP("Wendrel", "%1 には文字列が必要です");
// %1 is the member, %2 and %3 the ends of its range, both included.
inline constexpr const char* kJsonNeedsInteger =
    QT_TRANSLATE_NOOP("Wendrel", "%1 には %2 から %3 までの整数が必要です");
inline constexpr const char* kJsonNeedsNumber =
    QT_TRANSLATE_NOOP("Wendrel", "%1 には数値が必要です");
// The member's name is written into the text, so renaming "window" in the format means changing
// this too.
inline constexpr const char* kJsonNeedsFour =
    QT_TRANSLATE_NOOP("Wendrel", "window には 4 つの整数が必要です");
inline constexpr const char* kJsonMissing = QT_TRANSLATE_NOOP("Wendrel", "%1 がありません");
// Quotes the identifier the format member must hold; the wording must follow if that identifier
// changes.
inline constexpr const char* kJsonFormatName =
    QT_TRANSLATE_NOOP("Wendrel", "format が \"wendrel-network\" ではありません");
inline constexpr const char* kJsonVersion =
    QT_TRANSLATE_NOOP("Wendrel", "version %1 には対応していません");
inline constexpr const char* kJsonHalfPosition =
    QT_TRANSLATE_NOOP("Wendrel", "x と y は両方書くか、両方省きます");
// %2 is the number of nodes, unlike kStateOutOfRange, where it is the last valid number.
inline constexpr const char* kJsonNoNode =
    QT_TRANSLATE_NOOP("Wendrel", "ﾉｰﾄﾞ %1 はありません (ﾉｰﾄﾞは %2 個)");
// The three kinds are listed again in kOddKind; keep the two lists in step.
inline constexpr const char* kJsonKind =
    QT_TRANSLATE_NOOP("Wendrel", "%1 は 0 (状態)、1 (初期状態)、2 (ｺﾒﾝﾄ) のどれかです");

// Observed sequences.
inline constexpr const char* kSequenceNoName =
    QT_TRANSLATE_NOOP("Wendrel", "状態の名前がありません (空の名前は \"\" と書きます)");
inline constexpr const char* kSequencePairFields =
    QT_TRANSLATE_NOOP("Wendrel", "系列と状態の 2 つの値が必要ですが、%1 個あります");
// Rows of one sequence must be adjacent: with rows for A, B and then A again, the last one resumes
// a sequence that has ended. %2 is the line where it ended.
inline constexpr const char* kSequenceJumpsBack = QT_TRANSLATE_NOOP(
    "Wendrel", "系列 %1 は %2 行で終わっています: 同じ系列の行は続けて時間順に並べてください");
// Not the same case as kSequenceNoTransition: a single sequence A, A has one state yet does
// contain a transition.
inline constexpr const char* kSequenceOneState =
    QT_TRANSLATE_NOOP("Wendrel", "状態が %1 のひとつしかありません");
// Informs rather than refuses. In the sequence A, B nothing is seen leaving B, so probability that
// reaches B stays there.
inline constexpr const char* kSequenceUnleft = QT_TRANSLATE_NOOP(
    "Wendrel", "次の状態から出ていく遷移は観測されていないため、確率はその状態にとどまります: %1");
// Two sequences holding only A and only B give two states but no step between them.
inline constexpr const char* kSequenceNoTransition =
    QT_TRANSLATE_NOOP("Wendrel", "どの系列も状態がひとつだけで、遷移がありません");

// Warnings.
inline constexpr const char* kImproperRows = QT_TRANSLATE_NOOP(
    "Wendrel", "次の状態の遷移は確率になっていません (負の値か、合計が 1 を超えています): %1");
inline constexpr const char* kSharedNames =
    QT_TRANSLATE_NOOP("Wendrel", "次の名前は複数の状態にあり、このﾌｧｲﾙでは区別できません: %1");
// Ends a shortened list: with 12 states and 10 of them named, %1 is 2.
inline constexpr const char* kMoreStates = QT_TRANSLATE_NOOP("Wendrel", "ほか %1 状態");
// The parentheses set a state given by number apart from a name in kQuoted.
inline constexpr const char* kStateByNumber = QT_TRANSLATE_NOOP("Wendrel", "(状態 %1)");

// Export refused.
inline constexpr const char* kNulInName = QT_TRANSLATE_NOOP(
    "Wendrel", "名前 %1 に NUL 文字があり、この形式では書けません。JSON で書き出してください。");
inline constexpr const char* kOddKind = QT_TRANSLATE_NOOP(
    "Wendrel",
    "ﾉｰﾄﾞ %1 の種類 %2 は 0 (状態)、1 (初期状態)、2 (ｺﾒﾝﾄ) のどれでもないため書き出せません。");
// Points to the edge list as the way out; "edges" is a literal format name and must stay as it is
// in translations.
inline constexpr const char* kMatrixTooLarge = QT_TRANSLATE_NOOP(
    "Wendrel", "状態が %1 あり、行列の上限 %2 を超えます。辺のﾘｽﾄ (edges) で書き出してください。");

// Names of the formats in file dialogs.
inline constexpr const char* kEdgesDescription =
    QT_TRANSLATE_NOOP("Wendrel", "遷移のﾘｽﾄ CSV (*.csv)");
// The edge list, the matrix and the sequences all accept *.csv, so the suffix alone cannot tell
// which format is meant.
inline constexpr const char* kMatrixDescription =
    QT_TRANSLATE_NOOP("Wendrel", "遷移行列 CSV (*.csv)");
inline constexpr const char* kPrismDescription =
    QT_TRANSLATE_NOOP("Wendrel", "PRISM 明示形式 (*.tra)");
// Two patterns in one filter, separated by a space as Qt's file dialogs expect. Left unmarked, so
// it is not translated.
inline constexpr const char* kDotDescription = "Graphviz DOT (*.dot *.gv)";
inline constexpr const char* kJsonDescription = "JSON (*.json)";
inline constexpr const char* kSequencesDescription =
    QT_TRANSLATE_NOOP("Wendrel", "観測系列 (*.txt *.csv)");

}  // namespace formats_text
