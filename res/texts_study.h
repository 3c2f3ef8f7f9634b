#pragma once

// Texts of the parameter study dock. Half-width katakana stay half-width,
// as in the menus.
namespace study_text {

inline constexpr const char* kTitle = "ﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨ";
inline constexpr const char* kVariable = "変数%1:";
inline constexpr const char* kNoVariable = "(なし)";
inline constexpr const char* kFrom = "から";
inline constexpr const char* kTo = "まで";
inline constexpr const char* kPoints = "点数";
inline constexpr const char* kLogSpacing = "対数間隔";
inline constexpr const char* kTied = "連動する変数 (1 行に 1 つ、例: q = 1 - p):";
inline constexpr const char* kMeasure = "計算する量:";
inline constexpr const char* kStates = "状態 (名前をｶﾝﾏ区切り、空ならすべて):";
inline constexpr const char* kTarget = "到達先:";
inline constexpr const char* kClosedState = "閉ｸﾗｽの状態:";
inline constexpr const char* kFromSelection = "選択中の状態";
inline constexpr const char* kSteps = "繰返し回数:";
inline constexpr const char* kLogAxes = "対数軸";
inline constexpr const char* kCancel = "中止";
inline constexpr const char* kShownState = "表示する状態:";

// The measures, in the order of the list.
inline constexpr const char* kMeasureProbability = "確率 (繰返し後)";
inline constexpr const char* kMeasureTime = "平均到着時間 (繰返し後)";
inline constexpr const char* kMeasureStationary = "定常分布";
inline constexpr const char* kMeasureLimit = "長期平均";
inline constexpr const char* kMeasureAbsorption = "閉ｸﾗｽへの吸収確率";
inline constexpr const char* kMeasureSteps = "平均吸収時間";
inline constexpr const char* kMeasureHitting = "到達確率";
inline constexpr const char* kMeasurePassage = "平均到達時間";

inline constexpr const char* kComputing = "計算中";
inline constexpr const char* kStopped = "中止 - 変更前の結果です";
inline constexpr const char* kNoArcVariable = "遷移確率に変数を使っているｱｰｸがありません";
inline constexpr const char* kBadNumber = "数ではありません: %1";
inline constexpr const char* kBadTiedLine = "「変数 = 式」の形ではありません: %1";
inline constexpr const char* kInvalidPoints = "値のない点 %1 個 (例: %2)";
inline constexpr const char* kNoLogAxes = "値が正でないため対数軸にできません";
inline constexpr const char* kCannotSetValue = "変数の値は 0 から 1 の範囲でなければなりません";
// The tooltip of a point.
inline constexpr const char* kPointTip = "%1 = %2";
inline constexpr const char* kNoValue = "値なし";

}  // namespace study_text
