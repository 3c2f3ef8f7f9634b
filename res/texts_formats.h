#pragma once

// Texts of import and export: messages about files in other formats and
// warnings about the chains in them. "%1" ... are QString::arg places.
// Half-width katakana stay half-width.
namespace formats_text {

// Where bad input is.
inline constexpr const char* kAtLineColumn = "%1 行 %2 列: %3";
inline constexpr const char* kAtLine = "%1 行: %2";
inline constexpr const char* kInCompanion = "%1 ﾌｧｲﾙ: %2";

// Any text format.
inline constexpr const char* kNotUtf8 = "UTF-8 の文字として読めないﾊﾞｲﾄがあります";
inline constexpr const char* kNulByte = "NUL 文字があります";
inline constexpr const char* kNotNumber = "数値として読めません: %1";
inline constexpr const char* kNoNumber = "数値がありません";
inline constexpr const char* kDuplicatePair = "遷移 %1 → %2 が重複しています";
inline constexpr const char* kUnterminatedQuote = "引用符が閉じられていません";
inline constexpr const char* kTextAfterQuote = "閉じた引用符のあとに余計な文字があります";
inline constexpr const char* kEmptyFile = "ﾌｧｲﾙが空です";
// Limits of an import.
inline constexpr const char* kTooManyStates =
    "状態が上限の %1 を超えるため読み込めません (wendrel-cli import --max-states "
    "で上限を変えられます)";
inline constexpr const char* kTooManyArcs =
    "遷移が上限の %1 を超えるため読み込めません (wendrel-cli import --max-arcs "
    "で上限を変えられます)";

// Edge list and matrix (CSV).
inline constexpr const char* kEdgeFields =
    "from、to、確率 (と初期状態) の 3 つか 4 つの値が必要ですが、%1 個あります";
inline constexpr const char* kEdgeFieldsChanged = "この行の値は %1 個ですが、1 行目は %2 個です";
inline constexpr const char* kInitialFlag = "初期状態の欄は 1 か 0 です: %1";
inline constexpr const char* kUnknownStateName = "状態名 %1 は見出しにありません";
inline constexpr const char* kDuplicateHeaderName = "状態名 %1 が見出しに重複しています";
inline constexpr const char* kDuplicateRow = "状態 %1 の行が重複しています";
inline constexpr const char* kRowNotSquare =
    "行列が正方ではありません: この行の値は %1 個ですが、状態は %2 です";
inline constexpr const char* kRowsNotSquare = "行列が正方ではありません: 列が %1、行が %2 あります";

// PRISM.
inline constexpr const char* kPrismHeader = "状態数と遷移数の 2 つの整数が必要です";
inline constexpr const char* kPrismFields = "遷移には i j p の 3 つの値が必要ですが、%1 個あります";
inline constexpr const char* kNotStateNumber = "状態番号として読めません: %1";
inline constexpr const char* kStateOutOfRange = "状態 %1 はありません (状態は 0 から %2 まで)";
inline constexpr const char* kNoStates = "状態 %1 はありません (状態がありません)";
inline constexpr const char* kTransitionCount =
    "遷移の数が 1 行目と合いません: 1 行目は %1、実際は %2";
inline constexpr const char* kLabDeclaration = "ﾗﾍﾞﾙの宣言 (0=\"init\" の形) として読めません";
inline constexpr const char* kLabLine = "状態のﾗﾍﾞﾙ (0: 1 2 の形) として読めません";
inline constexpr const char* kUnknownLabel = "ﾗﾍﾞﾙ %1 は宣言されていません";

// DOT.
inline constexpr const char* kDotSyntax = "DOT の構文が正しくありません: %1";
inline constexpr const char* kDotUndirected = "有向ｸﾞﾗﾌ (digraph) ではありません";
inline constexpr const char* kDotNoProbability =
    "遷移 %1 → %2 に確率 (probability か label) がありません";
inline constexpr const char* kDotBadProbability = "遷移 %1 → %2 の確率が数値として読めません: %3";
inline constexpr const char* kDotBadPosition = "状態 %1 の位置 (pos) が読めません: %2";
inline constexpr const char* kDotBadBox = "ｸﾞﾗﾌの範囲 (bb) が読めません: %1";

// JSON.
inline constexpr const char* kJsonSyntax = "JSON の構文が正しくありません: %1";
inline constexpr const char* kJsonEmpty = "値がありません";
inline constexpr const char* kJsonTrailing = "値のあとに余計な文字があります";
inline constexpr const char* kJsonBadValue = "値として読めません";
inline constexpr const char* kJsonMissName = "ﾒﾝﾊﾞｰ名がありません";
inline constexpr const char* kJsonMissColon = "':' がありません";
inline constexpr const char* kJsonMissCommaOrBrace = "',' か '}' がありません";
inline constexpr const char* kJsonMissCommaOrBracket = "',' か ']' がありません";
inline constexpr const char* kJsonBadEscape = "ｴｽｹｰﾌﾟが正しくありません";
inline constexpr const char* kJsonUnclosedString = "文字列が閉じられていません";
inline constexpr const char* kJsonBadNumber = "数値が正しくありません";
inline constexpr const char* kJsonUnknownMember = "%1 というﾒﾝﾊﾞｰはありません";
inline constexpr const char* kJsonDuplicateMember = "ﾒﾝﾊﾞｰ %1 が重複しています";
inline constexpr const char* kJsonNeedsObject = "%1 にはｵﾌﾞｼﾞｪｸﾄが必要です";
inline constexpr const char* kJsonNeedsArray = "%1 には配列が必要です";
inline constexpr const char* kJsonNeedsString = "%1 には文字列が必要です";
inline constexpr const char* kJsonNeedsInteger = "%1 には %2 から %3 までの整数が必要です";
inline constexpr const char* kJsonNeedsNumber = "%1 には数値が必要です";
inline constexpr const char* kJsonNeedsFour = "window には 4 つの整数が必要です";
inline constexpr const char* kJsonMissing = "%1 がありません";
inline constexpr const char* kJsonFormatName = "format が \"wendrel-network\" ではありません";
inline constexpr const char* kJsonVersion = "version %1 には対応していません";
inline constexpr const char* kJsonHalfPosition = "x と y は両方書くか、両方省きます";
inline constexpr const char* kJsonNoNode = "ﾉｰﾄﾞ %1 はありません (ﾉｰﾄﾞは %2 個)";
inline constexpr const char* kJsonKind = "%1 は 0 (状態)、1 (初期状態)、2 (ｺﾒﾝﾄ) のどれかです";

// Observed sequences.
inline constexpr const char* kSequenceNoName =
    "状態の名前がありません (空の名前は \"\" と書きます)";
inline constexpr const char* kSequencePairFields =
    "系列と状態の 2 つの値が必要ですが、%1 個あります";
inline constexpr const char* kSequenceJumpsBack =
    "系列 %1 は %2 行で終わっています: 同じ系列の行は続けて時間順に並べてください";
inline constexpr const char* kSequenceOneState = "状態が %1 のひとつしかありません";
inline constexpr const char* kSequenceUnleft =
    "次の状態から出ていく遷移は観測されていないため、確率はその状態にとどまります: %1";
inline constexpr const char* kSequenceNoTransition =
    "どの系列も状態がひとつだけで、遷移がありません";

// Warnings.
inline constexpr const char* kImproperRows =
    "次の状態の遷移は確率になっていません (負の値か、合計が 1 を超えています): %1";
inline constexpr const char* kSharedNames =
    "次の名前は複数の状態にあり、このﾌｧｲﾙでは区別できません: %1";
inline constexpr const char* kMoreStates = "ほか %1 状態";
inline constexpr const char* kStateByNumber = "(状態 %1)";

// Export refused.
inline constexpr const char* kNulInName =
    "名前 %1 に NUL 文字があり、この形式では書けません。JSON で書き出してください。";
inline constexpr const char* kOddKind =
    "ﾉｰﾄﾞ %1 の種類 %2 は 0 (状態)、1 (初期状態)、2 (ｺﾒﾝﾄ) のどれでもないため書き出せません。";
inline constexpr const char* kMatrixTooLarge =
    "状態が %1 あり、行列の上限 %2 を超えます。辺のﾘｽﾄ (edges) で書き出してください。";

// Names of the formats in file dialogs.
inline constexpr const char* kEdgesDescription = "遷移のﾘｽﾄ CSV (*.csv)";
inline constexpr const char* kMatrixDescription = "遷移行列 CSV (*.csv)";
inline constexpr const char* kPrismDescription = "PRISM 明示形式 (*.tra)";
inline constexpr const char* kDotDescription = "Graphviz DOT (*.dot *.gv)";
inline constexpr const char* kJsonDescription = "JSON (*.json)";
inline constexpr const char* kSequencesDescription = "観測系列 (*.txt *.csv)";

}  // namespace formats_text
