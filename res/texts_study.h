#pragma once

#include <QtGlobal>

// Texts of the parameter study dock. Half-width katakana stay half-width,
// as in the menus.
namespace study_text {

inline constexpr const char* kTitle = QT_TRANSLATE_NOOP("Wendrel", "ﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨ");
inline constexpr const char* kVariable = QT_TRANSLATE_NOOP("Wendrel", "変数%1:");
inline constexpr const char* kNoVariable = QT_TRANSLATE_NOOP("Wendrel", "(なし)");
inline constexpr const char* kFrom = QT_TRANSLATE_NOOP("Wendrel", "から");
inline constexpr const char* kTo = QT_TRANSLATE_NOOP("Wendrel", "まで");
inline constexpr const char* kPoints = QT_TRANSLATE_NOOP("Wendrel", "点数");
inline constexpr const char* kLogSpacing = QT_TRANSLATE_NOOP("Wendrel", "対数間隔");
inline constexpr const char* kTied = QT_TRANSLATE_NOOP("Wendrel", "連動する変数 (1 行に 1 つ、例: q = 1 - p):");
inline constexpr const char* kMeasure = QT_TRANSLATE_NOOP("Wendrel", "計算する量:");
inline constexpr const char* kStates = QT_TRANSLATE_NOOP("Wendrel", "状態 (名前をｶﾝﾏ区切り、空ならすべて):");
inline constexpr const char* kTarget = QT_TRANSLATE_NOOP("Wendrel", "到達先:");
inline constexpr const char* kClosedState = QT_TRANSLATE_NOOP("Wendrel", "閉ｸﾗｽの状態:");
inline constexpr const char* kFromSelection = QT_TRANSLATE_NOOP("Wendrel", "選択中の状態");
inline constexpr const char* kSteps = QT_TRANSLATE_NOOP("Wendrel", "繰返し回数:");
inline constexpr const char* kLogAxes = QT_TRANSLATE_NOOP("Wendrel", "対数軸");
inline constexpr const char* kCancel = QT_TRANSLATE_NOOP("Wendrel", "中止");
inline constexpr const char* kShownState = QT_TRANSLATE_NOOP("Wendrel", "表示する状態:");

// The measures, in the order of the list.
inline constexpr const char* kMeasureProbability = QT_TRANSLATE_NOOP("Wendrel", "確率 (繰返し後)");
inline constexpr const char* kMeasureTime = QT_TRANSLATE_NOOP("Wendrel", "平均到着時間 (繰返し後)");
inline constexpr const char* kMeasureStationary = QT_TRANSLATE_NOOP("Wendrel", "定常分布");
inline constexpr const char* kMeasureLimit = QT_TRANSLATE_NOOP("Wendrel", "長期平均");
inline constexpr const char* kMeasureAbsorption = QT_TRANSLATE_NOOP("Wendrel", "閉ｸﾗｽへの吸収確率");
inline constexpr const char* kMeasureSteps = QT_TRANSLATE_NOOP("Wendrel", "平均吸収時間");
inline constexpr const char* kMeasureHitting = QT_TRANSLATE_NOOP("Wendrel", "到達確率");
inline constexpr const char* kMeasurePassage = QT_TRANSLATE_NOOP("Wendrel", "平均到達時間");

inline constexpr const char* kComputing = QT_TRANSLATE_NOOP("Wendrel", "計算中");
inline constexpr const char* kStopped = QT_TRANSLATE_NOOP("Wendrel", "中止 - 変更前の結果です");
inline constexpr const char* kNoArcVariable = QT_TRANSLATE_NOOP("Wendrel", "遷移確率に変数を使っているｱｰｸがありません");
inline constexpr const char* kBadNumber = QT_TRANSLATE_NOOP("Wendrel", "数ではありません: %1");
inline constexpr const char* kBadTiedLine = QT_TRANSLATE_NOOP("Wendrel", "「変数 = 式」の形ではありません: %1");
inline constexpr const char* kInvalidPoints = QT_TRANSLATE_NOOP("Wendrel", "値のない点 %1 個 (例: %2)");
inline constexpr const char* kNoLogAxes = QT_TRANSLATE_NOOP("Wendrel", "値が正でないため対数軸にできません");
inline constexpr const char* kCannotSetValue = QT_TRANSLATE_NOOP("Wendrel", "変数の値は 0 から 1 の範囲でなければなりません");
// The tooltip of a point.
inline constexpr const char* kPointTip = "%1 = %2";
inline constexpr const char* kNoValue = QT_TRANSLATE_NOOP("Wendrel", "値なし");

}  // namespace study_text
