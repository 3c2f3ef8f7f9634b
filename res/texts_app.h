#pragma once

// Texts of the application layer: the main window, its menus, bars and file
// commands. Half-width katakana stay half-width.
namespace app_text {

inline constexpr const char* kAppName = "Wendrel";
inline constexpr const char* kOrganization = "Halvex";
inline constexpr const char* kUntitled = "無題";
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
    {57600, "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ"},
    {57601, "既存のﾌｧｲﾙを開く\n開く"},
    {57603, "作業中のﾌｧｲﾙを上書きして保存\n保存"},
    {57604, "作業中のﾌｧｲﾙを新しい名前で保存\n名前をつけて保存"},
    {2010, "他の形式のﾌｧｲﾙから遷移を読み込み、新しく作成\nｲﾝﾎﾟｰﾄ"},
    {2011, "遷移を他の形式のﾌｧｲﾙに書き出す\nｴｸｽﾎﾟｰﾄ"},
    {57607, "作業中のﾌｧｲﾙを印刷\n印刷"},
    {57609, "印刷ｲﾒｰｼﾞを表示\n印刷ﾌﾟﾚﾋﾞｭｰ"},
    {57606, "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更\n印刷設定"},
    {57616, "指定のﾌｧｲﾙを開く"},
    {57617, "指定のﾌｧｲﾙを開く"},
    {57618, "指定のﾌｧｲﾙを開く"},
    {57619, "指定のﾌｧｲﾙを開く"},
    {57665, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"},
    {57643, "直前に行った動作を元に戻す\n元に戻す"},
    {57644, "直前に行った動作を繰り返す\n繰り返す"},
    {57635, "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\n切り取り"},
    {57634, "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟｰ"},
    {57637, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け\n貼り付け"},
    {57642, "ﾌｧｲﾙ内のすべてを選択\nすべて選択"},
    {2001, "選択ﾓｰﾄﾞ\n選択ﾓｰﾄﾞ"},
    {2005, "ﾉｰﾄﾞ作成\nﾉｰﾄﾞ作成"},
    {2006, "ｱｰｸ作成\nｱｰｸ作成"},
    {2008, "コメント作成\nコメント作成"},
    {2007, "次\n次"},
    {2000, "ｵﾌﾟｼｮﾝ\nｵﾌﾟｼｮﾝ"},
    {2002, "+25%\n+25%"},
    {2003, "-20%\n-20%"},
    {2004, "任意...\n任意..."},
    {59392, "ﾂｰﾙ ﾊﾞｰの 表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え"},
    {59393, "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え"},
    {2021, "確率の推移の 表示/非表示\n確率の推移の表示切り替え"},
    {57664, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
    {57670, "ヘルプ\nヘルプ"},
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
    {kMenuItem, 57600, "新規作成(&N)\tCtrl+N"},
    {kMenuItem, 57601, "開く(&O)...\tCtrl+O"},
    {kMenuItem, 57603, "上書き保存(&S)\tCtrl+S"},
    {kMenuItem, 57604, "名前を付けて保存(&A)..."},
    {kMenuItem, 2010, "ｲﾝﾎﾟｰﾄ..."},
    {kMenuItem, 2011, "ｴｸｽﾎﾟｰﾄ..."},
    {kMenuSeparator, 0, ""},
    {kMenuItem, 57607, "印刷(&P)...\tCtrl+P"},
    {kMenuItem, 57609, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)"},
    {kMenuItem, 57606, "ﾌﾟﾘﾝﾀの設定(&R)..."},
    {kMenuSeparator, 0, ""},
    {kMenuRecentFiles, 57616, kRecentPlaceholder},
    {kMenuSeparator, 0, ""},
    {kMenuItem, 57665, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"},
    {kMenuPopup, 0, kMenuEdit},
    {kMenuItem, 57643, "元に戻す(&U)\tCtrl+Z"},
    {kMenuItem, 57644, "やり直す(&R)\tCtrl+Y"},
    {kMenuSeparator, 0, ""},
    {kMenuItem, 57635, "切り取り(&T)\tCtrl+X"},
    {kMenuItem, 57634, "ｺﾋﾟｰ(&C)\tCtrl+C"},
    {kMenuItem, 57637, "貼り付け(&P)\tCtrl+V"},
    {kMenuItem, 57642, "すべて選択(&L)\tCtrl+A"},
    {kMenuSeparator, 0, ""},
    {kMenuItem, 2001, "選択ﾓｰﾄﾞ(&S)"},
    {kMenuItem, 2005, "ﾉｰﾄﾞ作成(&N)"},
    {kMenuItem, 2006, "ｱｰｸ作成(&R)"},
    {kMenuItem, 2008, "コメント作成...(&O)"},
    {kMenuPopup, 0, kMenuView},
    {kMenuItem, 2000, "ｵﾌﾟｼｮﾝ...(&O)"},
    {kMenuSubPopup, 0, kMenuZoom},
    {kMenuItem, 2002, "&1. +25%"},
    {kMenuItem, 2003, "&2. -20%"},
    {kMenuItem, 2004, "&3. 任意..."},
    {kMenuEnd, 0, ""},
    {kMenuSeparator, 0, ""},
    {kMenuItem, 59392, "ﾂｰﾙ ﾊﾞｰ(&T)"},
    {kMenuItem, 59393, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)"},
    {kMenuItem, 2021, "確率の推移(&P)"},
    {kMenuPopup, 0, kMenuHelp},
    {kMenuItem, 57664, "Wendrel のﾊﾞｰｼﾞｮﾝ情報(&A)..."},
};

}  // namespace app_text
