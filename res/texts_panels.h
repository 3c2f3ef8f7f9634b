#pragma once

// Texts of the dock windows beside the view. Half-width katakana stay
// half-width, as in the menus.
namespace panel_text {

// The analysis panel.
inline constexpr const char* kAnalysisTitle = "解析";
// Counts: states, classes, closed classes.
inline constexpr const char* kCounts = "状態数 %1  ｸﾗｽ数 %2  閉ｸﾗｽ数 %3";
inline constexpr const char* kIgnoredArcs = "  (無視した遷移 %1)";
inline constexpr const char* kNoStates = "状態がありません";
inline constexpr const char* kIrreducible = "既約";
inline constexpr const char* kAperiodic = "非周期的";
inline constexpr const char* kAbsorbing = "吸収的";
inline constexpr const char* kYes = "はい";
inline constexpr const char* kNo = "いいえ";
// A flag and its value: "既約: はい".
inline constexpr const char* kFlag = "%1: %2";
// The bound on the errors of what the table shows, when it is above rounding.
inline constexpr const char* kErrorBound = "誤差の上限 確率 %1  ｽﾃｯﾌﾟ数 %2 (相対)";
// States whose arcs add up to within 1e-9 of 1 and were scaled to 1.
inline constexpr const char* kNormalized = "  (合計を 1 にした状態 %1)";
inline constexpr const char* kAnalysing = "解析中";
// After Esc stopped the analysis: the table is of before the last change.
inline constexpr const char* kAnalysisStopped = "中止 - 変更前の解析結果です";
inline constexpr const char* kFailed = "ﾒﾓﾘが不足しているため解析できませんでした。";
// A chain whose absorption probabilities (transient states by closed
// classes) would not fit in memory.
inline constexpr const char* kTableTooLarge =
    "吸収確率の表が大きすぎるため解析しません。(一時的な状態 %1 × 閉ｸﾗｽ %2、上限 %3)"
    " wendrel-cli analyze --max-absorption をお使いください。";
inline constexpr const char* kInvalid = "遷移確率が正しくない状態があるため解析できません。(%1 個)";
inline constexpr const char* kTooLargeToCopy =
    "表が大きすぎるためｺﾋﾟｰできません。wendrel-cli analyze をお使いください。";

// The target of the hitting probabilities and passage times.
inline constexpr const char* kTargetLabel = "到達先:";
inline constexpr const char* kNoTarget = "(なし)";
inline constexpr const char* kTargetFromSelection = "選択中の状態";
inline constexpr const char* kTargetFromSelectionTip = "選択中の状態を到達先にする";
inline constexpr const char* kClearTarget = "解除";
// A state as named in the panel: its number and its name.
inline constexpr const char* kStateLabel = "%1: %2";

// Columns of the table of states.
inline constexpr const char* kColumnIndex = "番号";
inline constexpr const char* kColumnName = "名前";
inline constexpr const char* kColumnClass = "ｸﾗｽ";
inline constexpr const char* kColumnKind = "区分";
inline constexpr const char* kColumnPeriod = "周期";
inline constexpr const char* kColumnStationary = "定常分布";
inline constexpr const char* kColumnLimit = "長期平均";
inline constexpr const char* kColumnAbsorption = "吸収 ｸﾗｽ%1";
inline constexpr const char* kColumnSteps = "平均吸収時間";
inline constexpr const char* kColumnHitting = "到達確率";
inline constexpr const char* kColumnPassage = "平均到達時間";
inline constexpr const char* kColumnRecurrence = "平均再帰時間";
inline constexpr const char* kColumnVariance = "吸収時間の分散";
inline constexpr const char* kColumnReason = "理由";
// Their tool tips.
inline constexpr const char* kTipIndex = "ﾉｰﾄﾞ一覧での位置 (wendrel-cli と同じ番号)";
inline constexpr const char* kTipClass = "互いに行き来できる状態の組 (連結成分) の番号";
inline constexpr const char* kTipKind = "閉ｸﾗｽ: 外へ出る遷移がない  一時的: いずれ閉ｸﾗｽへ移る";
inline constexpr const char* kTipPeriod = "ｸﾗｽ内の閉路の長さの最大公約数 (閉路がなければ --)";
inline constexpr const char* kTipStationary = "閉ｸﾗｽ内での定常確率";
inline constexpr const char* kTipLimit = "初期状態から始めたときの長期的な平均確率";
inline constexpr const char* kTipAbsorption = "最終的に閉ｸﾗｽ %1 に入る確率";
inline constexpr const char* kTipSteps = "閉ｸﾗｽに入るまでの平均ｽﾃｯﾌﾟ数";
inline constexpr const char* kTipHitting = "到達先にいつか到達する確率";
inline constexpr const char* kTipPassage =
    "到達先に初めて到達するまでの平均ｽﾃｯﾌﾟ数 (確率 1 で到達しなければ --)";
inline constexpr const char* kTipRecurrence =
    "状態を出てから戻るまでの平均ｽﾃｯﾌﾟ数 (1 / 定常確率、一時的な状態では --)";
inline constexpr const char* kTipVariance = "閉ｸﾗｽに入るまでのｽﾃｯﾌﾟ数の分散";
// Values of the kind column.
inline constexpr const char* kClosed = "閉ｸﾗｽ";
inline constexpr const char* kTransient = "一時的";
// A value that does not exist (a transient state's stationary probability).
inline constexpr const char* kNone = "--";
// Values that exist but are not shown: too large for a double, or not
// computable to the accuracy promised.
inline constexpr const char* kOverflow = "桁あふれ";
inline constexpr const char* kInaccurate = "精度不足";
// Why a state keeps the chain from being analysed.
inline constexpr const char* kReasonNotFinite = "遷移確率が有限の数ではありません";
inline constexpr const char* kReasonNegative = "遷移確率が負です";
inline constexpr const char* kReasonOverOne = "遷移確率の合計が 1 を超えています";

// Context menus.
inline constexpr const char* kSetTarget = "到達先に設定(&T)";
inline constexpr const char* kClearTargetItem = "到達先を解除(&R)";
inline constexpr const char* kCopy = "ｺﾋﾟｰ(&C)";
inline constexpr const char* kCopyAll = "表全体をｺﾋﾟｰ(&A)";

}  // namespace panel_text
