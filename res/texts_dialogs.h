/*
 * Holds the captions and messages of the dialogs as constants, grouped by window.
 * QT_TRANSLATE_NOOP only marks a text for extraction and leaves it unchanged, so the translation
 * has to be looked up at run time under the context "Wendrel". The Japanese text is itself the
 * lookup key: changing one character, even its width, detaches the existing translations.
 */
#pragma once

#include <QtGlobal>

// Texts of the dialogs, as the user sees them (UTF-8).
namespace texts {

// Not marked for translation, so it stays the same in each language, as do kOk and kAboutVersion.
inline constexpr const char* kAppTitle = "Wendrel";
inline constexpr const char* kOk = "OK";
// Same context and text as app_text::kCancel, so one translation entry serves both.
inline constexpr const char* kCancel = QT_TRANSLATE_NOOP("Wendrel", "ｷｬﾝｾﾙ");

// Messages of the field exchange.
inline constexpr const char* kNeedUnsigned =
    QT_TRANSLATE_NOOP("Wendrel", "正の整数を入力してください。");
inline constexpr const char* kNeedInteger =
    QT_TRANSLATE_NOOP("Wendrel", "整数を入力してください。");
// %1 is the lowest and %2 the highest accepted value, both included in the wording.
inline constexpr const char* kNeedIntegerRange =
    QT_TRANSLATE_NOOP("Wendrel", "%1 から %2 までの整数を入力してください。");
inline constexpr const char* kNeedNumber = QT_TRANSLATE_NOOP("Wendrel", "数字を入力してください。");
inline constexpr const char* kBadVariables =
    QT_TRANSLATE_NOOP("Wendrel", "変数の設定が正しくありません");

// Options window.
inline constexpr const char* kOptionsCaption = QT_TRANSLATE_NOOP("Wendrel", "ｵﾌﾟｼｮﾝ");
// "&" marks the Alt key letter. The letters of the options window are all different, so a new
// caption there needs a free one.
inline constexpr const char* kShowNodeInfo = QT_TRANSLATE_NOOP("Wendrel", "ノード情報の表示(&N)");
inline constexpr const char* kShowArcInfo = QT_TRANSLATE_NOOP("Wendrel", "アーク情報の表示(&A)");
inline constexpr const char* kIterations = QT_TRANSLATE_NOOP("Wendrel", "繰返し回数(&I)");
inline constexpr const char* kDefaultGroup = QT_TRANSLATE_NOOP("Wendrel", "デフォルト");
inline constexpr const char* kDefaultProb = QT_TRANSLATE_NOOP("Wendrel", "遷移確率(&P)");
inline constexpr const char* kDocSizeGroup = QT_TRANSLATE_NOOP("Wendrel", "ドキュメントサイズ");
inline constexpr const char* kHeight = QT_TRANSLATE_NOOP("Wendrel", "縦(&V)");
// H belongs to the width and V, above, to the height.
inline constexpr const char* kWidth = QT_TRANSLATE_NOOP("Wendrel", "横(&H)");
inline constexpr const char* kFitToWindow =
    QT_TRANSLATE_NOOP("Wendrel", "現在の画面にフィット(&F)");
inline constexpr const char* kVariables = QT_TRANSLATE_NOOP("Wendrel", "変数(&X)");
inline constexpr const char* kBackground = QT_TRANSLATE_NOOP("Wendrel", "背景(&B)");
inline constexpr const char* kBrowse = QT_TRANSLATE_NOOP("Wendrel", "参照...(&R)");
inline constexpr const char* kBitmapFilter = QT_TRANSLATE_NOOP("Wendrel", "Bitmap ﾌｧｲﾙ(*.bmp)");
// %1 takes the file patterns, separated by spaces; Qt's file dialogs read them from between the
// parentheses.
inline constexpr const char* kPictureFilter = QT_TRANSLATE_NOOP("Wendrel", "画像ﾌｧｲﾙ(%1)");

// Node and arc dialogs.
inline constexpr const char* kNodeCaption = QT_TRANSLATE_NOOP("Wendrel", "ﾉｰﾄﾞ");
inline constexpr const char* kNodeName = QT_TRANSLATE_NOOP("Wendrel", "名前(&N)");
inline constexpr const char* kNodeProb = QT_TRANSLATE_NOOP("Wendrel", "確率");
inline constexpr const char* kNodeTime = QT_TRANSLATE_NOOP("Wendrel", "時間");
inline constexpr const char* kNodeInitial = QT_TRANSLATE_NOOP("Wendrel", "初期位置(&I)");
inline constexpr const char* kArcCaption = QT_TRANSLATE_NOOP("Wendrel", "ｱｰｸ");
// The "(&P)" makes this a different source text from kNodeProb, so the two are translated
// separately.
inline constexpr const char* kArcProb = QT_TRANSLATE_NOOP("Wendrel", "確率(&P)");
inline constexpr const char* kArcColor = QT_TRANSLATE_NOOP("Wendrel", "色");

// Text input dialog.
inline constexpr const char* kInputCaption = QT_TRANSLATE_NOOP("Wendrel", "入力");

// About dialog.
inline constexpr const char* kAboutCaption = QT_TRANSLATE_NOOP("Wendrel", "Wendrel のﾊﾞｰｼﾞｮﾝ情報");
inline constexpr const char* kAboutVersion = "Version";
inline constexpr const char* kAboutLine =
    QT_TRANSLATE_NOOP("Wendrel", "離散時間マルコフ連鎖エディタ");

}  // namespace texts
