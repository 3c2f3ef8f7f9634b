#pragma once

#include <QtGlobal>

#include "command_ids.h"

// Texts of the application layer: the main window, its menus, bars and file
// commands. Half-width katakana stay half-width.
namespace app_text {

inline constexpr const char* kAppName = "Wendrel";
inline constexpr const char* kOrganization = "Halvex";
inline constexpr const char* kTitleFormat = "%1 - Wendrel";

inline constexpr const char* kMenuFile = QT_TRANSLATE_NOOP("Wendrel", "ﾌｧｲﾙ(&F)");
inline constexpr const char* kMenuEdit = QT_TRANSLATE_NOOP("Wendrel", "編集(&E)");
inline constexpr const char* kMenuView = QT_TRANSLATE_NOOP("Wendrel", "表示(&V)");
inline constexpr const char* kMenuZoom = QT_TRANSLATE_NOOP("Wendrel", "倍率(&R)");
inline constexpr const char* kMenuHelp = QT_TRANSLATE_NOOP("Wendrel", "ﾍﾙﾌﾟ(&H)");
inline constexpr const char* kRecentPlaceholder = QT_TRANSLATE_NOOP("Wendrel", "最近使ったﾌｧｲﾙ");
inline constexpr const char* kToolBarTitle = QT_TRANSLATE_NOOP("Wendrel", "ﾂｰﾙ ﾊﾞｰ");

inline constexpr const char* kReady = QT_TRANSLATE_NOOP("Wendrel", "ﾚﾃﾞｨ");
// Shown beside a progress bar while the probabilities are computed.
inline constexpr const char* kComputing = QT_TRANSLATE_NOOP("Wendrel", "計算中");
// Shown the same way while a file is read.
inline constexpr const char* kReading = QT_TRANSLATE_NOOP("Wendrel", "読み込み中");
// Shown after Esc stopped a computation, until the results are computed:
// the labels show the results of before the last change.
inline constexpr const char* kResultsStale =
    QT_TRANSLATE_NOOP("Wendrel", "中止 - ﾗﾍﾞﾙの確率は変更前のものです");
inline constexpr const char* kWaitingForResults =
    QT_TRANSLATE_NOOP("Wendrel", "確率を計算しています...");
inline constexpr const char* kCancel = QT_TRANSLATE_NOOP("Wendrel", "ｷｬﾝｾﾙ");
// The answers to the question whether to save the changes.
inline constexpr const char* kYes = QT_TRANSLATE_NOOP("Wendrel", "はい(&Y)");
inline constexpr const char* kNo = QT_TRANSLATE_NOOP("Wendrel", "いいえ(&N)");
inline constexpr const char* kIndicatorKana = QT_TRANSLATE_NOOP("Wendrel", "ｶﾅ");
inline constexpr const char* kIndicatorCaps = "CAP";
inline constexpr const char* kIndicatorNum = "NUM";
inline constexpr const char* kIndicatorScroll = "SCRL";

inline constexpr const char* kFileFilter = QT_TRANSLATE_NOOP("Wendrel", "Wendrel ﾌｧｲﾙ (*.net)");
inline constexpr const char* kAllFilesFilter = QT_TRANSLATE_NOOP("Wendrel", "すべてのﾌｧｲﾙ (*)");
inline constexpr const char* kDefaultSuffix = "net";
inline constexpr const char* kOpenCaption = QT_TRANSLATE_NOOP("Wendrel", "開く");
inline constexpr const char* kSaveAsCaption = QT_TRANSLATE_NOOP("Wendrel", "名前を付けて保存");
inline constexpr const char* kSavePrompt =
    QT_TRANSLATE_NOOP("Wendrel", "%1 への変更を保存しますか?");
// Chains in the formats of other tools.
inline constexpr const char* kImportCaption = QT_TRANSLATE_NOOP("Wendrel", "ｲﾝﾎﾟｰﾄ");
inline constexpr const char* kExportCaption = QT_TRANSLATE_NOOP("Wendrel", "ｴｸｽﾎﾟｰﾄ");
inline constexpr const char* kAllChainFormats =
    QT_TRANSLATE_NOOP("Wendrel", "すべての対応形式 (%1)");
// The file's name, then where and why it cannot be read.
inline constexpr const char* kImportFailed =
    QT_TRANSLATE_NOOP("Wendrel", "%1 をｲﾝﾎﾟｰﾄできません。\n%2");
// Paste: %1 is why the clipboard's contents cannot be pasted (for text,
// where and why it is no chain, as the import says it).
inline constexpr const char* kPasteFailed =
    QT_TRANSLATE_NOOP("Wendrel", "貼り付けできません。\n%1");
inline constexpr const char* kPasteDamaged =
    QT_TRANSLATE_NOOP("Wendrel", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容が壊れているため貼り付けできません。");
// At start, for a copy of a document that a program ending without a save
// left behind: %1 is the document's path (or its title when it has none),
// %2 when the copy was made.
inline constexpr const char* kRecoveryOffer = QT_TRANSLATE_NOOP(
    "Wendrel", "前回、保存されずに終了した文書があります。復元しますか?\n\n%1\n%2 時点");
// %1 is where the copy that cannot be read was put aside, %2 why it cannot
// be read.
inline constexpr const char* kRecoveryUnreadable = QT_TRANSLATE_NOOP(
    "Wendrel", "復元用のｺﾋﾟｰを読み込めません。ｺﾋﾟｰは %1 に残してあります。\n%2");
inline constexpr const char* kRecoveryBadRecord =
    QT_TRANSLATE_NOOP("Wendrel", "ｺﾋﾟｰに付随する記録が壊れています。");
inline constexpr const char* kPrintFailed =
    QT_TRANSLATE_NOOP("Wendrel", "印刷を開始できませんでした。");
inline constexpr const char* kNoPrinter =
    QT_TRANSLATE_NOOP("Wendrel", "使用できるﾌﾟﾘﾝﾀがありません。");
inline constexpr const char* kNoSuchPrinter =
    QT_TRANSLATE_NOOP("Wendrel", "ﾌﾟﾘﾝﾀ \"%1\" が見つかりません。");
inline constexpr const char* kNoFileToPrint =
    QT_TRANSLATE_NOOP("Wendrel", "印刷するﾌｧｲﾙを指定してください。");
inline constexpr const char* kPdfNeedsPrint =
    QT_TRANSLATE_NOOP("Wendrel", "-pdf には出力するPDFﾌｧｲﾙ名を付け、-p と共に指定してください。");
inline constexpr const char* kUnregisterDone = QT_TRANSLATE_NOOP(
    "Wendrel", "Wendrel はｼｽﾃﾑに登録情報を書き込まないため、削除するものはありません。");

// Prompt and tool tip of each command, separated by "\n".
struct CommandString {
  int id;
  const char* text;
};
inline constexpr CommandString kCommandStrings[] = {
    {ID_FILE_NEW, QT_TRANSLATE_NOOP("Wendrel", "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ")},
    {ID_FILE_OPEN, QT_TRANSLATE_NOOP("Wendrel", "既存のﾌｧｲﾙを開く\n開く")},
    {ID_FILE_SAVE, QT_TRANSLATE_NOOP("Wendrel", "作業中のﾌｧｲﾙを上書きして保存\n保存")},
    {ID_FILE_SAVE_AS,
     QT_TRANSLATE_NOOP("Wendrel", "作業中のﾌｧｲﾙを新しい名前で保存\n名前をつけて保存")},
    {ID_FILE_IMPORT,
     QT_TRANSLATE_NOOP("Wendrel", "他の形式のﾌｧｲﾙから遷移を読み込み、新しく作成\nｲﾝﾎﾟｰﾄ")},
    {ID_FILE_EXPORT, QT_TRANSLATE_NOOP("Wendrel", "遷移を他の形式のﾌｧｲﾙに書き出す\nｴｸｽﾎﾟｰﾄ")},
    {ID_FILE_PRINT, QT_TRANSLATE_NOOP("Wendrel", "作業中のﾌｧｲﾙを印刷\n印刷")},
    {ID_FILE_PRINT_PREVIEW, QT_TRANSLATE_NOOP("Wendrel", "印刷ｲﾒｰｼﾞを表示\n印刷ﾌﾟﾚﾋﾞｭｰ")},
    {ID_FILE_PRINT_SETUP, QT_TRANSLATE_NOOP("Wendrel", "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更\n印刷設定")},
    {ID_FILE_MRU_FIRST, QT_TRANSLATE_NOOP("Wendrel", "指定のﾌｧｲﾙを開く")},
    {ID_FILE_MRU_FIRST + 1, QT_TRANSLATE_NOOP("Wendrel", "指定のﾌｧｲﾙを開く")},
    {ID_FILE_MRU_FIRST + 2, QT_TRANSLATE_NOOP("Wendrel", "指定のﾌｧｲﾙを開く")},
    {ID_FILE_MRU_FIRST + 3, QT_TRANSLATE_NOOP("Wendrel", "指定のﾌｧｲﾙを開く")},
    {ID_APP_EXIT, QT_TRANSLATE_NOOP("Wendrel", "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了")},
    {ID_EDIT_UNDO, QT_TRANSLATE_NOOP("Wendrel", "直前に行った動作を元に戻す\n元に戻す")},
    {ID_EDIT_REDO, QT_TRANSLATE_NOOP("Wendrel", "直前に行った動作を繰り返す\n繰り返す")},
    {ID_EDIT_CUT, QT_TRANSLATE_NOOP("Wendrel", "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\n切り取り")},
    {ID_EDIT_COPY, QT_TRANSLATE_NOOP("Wendrel", "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟｰ")},
    {ID_EDIT_PASTE, QT_TRANSLATE_NOOP("Wendrel", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け\n貼り付け")},
    {ID_EDIT_SELECT_ALL, QT_TRANSLATE_NOOP("Wendrel", "ﾌｧｲﾙ内のすべてを選択\nすべて選択")},
    {ID_MODE_SELECT, QT_TRANSLATE_NOOP("Wendrel", "選択ﾓｰﾄﾞ\n選択ﾓｰﾄﾞ")},
    {ID_MODE_NODE, QT_TRANSLATE_NOOP("Wendrel", "ﾉｰﾄﾞ作成\nﾉｰﾄﾞ作成")},
    {ID_MODE_ARC, QT_TRANSLATE_NOOP("Wendrel", "ｱｰｸ作成\nｱｰｸ作成")},
    {ID_MODE_COMMENT, QT_TRANSLATE_NOOP("Wendrel", "コメント作成\nコメント作成")},
    {ID_NEXT_MODE, QT_TRANSLATE_NOOP("Wendrel", "次\n次")},
    {ID_OPTIONS, QT_TRANSLATE_NOOP("Wendrel", "ｵﾌﾟｼｮﾝ\nｵﾌﾟｼｮﾝ")},
    {ID_ZOOM_IN, "+25%\n+25%"},
    {ID_ZOOM_OUT, "-20%\n-20%"},
    {ID_ZOOM_FREE, QT_TRANSLATE_NOOP("Wendrel", "任意...\n任意...")},
    {ID_VIEW_TOOLBAR, QT_TRANSLATE_NOOP("Wendrel", "ﾂｰﾙ ﾊﾞｰの 表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え")},
    {ID_VIEW_STATUS_BAR,
     QT_TRANSLATE_NOOP("Wendrel", "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え")},
    {ID_VIEW_ANALYSIS,
     QT_TRANSLATE_NOOP("Wendrel", "解析ﾊﾟﾈﾙの 表示/非表示\n解析ﾊﾟﾈﾙの表示切り替え")},
    {ID_VIEW_PLOT,
     QT_TRANSLATE_NOOP("Wendrel", "確率の推移の 表示/非表示\n確率の推移の表示切り替え")},
    {ID_VIEW_STUDY, QT_TRANSLATE_NOOP("Wendrel", "ﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨの 表示/非表示\nﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨの表示切り替え")},
    {ID_APP_ABOUT,
     QT_TRANSLATE_NOOP("Wendrel", "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報")},
    {ID_HELP_FILE, QT_TRANSLATE_NOOP("Wendrel", "ヘルプ\nヘルプ")},
};

// The main menu, as the resource script lays it out. Each menu starts with a
// kMenuPopup entry; kMenuSubPopup ... kMenuEnd nests a submenu.
enum MenuEntryKind {
  kMenuPopup,
  kMenuItem,
  kMenuSeparator,
  kMenuSubPopup,
  kMenuEnd,
  kMenuRecentFiles
};
struct MenuEntry {
  MenuEntryKind kind;
  int id;
  const char* text;
};
inline constexpr MenuEntry kMainMenu[] = {
    {kMenuPopup, 0, kMenuFile},
    {kMenuItem, ID_FILE_NEW, QT_TRANSLATE_NOOP("Wendrel", "新規作成(&N)\tCtrl+N")},
    {kMenuItem, ID_FILE_OPEN, QT_TRANSLATE_NOOP("Wendrel", "開く(&O)...\tCtrl+O")},
    {kMenuItem, ID_FILE_SAVE, QT_TRANSLATE_NOOP("Wendrel", "上書き保存(&S)\tCtrl+S")},
    {kMenuItem, ID_FILE_SAVE_AS, QT_TRANSLATE_NOOP("Wendrel", "名前を付けて保存(&A)...")},
    {kMenuItem, ID_FILE_IMPORT, QT_TRANSLATE_NOOP("Wendrel", "ｲﾝﾎﾟｰﾄ...")},
    {kMenuItem, ID_FILE_EXPORT, QT_TRANSLATE_NOOP("Wendrel", "ｴｸｽﾎﾟｰﾄ...")},
    {kMenuSeparator, 0, ""},
    {kMenuItem, ID_FILE_PRINT, QT_TRANSLATE_NOOP("Wendrel", "印刷(&P)...\tCtrl+P")},
    {kMenuItem, ID_FILE_PRINT_PREVIEW, QT_TRANSLATE_NOOP("Wendrel", "印刷ﾌﾟﾚﾋﾞｭｰ(&V)")},
    {kMenuItem, ID_FILE_PRINT_SETUP, QT_TRANSLATE_NOOP("Wendrel", "ﾌﾟﾘﾝﾀの設定(&R)...")},
    {kMenuSeparator, 0, ""},
    {kMenuRecentFiles, ID_FILE_MRU_FIRST, kRecentPlaceholder},
    {kMenuSeparator, 0, ""},
    {kMenuItem, ID_APP_EXIT, QT_TRANSLATE_NOOP("Wendrel", "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)")},
    {kMenuPopup, 0, kMenuEdit},
    {kMenuItem, ID_EDIT_UNDO, QT_TRANSLATE_NOOP("Wendrel", "元に戻す(&U)\tCtrl+Z")},
    {kMenuItem, ID_EDIT_REDO, QT_TRANSLATE_NOOP("Wendrel", "やり直す(&R)\tCtrl+Y")},
    {kMenuSeparator, 0, ""},
    {kMenuItem, ID_EDIT_CUT, QT_TRANSLATE_NOOP("Wendrel", "切り取り(&T)\tCtrl+X")},
    {kMenuItem, ID_EDIT_COPY, QT_TRANSLATE_NOOP("Wendrel", "ｺﾋﾟｰ(&C)\tCtrl+C")},
    {kMenuItem, ID_EDIT_PASTE, QT_TRANSLATE_NOOP("Wendrel", "貼り付け(&P)\tCtrl+V")},
    {kMenuItem, ID_EDIT_SELECT_ALL, QT_TRANSLATE_NOOP("Wendrel", "すべて選択(&L)\tCtrl+A")},
    {kMenuSeparator, 0, ""},
    {kMenuItem, ID_MODE_SELECT, QT_TRANSLATE_NOOP("Wendrel", "選択ﾓｰﾄﾞ(&S)")},
    {kMenuItem, ID_MODE_NODE, QT_TRANSLATE_NOOP("Wendrel", "ﾉｰﾄﾞ作成(&N)")},
    {kMenuItem, ID_MODE_ARC, QT_TRANSLATE_NOOP("Wendrel", "ｱｰｸ作成(&R)")},
    {kMenuItem, ID_MODE_COMMENT, QT_TRANSLATE_NOOP("Wendrel", "コメント作成...(&O)")},
    {kMenuPopup, 0, kMenuView},
    {kMenuItem, ID_OPTIONS, QT_TRANSLATE_NOOP("Wendrel", "ｵﾌﾟｼｮﾝ...(&O)")},
    {kMenuSubPopup, 0, kMenuZoom},
    {kMenuItem, ID_ZOOM_IN, "&1. +25%"},
    {kMenuItem, ID_ZOOM_OUT, "&2. -20%"},
    {kMenuItem, ID_ZOOM_FREE, QT_TRANSLATE_NOOP("Wendrel", "&3. 任意...")},
    {kMenuEnd, 0, ""},
    {kMenuSeparator, 0, ""},
    {kMenuItem, ID_VIEW_TOOLBAR, QT_TRANSLATE_NOOP("Wendrel", "ﾂｰﾙ ﾊﾞｰ(&T)")},
    {kMenuItem, ID_VIEW_STATUS_BAR, QT_TRANSLATE_NOOP("Wendrel", "ｽﾃｰﾀｽ ﾊﾞｰ(&S)")},
    {kMenuItem, ID_VIEW_ANALYSIS, QT_TRANSLATE_NOOP("Wendrel", "解析ﾊﾟﾈﾙ(&A)")},
    {kMenuItem, ID_VIEW_PLOT, QT_TRANSLATE_NOOP("Wendrel", "確率の推移(&P)")},
    {kMenuItem, ID_VIEW_STUDY, QT_TRANSLATE_NOOP("Wendrel", "ﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨ(&Y)")},
    {kMenuPopup, 0, kMenuHelp},
    {kMenuItem, ID_APP_ABOUT, QT_TRANSLATE_NOOP("Wendrel", "Wendrel のﾊﾞｰｼﾞｮﾝ情報(&A)...")},
};

}  // namespace app_text
