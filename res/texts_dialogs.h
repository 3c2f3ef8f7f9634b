#pragma once

// Texts of the dialogs, as the user sees them (UTF-8).
namespace texts {

inline constexpr const char* kAppTitle = "Wendrel";
inline constexpr const char* kOk = "OK";
inline constexpr const char* kCancel = "ｷｬﾝｾﾙ";

// Messages of the field exchange.
inline constexpr const char* kNeedUnsigned = "正の整数を入力してください。";
inline constexpr const char* kNeedInteger = "整数を入力してください。";
inline constexpr const char* kNeedIntegerRange = "%1 から %2 までの整数を入力してください。";
inline constexpr const char* kNeedNumber = "数字を入力してください。";
inline constexpr const char* kBadVariables = "変数の設定が正しくありません";

// Options window.
inline constexpr const char* kOptionsCaption = "ｵﾌﾟｼｮﾝ";
inline constexpr const char* kShowNodeInfo = "ノード情報の表示(&N)";
inline constexpr const char* kShowArcInfo = "アーク情報の表示(&A)";
inline constexpr const char* kIterations = "繰返し回数(&I)";
inline constexpr const char* kDefaultGroup = "デフォルト";
inline constexpr const char* kDefaultProb = "遷移確率(&P)";
inline constexpr const char* kDocSizeGroup = "ドキュメントサイズ";
inline constexpr const char* kHeight = "縦(&V)";
inline constexpr const char* kWidth = "横(&H)";
inline constexpr const char* kFitToWindow = "現在の画面にフィット(&F)";
inline constexpr const char* kVariables = "変数(&X)";
inline constexpr const char* kBackground = "背景(&B)";
inline constexpr const char* kBrowse = "参照...(&R)";
inline constexpr const char* kBitmapFilter = "Bitmap ﾌｧｲﾙ(*.bmp)";
inline constexpr const char* kPictureFilter = "画像ﾌｧｲﾙ(%1)";

// Node and arc dialogs.
inline constexpr const char* kNodeCaption = "ﾉｰﾄﾞ";
inline constexpr const char* kNodeName = "名前(&N)";
inline constexpr const char* kNodeProb = "確率";
inline constexpr const char* kNodeTime = "時間";
inline constexpr const char* kNodeInitial = "初期位置(&I)";
inline constexpr const char* kArcCaption = "ｱｰｸ";
inline constexpr const char* kArcProb = "確率(&P)";
inline constexpr const char* kArcColor = "色";

// Text input dialog.
inline constexpr const char* kInputCaption = "入力";

// About dialog.
inline constexpr const char* kAboutCaption = "Wendrel のﾊﾞｰｼﾞｮﾝ情報";
inline constexpr const char* kAboutVersion = "Version";
inline constexpr const char* kAboutLine = "離散時間マルコフ連鎖エディタ";

}  // namespace texts
