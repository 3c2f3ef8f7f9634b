#pragma once

#include <QtGlobal>

// Texts of the dock windows beside the view. Half-width katakana stay
// half-width, as in the menus.
namespace panel_text {

// The analysis panel.
inline constexpr const char* kAnalysisTitle = QT_TRANSLATE_NOOP("Wendrel", "解析");
// Counts: states, classes, closed classes.
inline constexpr const char* kCounts =
    QT_TRANSLATE_NOOP("Wendrel", "状態数 %1  ｸﾗｽ数 %2  閉ｸﾗｽ数 %3");
inline constexpr const char* kIgnoredArcs = QT_TRANSLATE_NOOP("Wendrel", "  (無視した遷移 %1)");
inline constexpr const char* kNoStates = QT_TRANSLATE_NOOP("Wendrel", "状態がありません");
inline constexpr const char* kIrreducible = QT_TRANSLATE_NOOP("Wendrel", "既約");
inline constexpr const char* kAperiodic = QT_TRANSLATE_NOOP("Wendrel", "非周期的");
inline constexpr const char* kAbsorbing = QT_TRANSLATE_NOOP("Wendrel", "吸収的");
inline constexpr const char* kYes = QT_TRANSLATE_NOOP("Wendrel", "はい");
inline constexpr const char* kNo = QT_TRANSLATE_NOOP("Wendrel", "いいえ");
// A flag and its value: "既約: はい".
inline constexpr const char* kFlag = "%1: %2";
// The bound on the errors of what the table shows, when it is above rounding.
inline constexpr const char* kErrorBound =
    QT_TRANSLATE_NOOP("Wendrel", "誤差の上限 確率 %1  ｽﾃｯﾌﾟ数 %2 (相対)");
// States whose arcs add up to within 1e-9 of 1 and were scaled to 1.
inline constexpr const char* kNormalized =
    QT_TRANSLATE_NOOP("Wendrel", "  (合計を 1 にした状態 %1)");
inline constexpr const char* kAnalysing = QT_TRANSLATE_NOOP("Wendrel", "解析中");
// After Esc stopped the analysis: the table is of before the last change.
inline constexpr const char* kAnalysisStopped =
    QT_TRANSLATE_NOOP("Wendrel", "中止 - 変更前の解析結果です");
inline constexpr const char* kFailed =
    QT_TRANSLATE_NOOP("Wendrel", "ﾒﾓﾘが不足しているため解析できませんでした。");
// A chain whose absorption probabilities (transient states by closed
// classes) would not fit in memory.
inline constexpr const char* kTableTooLarge = QT_TRANSLATE_NOOP(
    "Wendrel",
    "吸収確率の表が大きすぎるため解析しません。(一時的な状態 %1 × 閉ｸﾗｽ %2、上限 %3)"
    " wendrel-cli analyze --max-absorption をお使いください。");
inline constexpr const char* kInvalid =
    QT_TRANSLATE_NOOP("Wendrel", "遷移確率が正しくない状態があるため解析できません。(%1 個)");
inline constexpr const char* kTooLargeToCopy = QT_TRANSLATE_NOOP(
    "Wendrel", "表が大きすぎるためｺﾋﾟｰできません。wendrel-cli analyze をお使いください。");

// The target of the hitting probabilities and passage times.
inline constexpr const char* kTargetLabel = QT_TRANSLATE_NOOP("Wendrel", "到達先:");
inline constexpr const char* kNoTarget = QT_TRANSLATE_NOOP("Wendrel", "(なし)");
inline constexpr const char* kTargetFromSelection = QT_TRANSLATE_NOOP("Wendrel", "選択中の状態");
inline constexpr const char* kTargetFromSelectionTip =
    QT_TRANSLATE_NOOP("Wendrel", "選択中の状態を到達先にする");
inline constexpr const char* kClearTarget = QT_TRANSLATE_NOOP("Wendrel", "解除");
// A state as named in the panel: its number and its name.
inline constexpr const char* kStateLabel = "%1: %2";

// Columns of the table of states.
inline constexpr const char* kColumnIndex = QT_TRANSLATE_NOOP("Wendrel", "番号");
inline constexpr const char* kColumnName = QT_TRANSLATE_NOOP("Wendrel", "名前");
inline constexpr const char* kColumnClass = QT_TRANSLATE_NOOP("Wendrel", "ｸﾗｽ");
inline constexpr const char* kColumnKind = QT_TRANSLATE_NOOP("Wendrel", "区分");
inline constexpr const char* kColumnPeriod = QT_TRANSLATE_NOOP("Wendrel", "周期");
inline constexpr const char* kColumnStationary = QT_TRANSLATE_NOOP("Wendrel", "定常分布");
inline constexpr const char* kColumnLimit = QT_TRANSLATE_NOOP("Wendrel", "長期平均");
inline constexpr const char* kColumnAbsorption = QT_TRANSLATE_NOOP("Wendrel", "吸収 ｸﾗｽ%1");
inline constexpr const char* kColumnSteps = QT_TRANSLATE_NOOP("Wendrel", "平均吸収時間");
inline constexpr const char* kColumnHitting = QT_TRANSLATE_NOOP("Wendrel", "到達確率");
inline constexpr const char* kColumnPassage = QT_TRANSLATE_NOOP("Wendrel", "平均到達時間");
inline constexpr const char* kColumnRecurrence = QT_TRANSLATE_NOOP("Wendrel", "平均再帰時間");
inline constexpr const char* kColumnVariance = QT_TRANSLATE_NOOP("Wendrel", "吸収時間の分散");
inline constexpr const char* kColumnReason = QT_TRANSLATE_NOOP("Wendrel", "理由");
// Their tool tips.
inline constexpr const char* kTipIndex =
    QT_TRANSLATE_NOOP("Wendrel", "ﾉｰﾄﾞ一覧での位置 (wendrel-cli と同じ番号)");
inline constexpr const char* kTipClass =
    QT_TRANSLATE_NOOP("Wendrel", "互いに行き来できる状態の組 (連結成分) の番号");
inline constexpr const char* kTipKind =
    QT_TRANSLATE_NOOP("Wendrel", "閉ｸﾗｽ: 外へ出る遷移がない  一時的: いずれ閉ｸﾗｽへ移る");
inline constexpr const char* kTipPeriod =
    QT_TRANSLATE_NOOP("Wendrel", "ｸﾗｽ内の閉路の長さの最大公約数 (閉路がなければ --)");
inline constexpr const char* kTipStationary = QT_TRANSLATE_NOOP("Wendrel", "閉ｸﾗｽ内での定常確率");
inline constexpr const char* kTipLimit =
    QT_TRANSLATE_NOOP("Wendrel", "初期状態から始めたときの長期的な平均確率");
inline constexpr const char* kTipAbsorption =
    QT_TRANSLATE_NOOP("Wendrel", "最終的に閉ｸﾗｽ %1 に入る確率");
inline constexpr const char* kTipSteps =
    QT_TRANSLATE_NOOP("Wendrel", "閉ｸﾗｽに入るまでの平均ｽﾃｯﾌﾟ数");
inline constexpr const char* kTipHitting =
    QT_TRANSLATE_NOOP("Wendrel", "到達先にいつか到達する確率");
inline constexpr const char* kTipPassage = QT_TRANSLATE_NOOP(
    "Wendrel", "到達先に初めて到達するまでの平均ｽﾃｯﾌﾟ数 (確率 1 で到達しなければ --)");
inline constexpr const char* kTipRecurrence = QT_TRANSLATE_NOOP(
    "Wendrel", "状態を出てから戻るまでの平均ｽﾃｯﾌﾟ数 (1 / 定常確率、一時的な状態では --)");
inline constexpr const char* kTipVariance =
    QT_TRANSLATE_NOOP("Wendrel", "閉ｸﾗｽに入るまでのｽﾃｯﾌﾟ数の分散");
// Values of the kind column.
inline constexpr const char* kClosed = QT_TRANSLATE_NOOP("Wendrel", "閉ｸﾗｽ");
inline constexpr const char* kTransient = QT_TRANSLATE_NOOP("Wendrel", "一時的");
// A value that does not exist (a transient state's stationary probability).
inline constexpr const char* kNone = "--";
// Values that exist but are not shown: too large for a double, or not
// computable to the accuracy promised.
inline constexpr const char* kOverflow = QT_TRANSLATE_NOOP("Wendrel", "桁あふれ");
inline constexpr const char* kInaccurate = QT_TRANSLATE_NOOP("Wendrel", "精度不足");
// Why a state keeps the chain from being analysed.
inline constexpr const char* kReasonNotFinite =
    QT_TRANSLATE_NOOP("Wendrel", "遷移確率が有限の数ではありません");
inline constexpr const char* kReasonNegative = QT_TRANSLATE_NOOP("Wendrel", "遷移確率が負です");
inline constexpr const char* kReasonOverOne =
    QT_TRANSLATE_NOOP("Wendrel", "遷移確率の合計が 1 を超えています");

// Context menus.
inline constexpr const char* kSetTarget = QT_TRANSLATE_NOOP("Wendrel", "到達先に設定(&T)");
inline constexpr const char* kClearTargetItem = QT_TRANSLATE_NOOP("Wendrel", "到達先を解除(&R)");
inline constexpr const char* kCopy = QT_TRANSLATE_NOOP("Wendrel", "ｺﾋﾟｰ(&C)");
inline constexpr const char* kCopyAll = QT_TRANSLATE_NOOP("Wendrel", "表全体をｺﾋﾟｰ(&A)");

}  // namespace panel_text
