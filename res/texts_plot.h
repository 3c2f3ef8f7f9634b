#pragma once

#include <QtGlobal>

// Texts of the plot of the probabilities over the steps. Half-width
// katakana stay half-width, as in the menus.
namespace plot_text {

inline constexpr const char* kTitle = QT_TRANSLATE_NOOP("Wendrel", "確率の推移");
inline constexpr const char* kAxisSteps = QT_TRANSLATE_NOOP("Wendrel", "繰返し回数");
inline constexpr const char* kAxisProbability = QT_TRANSLATE_NOOP("Wendrel", "確率");
// A state without a name, by its number: its place in the node list from 0,
// comments counted, as the analysis panel and wendrel-cli number it.
inline constexpr const char* kUnnamedState = QT_TRANSLATE_NOOP("Wendrel", "(状態 %1)");
inline constexpr const char* kComputing = QT_TRANSLATE_NOOP("Wendrel", "計算中");
// After Esc stopped the run: the curves are of before the last change.
inline constexpr const char* kStopped = QT_TRANSLATE_NOOP("Wendrel", "中止 - 変更前のｸﾞﾗﾌです");
inline constexpr const char* kNoStates = QT_TRANSLATE_NOOP("Wendrel", "状態がありません");
// More states were selected than the plot holds.
inline constexpr const char* kFirstOfSelected =
    QT_TRANSLATE_NOOP("Wendrel", "選択された %1 状態のうち、最初の %2 状態を表示しています");
// The legend's last place when not every curve has one.
inline constexpr const char* kMoreCurves = QT_TRANSLATE_NOOP("Wendrel", "ほか %1 本");
inline constexpr const char* kOutOfMemory =
    QT_TRANSLATE_NOOP("Wendrel", "ﾒﾓﾘが不足しているため表示できません。");

// The context menu and its file dialogs.
inline constexpr const char* kSavePng = QT_TRANSLATE_NOOP("Wendrel", "PNG 画像として保存(&P)...");
inline constexpr const char* kSaveSvg = QT_TRANSLATE_NOOP("Wendrel", "SVG 画像として保存(&S)...");
inline constexpr const char* kSaveCsv = QT_TRANSLATE_NOOP("Wendrel", "CSV として保存(&C)...");
inline constexpr const char* kSaveCaption = QT_TRANSLATE_NOOP("Wendrel", "名前を付けて保存");
inline constexpr const char* kPngFilter = QT_TRANSLATE_NOOP("Wendrel", "PNG 画像 (*.png)");
inline constexpr const char* kSvgFilter = QT_TRANSLATE_NOOP("Wendrel", "SVG 画像 (*.svg)");
inline constexpr const char* kCsvFilter = "CSV (*.csv)";
// The size of a PNG picture, asked before it is saved.
inline constexpr const char* kImageSizeCaption = QT_TRANSLATE_NOOP("Wendrel", "画像の大きさ");
inline constexpr const char* kImageWidth = QT_TRANSLATE_NOOP("Wendrel", "横(&H)");
inline constexpr const char* kImageHeight = QT_TRANSLATE_NOOP("Wendrel", "縦(&V)");
inline constexpr const char* kPixels = QT_TRANSLATE_NOOP("Wendrel", " ﾋﾟｸｾﾙ");

}  // namespace plot_text
