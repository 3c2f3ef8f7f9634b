#pragma once

#include "command_ids.h"

// Texts of the application layer: the main window, its menus, bars and file
// commands. Half-width katakana stay half-width.
namespace app_text {

inline constexpr const char* kAppName = "Wendrel";
inline constexpr const char* kOrganization = "Halvex";
inline constexpr const char* kTitleFormat = "%1 - Wendrel";

inline constexpr const char* kMenuFile = "ﾌｧｲﾙ(&F)";
inline constexpr const char* kMenuEdit = "編集(&E)";
inline constexpr const char* kMenuView = "表示(&V)";
inline constexpr const char* kMenuZoom = "倍率(&R)";
inline constexpr const char* kMenuHelp = "ﾍﾙﾌﾟ(&H)";
inline constexpr const char* kRecentPlaceholder = "最近使ったﾌｧｲﾙ";
inline constexpr const char* kToolBarTitle = "ﾂｰﾙ ﾊﾞｰ";

inline constexpr const char* kReady = "ﾚﾃﾞｨ";
// Shown beside a progress bar while the probabilities are computed.
inline constexpr const char* kComputing = "計算中";
// Shown the same way while a file is read.
inline constexpr const char* kReading = "読み込み中";
// Shown after Esc stopped a computation, until the results are computed:
// the labels show the results of before the last change.
inline constexpr const char* kResultsStale = "中止 - ﾗﾍﾞﾙの確率は変更前のものです";
inline constexpr const char* kWaitingForResults = "確率を計算しています...";
inline constexpr const char* kCancel = "ｷｬﾝｾﾙ";
inline constexpr const char* kIndicatorKana = "ｶﾅ";
inline constexpr const char* kIndicatorCaps = "CAP";
inline constexpr const char* kIndicatorNum = "NUM";
inline constexpr const char* kIndicatorScroll = "SCRL";

inline constexpr const char* kFileFilter = "Wendrel ﾌｧｲﾙ (*.net)";
inline constexpr const char* kAllFilesFilter = "すべてのﾌｧｲﾙ (*)";
inline constexpr const char* kDefaultSuffix = "net";
inline constexpr const char* kOpenCaption = "開く";
inline constexpr const char* kSaveAsCaption = "名前を付けて保存";
inline constexpr const char* kSavePrompt = "%1 への変更を保存しますか?";
// Chains in the formats of other tools.
inline constexpr const char* kImportCaption = "ｲﾝﾎﾟｰﾄ";
inline constexpr const char* kExportCaption = "ｴｸｽﾎﾟｰﾄ";
inline constexpr const char* kAllChainFormats = "すべての対応形式 (%1)";
// The file's name, then where and why it cannot be read.
inline constexpr const char* kImportFailed = "%1 をｲﾝﾎﾟｰﾄできません。\n%2";
// Paste: %1 is why the clipboard's contents cannot be pasted (for text,
// where and why it is no chain, as the import says it).
inline constexpr const char* kPasteFailed = "貼り付けできません。\n%1";
inline constexpr const char* kPasteDamaged =
    "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容が壊れているため貼り付けできません。";
inline constexpr const char* kPrintFailed = "印刷を開始できませんでした。";
inline constexpr const char* kNoPrinter = "使用できるﾌﾟﾘﾝﾀがありません。";
inline constexpr const char* kNoSuchPrinter = "ﾌﾟﾘﾝﾀ \"%1\" が見つかりません。";
inline constexpr const char* kNoFileToPrint = "印刷するﾌｧｲﾙを指定してください。";
inline constexpr const char* kPdfNeedsPrint =
    "-pdf には出力するPDFﾌｧｲﾙ名を付け、-p と共に指定してください。";
inline constexpr const char* kUnregisterDone =
    "Wendrel はｼｽﾃﾑに登録情報を書き込まないため、削除するものはありません。";

// Prompt and tool tip of each command, separated by "\n".
struct CommandString {
  int id;
  const char* text;
};
inline constexpr CommandString kCommandStrings[] = {
    {ID_FILE_NEW, "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ"},
    {ID_FILE_OPEN, "既存のﾌｧｲﾙを開く\n開く"},
    {ID_FILE_SAVE, "作業中のﾌｧｲﾙを上書きして保存\n保存"},
    {ID_FILE_SAVE_AS, "作業中のﾌｧｲﾙを新しい名前で保存\n名前をつけて保存"},
    {ID_FILE_IMPORT, "他の形式のﾌｧｲﾙから遷移を読み込み、新しく作成\nｲﾝﾎﾟｰﾄ"},
    {ID_FILE_EXPORT, "遷移を他の形式のﾌｧｲﾙに書き出す\nｴｸｽﾎﾟｰﾄ"},
    {ID_FILE_PRINT, "作業中のﾌｧｲﾙを印刷\n印刷"},
    {ID_FILE_PRINT_PREVIEW, "印刷ｲﾒｰｼﾞを表示\n印刷ﾌﾟﾚﾋﾞｭｰ"},
    {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更\n印刷設定"},
    {ID_FILE_MRU_FIRST, "指定のﾌｧｲﾙを開く"},
    {ID_FILE_MRU_FIRST + 1, "指定のﾌｧｲﾙを開く"},
    {ID_FILE_MRU_FIRST + 2, "指定のﾌｧｲﾙを開く"},
    {ID_FILE_MRU_FIRST + 3, "指定のﾌｧｲﾙを開く"},
    {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"},
    {ID_EDIT_UNDO, "直前に行った動作を元に戻す\n元に戻す"},
    {ID_EDIT_REDO, "直前に行った動作を繰り返す\n繰り返す"},
    {ID_EDIT_CUT, "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\n切り取り"},
    {ID_EDIT_COPY, "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟｰ"},
    {ID_EDIT_PASTE, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け\n貼り付け"},
    {ID_EDIT_SELECT_ALL, "ﾌｧｲﾙ内のすべてを選択\nすべて選択"},
    {ID_MODE_SELECT, "選択ﾓｰﾄﾞ\n選択ﾓｰﾄﾞ"},
    {ID_MODE_NODE, "ﾉｰﾄﾞ作成\nﾉｰﾄﾞ作成"},
    {ID_MODE_ARC, "ｱｰｸ作成\nｱｰｸ作成"},
    {ID_MODE_COMMENT, "コメント作成\nコメント作成"},
    {ID_NEXT_MODE, "次\n次"},
    {ID_OPTIONS, "ｵﾌﾟｼｮﾝ\nｵﾌﾟｼｮﾝ"},
    {ID_ZOOM_IN, "+25%\n+25%"},
    {ID_ZOOM_OUT, "-20%\n-20%"},
    {ID_ZOOM_FREE, "任意...\n任意..."},
    {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰの 表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え"},
    {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え"},
    {ID_VIEW_ANALYSIS, "解析ﾊﾟﾈﾙの 表示/非表示\n解析ﾊﾟﾈﾙの表示切り替え"},
    {ID_VIEW_PLOT, "確率の推移の 表示/非表示\n確率の推移の表示切り替え"},
    {ID_VIEW_STUDY, "ﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨの 表示/非表示\nﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨの表示切り替え"},
    {ID_APP_ABOUT, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
    {ID_HELP_FILE, "ヘルプ\nヘルプ"},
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
    {kMenuItem, ID_FILE_NEW, "新規作成(&N)\tCtrl+N"},
    {kMenuItem, ID_FILE_OPEN, "開く(&O)...\tCtrl+O"},
    {kMenuItem, ID_FILE_SAVE, "上書き保存(&S)\tCtrl+S"},
    {kMenuItem, ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."},
    {kMenuItem, ID_FILE_IMPORT, "ｲﾝﾎﾟｰﾄ..."},
    {kMenuItem, ID_FILE_EXPORT, "ｴｸｽﾎﾟｰﾄ..."},
    {kMenuSeparator, 0, ""},
    {kMenuItem, ID_FILE_PRINT, "印刷(&P)...\tCtrl+P"},
    {kMenuItem, ID_FILE_PRINT_PREVIEW, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)"},
    {kMenuItem, ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀの設定(&R)..."},
    {kMenuSeparator, 0, ""},
    {kMenuRecentFiles, ID_FILE_MRU_FIRST, kRecentPlaceholder},
    {kMenuSeparator, 0, ""},
    {kMenuItem, ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"},
    {kMenuPopup, 0, kMenuEdit},
    {kMenuItem, ID_EDIT_UNDO, "元に戻す(&U)\tCtrl+Z"},
    {kMenuItem, ID_EDIT_REDO, "やり直す(&R)\tCtrl+Y"},
    {kMenuSeparator, 0, ""},
    {kMenuItem, ID_EDIT_CUT, "切り取り(&T)\tCtrl+X"},
    {kMenuItem, ID_EDIT_COPY, "ｺﾋﾟｰ(&C)\tCtrl+C"},
    {kMenuItem, ID_EDIT_PASTE, "貼り付け(&P)\tCtrl+V"},
    {kMenuItem, ID_EDIT_SELECT_ALL, "すべて選択(&L)\tCtrl+A"},
    {kMenuSeparator, 0, ""},
    {kMenuItem, ID_MODE_SELECT, "選択ﾓｰﾄﾞ(&S)"},
    {kMenuItem, ID_MODE_NODE, "ﾉｰﾄﾞ作成(&N)"},
    {kMenuItem, ID_MODE_ARC, "ｱｰｸ作成(&R)"},
    {kMenuItem, ID_MODE_COMMENT, "コメント作成...(&O)"},
    {kMenuPopup, 0, kMenuView},
    {kMenuItem, ID_OPTIONS, "ｵﾌﾟｼｮﾝ...(&O)"},
    {kMenuSubPopup, 0, kMenuZoom},
    {kMenuItem, ID_ZOOM_IN, "&1. +25%"},
    {kMenuItem, ID_ZOOM_OUT, "&2. -20%"},
    {kMenuItem, ID_ZOOM_FREE, "&3. 任意..."},
    {kMenuEnd, 0, ""},
    {kMenuSeparator, 0, ""},
    {kMenuItem, ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)"},
    {kMenuItem, ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"},
    {kMenuItem, ID_VIEW_ANALYSIS, "解析ﾊﾟﾈﾙ(&A)"},
    {kMenuItem, ID_VIEW_PLOT, "確率の推移(&P)"},
    {kMenuItem, ID_VIEW_STUDY, "ﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨ(&Y)"},
    {kMenuPopup, 0, kMenuHelp},
    {kMenuItem, ID_APP_ABOUT, "Wendrel のﾊﾞｰｼﾞｮﾝ情報(&A)..."},
};

}  // namespace app_text
