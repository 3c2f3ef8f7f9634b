// The main window's menus, toolbar, status bar, title and size.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <string>

#include "app_test_support.h"
#include "command_ids.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

// One visible menu entry as CollectMenu() reports it. The text is compared exactly, with the & of
// the mnemonic and the tab before the shortcut.
struct MenuRow {
  const char* path;  // menu titles and the item text joined by "|"; "-" is a separator
  // 0 for a separator, which ends the row's checks after its path, so its prompt is not compared.
  int id;
  const char* prompt;
};

// Rows stand in depth-first menu order and are matched by index, so a new menu item needs its row
// at the same place. A submenu has no row of its own; its title appears in the paths of its items.
// The recent files take one row, because an empty list shows one entry only.
const MenuRow kExpectedMenu[] = {
    {"ﾌｧｲﾙ(&F)|新規作成(&N)\tCtrl+N", ID_FILE_NEW, "新規にﾌｧｲﾙを作成"},
    {"ﾌｧｲﾙ(&F)|開く(&O)...\tCtrl+O", ID_FILE_OPEN, "既存のﾌｧｲﾙを開く"},
    {"ﾌｧｲﾙ(&F)|上書き保存(&S)\tCtrl+S", ID_FILE_SAVE, "作業中のﾌｧｲﾙを上書きして保存"},
    {"ﾌｧｲﾙ(&F)|名前を付けて保存(&A)...", ID_FILE_SAVE_AS, "作業中のﾌｧｲﾙを新しい名前で保存"},
    {"ﾌｧｲﾙ(&F)|ｲﾝﾎﾟｰﾄ...", ID_FILE_IMPORT, "他の形式のﾌｧｲﾙから遷移を読み込み、新しく作成"},
    {"ﾌｧｲﾙ(&F)|ｴｸｽﾎﾟｰﾄ...", ID_FILE_EXPORT, "遷移を他の形式のﾌｧｲﾙに書き出す"},
    {"ﾌｧｲﾙ(&F)|-", 0, ""},
    {"ﾌｧｲﾙ(&F)|印刷(&P)...\tCtrl+P", ID_FILE_PRINT, "作業中のﾌｧｲﾙを印刷"},
    {"ﾌｧｲﾙ(&F)|印刷ﾌﾟﾚﾋﾞｭｰ(&V)", ID_FILE_PRINT_PREVIEW, "印刷ｲﾒｰｼﾞを表示"},
    {"ﾌｧｲﾙ(&F)|ﾌﾟﾘﾝﾀの設定(&R)...", ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀ/印刷ｵﾌﾟｼｮﾝの変更"},
    {"ﾌｧｲﾙ(&F)|-", 0, ""},
    {"ﾌｧｲﾙ(&F)|最近使ったﾌｧｲﾙ", ID_FILE_MRU_FIRST, "指定のﾌｧｲﾙを開く"},
    {"ﾌｧｲﾙ(&F)|-", 0, ""},
    {"ﾌｧｲﾙ(&F)|ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)", ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示"},
    {"編集(&E)|元に戻す(&U)\tCtrl+Z", ID_EDIT_UNDO, "直前に行った動作を元に戻す"},
    {"編集(&E)|やり直す(&R)\tCtrl+Y", ID_EDIT_REDO, "直前に行った動作を繰り返す"},
    {"編集(&E)|-", 0, ""},
    {"編集(&E)|切り取り(&T)\tCtrl+X", ID_EDIT_CUT, "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存"},
    {"編集(&E)|ｺﾋﾟｰ(&C)\tCtrl+C", ID_EDIT_COPY, "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存"},
    {"編集(&E)|貼り付け(&P)\tCtrl+V", ID_EDIT_PASTE, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け"},
    {"編集(&E)|すべて選択(&L)\tCtrl+A", ID_EDIT_SELECT_ALL, "ﾌｧｲﾙ内のすべてを選択"},
    {"編集(&E)|-", 0, ""},
    {"編集(&E)|選択ﾓｰﾄﾞ(&S)", ID_MODE_SELECT, "選択ﾓｰﾄﾞ"},
    {"編集(&E)|ﾉｰﾄﾞ作成(&N)", ID_MODE_NODE, "ﾉｰﾄﾞ作成"},
    {"編集(&E)|ｱｰｸ作成(&R)", ID_MODE_ARC, "ｱｰｸ作成"},
    {"編集(&E)|コメント作成...(&O)", ID_MODE_COMMENT, "コメント作成"},
    {"表示(&V)|ｵﾌﾟｼｮﾝ...(&O)", ID_OPTIONS, "ｵﾌﾟｼｮﾝ"},
    {"表示(&V)|倍率(&R)|&1. +25%", ID_ZOOM_IN, "+25%"},
    {"表示(&V)|倍率(&R)|&2. -20%", ID_ZOOM_OUT, "-20%"},
    {"表示(&V)|倍率(&R)|&3. 任意...", ID_ZOOM_FREE, "任意..."},
    {"表示(&V)|-", 0, ""},
    {"表示(&V)|ﾂｰﾙ ﾊﾞｰ(&T)", ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰの 表示/非表示"},
    {"表示(&V)|ｽﾃｰﾀｽ ﾊﾞｰ(&S)", ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示"},
    {"表示(&V)|解析ﾊﾟﾈﾙ(&A)", ID_VIEW_ANALYSIS, "解析ﾊﾟﾈﾙの 表示/非表示"},
    {"表示(&V)|確率の推移(&P)", ID_VIEW_PLOT, "確率の推移の 表示/非表示"},
    {"表示(&V)|ﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨ(&Y)", ID_VIEW_STUDY, "ﾊﾟﾗﾒｰﾀ ｽﾀﾃﾞｨの 表示/非表示"},
    {"ﾍﾙﾌﾟ(&H)|Wendrel のﾊﾞｰｼﾞｮﾝ情報(&A)...", ID_APP_ABOUT, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示"},
};

// The texts of a separator row are not compared; only its place in the order counts.
struct ToolRow {
  int id;  // 0: separator
  const char* toolTip;
  const char* prompt;
};

// Matched by index against the toolbar's actions, separators included. The prompts of commands
// that are also in the menu repeat the menu's text; ID_HELP_FILE is on the toolbar alone.
const ToolRow kExpectedToolBar[] = {
    {ID_FILE_NEW, "新規ﾌｧｲﾙ", "新規にﾌｧｲﾙを作成"},
    {ID_FILE_OPEN, "開く", "既存のﾌｧｲﾙを開く"},
    {ID_FILE_SAVE, "保存", "作業中のﾌｧｲﾙを上書きして保存"},
    {0, "", ""},
    {ID_EDIT_CUT, "切り取り", "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存"},
    {ID_EDIT_COPY, "ｺﾋﾟｰ", "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存"},
    {ID_EDIT_PASTE, "貼り付け", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け"},
    {0, "", ""},
    {ID_FILE_PRINT, "印刷", "作業中のﾌｧｲﾙを印刷"},
    {ID_FILE_PRINT_PREVIEW, "印刷ﾌﾟﾚﾋﾞｭｰ", "印刷ｲﾒｰｼﾞを表示"},
    {ID_HELP_FILE, "ヘルプ", "ヘルプ"},
    {ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報", "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示"},
    {0, "", ""},
    {ID_OPTIONS, "ｵﾌﾟｼｮﾝ", "ｵﾌﾟｼｮﾝ"},
    {ID_MODE_SELECT, "選択ﾓｰﾄﾞ", "選択ﾓｰﾄﾞ"},
    {ID_MODE_NODE, "ﾉｰﾄﾞ作成", "ﾉｰﾄﾞ作成"},
    {ID_MODE_ARC, "ｱｰｸ作成", "ｱｰｸ作成"},
    {ID_MODE_COMMENT, "コメント作成", "コメント作成"},
    {0, "", ""},
    {ID_ZOOM_IN, "+25%", "+25%"},
    {ID_ZOOM_OUT, "-20%", "-20%"},
};

// Every visible entry of a menu, depth first, as "title|...|text".
void CollectMenu(const QMenu& menu, const QString& prefix, std::vector<const QAction*>& actions,
                 QStringList& paths) {
  for (const QAction* action : menu.actions()) {
    // Leaves out the recent-file entries that have no file to show.
    if (!action->isVisible()) continue;
    if (action->isSeparator()) {
      // Path and action are appended together here and in the last branch, so index i means the
      // same entry in both lists.
      paths.append(prefix + QStringLiteral("-"));
      actions.push_back(action);
    } else if (action->menu()) {
      // The submenu's own action adds nothing; its title goes into the prefix. The item under
      // 倍率(&R) thus comes out as "表示(&V)|倍率(&R)|&1. +25%".
      CollectMenu(*action->menu(), prefix + action->text() + QLatin1Char('|'), actions, paths);
    } else {
      paths.append(prefix + action->text());
      actions.push_back(action);
    }
  }
}

// The conversion gives every pixel an alpha value to test, whatever format the picture came in.
// One pixel that is not fully transparent is enough; an empty pixmap has no rows and gives false.
bool HasVisiblePixels(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}

TEST_F(AppTest, MenusHoldEveryItemInOrderWithItsCommandAndPrompt) {
  CMainFrame& frame = Start();
  std::vector<const QAction*> actions;
  QStringList paths;
  // Every entry of the menu bar has to carry a menu, as it is dereferenced without a test.
  for (const QAction* top : frame.menuBar()->actions())
    CollectMenu(*top->menu(), top->text() + QLatin1Char('|'), actions, paths);

  // Must stop the test on a mismatch, since the loop indexes paths by table row. The failure
  // prints all collected paths, which shows the entry that is extra or gone.
  ASSERT_EQ(paths.size(), static_cast<qsizetype>(std::size(kExpectedMenu)))
      << paths.join('\n').toStdString();
  for (size_t i = 0; i < std::size(kExpectedMenu); ++i) {
    const MenuRow& row = kExpectedMenu[i];
    SCOPED_TRACE(row.path);
    EXPECT_EQ(paths[i].toStdString(), row.path);
    if (row.id == 0) continue;
    EXPECT_EQ(actions[i]->data().toInt(), row.id);
    EXPECT_EQ(actions[i]->statusTip().toStdString(), row.prompt);
  }
}

TEST_F(AppTest, ToolBarHoldsItsButtonsInOrderWithTipsAndSharpPictures) {
  CMainFrame& frame = Start();
  const QList<QAction*> actions = frame.GetToolBar()->actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(kExpectedToolBar)));
  for (size_t i = 0; i < std::size(kExpectedToolBar); ++i) {
    const ToolRow& row = kExpectedToolBar[i];
    const QAction* action = actions[static_cast<qsizetype>(i)];
    SCOPED_TRACE(row.toolTip);
    if (row.id == 0) {
      // The trace text of a separator is empty, so the message gives its position, counted from 1.
      EXPECT_TRUE(action->isSeparator()) << "entry " << i + 1;
      continue;
    }
    EXPECT_EQ(action->data().toInt(), row.id);
    EXPECT_EQ(action->toolTip().toStdString(), row.toolTip);
    EXPECT_EQ(action->statusTip().toStdString(), row.prompt);
    // Drawn for 16 x 15 and sharp at twice the density.
    const QPixmap normal = action->icon().pixmap(QSize(16, 15), 1.0);
    const QPixmap dense = action->icon().pixmap(QSize(16, 15), 2.0);
    EXPECT_TRUE(HasVisiblePixels(normal));
    // 16 x 15 at ratio 2.0 is 32 x 30 device pixels. QIcon does not enlarge a bitmap beyond its
    // own size, so an icon with nothing but a 16 x 15 picture would come back smaller.
    EXPECT_EQ(dense.size(), QSize(32, 30));
    EXPECT_TRUE(HasVisiblePixels(dense));
  }
  EXPECT_EQ(frame.GetToolBar()->iconSize(), QSize(16, 15));
}

TEST_F(AppTest, WindowStartsAtItsSizeWithTitleAndDockedToolBar) {
  CMainFrame& frame = Start();
  EXPECT_EQ(frame.size(), QSize(620, 500));
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("無題 - Wendrel"));
  EXPECT_EQ(frame.toolBarArea(frame.GetToolBar()), Qt::TopToolBarArea);
  EXPECT_EQ(frame.GetToolBar()->allowedAreas(), Qt::AllToolBarAreas);
  EXPECT_TRUE(frame.GetToolBar()->isMovable());
  EXPECT_TRUE(frame.GetToolBar()->isFloatable());

  m_app->GetDocument().SetPathName(TempPath(QStringLiteral("chain.net")));
  // The title is refreshed by hand because the path was set directly on the document, not through
  // Open or Save. It shows the file name without its folder.
  frame.UpdateTitle();
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("chain.net - Wendrel"));
}

TEST_F(AppTest, StatusBarShowsReadyAndFourIndicatorPanesBlankWithoutKeyboardState) {
  CMainFrame& frame = Start();
  EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("ﾚﾃﾞｨ"));
  // The panes are found by object name prefix and only among direct children, so other labels in
  // the status bar do not count. They come in child order, which the comparison of names below
  // relies on.
  const QList<QLabel*> panes = frame.statusBar()->findChildren<QLabel*>(
      QRegularExpression(QStringLiteral("^indicator_")), Qt::FindDirectChildrenOnly);
  QStringList names;
  for (const QLabel* pane : panes) {
    names.append(pane->accessibleName());
    // The offscreen platform reports no keyboard lights: nothing may be shown.
    EXPECT_TRUE(pane->text().isEmpty()) << pane->accessibleName().toStdString();
  }
  EXPECT_EQ(names, (QStringList{QStringLiteral("ｶﾅ"), QStringLiteral("CAP"), QStringLiteral("NUM"),
                                QStringLiteral("SCRL")}));

  // A prompt replaces the idle text while it is shown; clearing it brings
  // the idle text back.
  frame.statusBar()->showMessage(QStringLiteral("既存のﾌｧｲﾙを開く"));
  EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("既存のﾌｧｲﾙを開く"));
  frame.statusBar()->clearMessage();
  EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("ﾚﾃﾞｨ"));
}

// The info line of one selected comment is empty, and stays so: only an idle
// status bar says "ﾚﾃﾞｨ".
TEST_F(AppTest, OneSelectedCommentLeavesTheMessagePaneEmpty) {
  CMainFrame& frame = Start();
  // The clicks and repaints below need a window that is really on screen; without one there is no
  // point in going on.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  CWendrelDoc& doc = m_app->GetDocument();
  CWendrelView& view = *frame.GetView();
  doc.AddComment({50, 50}, "note");
  // The comment sits at 50,50 and the click goes 5 units inside it. The mapping turns document
  // units into viewport pixels, so the test does not depend on zoom or scroll position.
  const QPoint onComment = view.GetMapping().LogicalToDevice({55, 55});
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onComment);
  // repaint() paints before it returns, so the message is checked after a paint as well as after
  // the click.
  view.viewport()->repaint();
  // Makes sure the click hit the comment; otherwise an empty message would prove nothing about the
  // selection.
  ASSERT_EQ(doc.SelectedNodes().size(), 1u);
  EXPECT_EQ(frame.statusBar()->currentMessage(), QString());
  // Empty space: the counts.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                    view.GetMapping().LogicalToDevice({400, 300}));
  view.viewport()->repaint();
  // The comment is still in the document but counts as neither a state nor a transition.
  EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("状態数 0  遷移数 0"));
}

// The fit button of the options proposes what the view shows without scroll
// bars: confirmed, the drawing area fills the view and no scroll bar shows.
TEST_F(AppTest, FitToWindowFillsTheViewWithoutScrollBars) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  ASSERT_EQ(frame.size(), QSize(620, 500));
  CWendrelDoc& doc = m_app->GetDocument();
  CWendrelView& view = *frame.GetView();
  // Stands in for the user at the modal dialog. Fit and OK are clicked in two separate passes, so
  // fit comes first whatever order findChildren() lists the buttons in.
  m_prompts.dialogRunner = [](QDialog& dialog) {
    dialog.show();
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("現在の画面にフィット(&F)")) button->click();
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("OK")) button->click();
    return dialog.result();
  };
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    doc.SetZoom(zoom);
    frame.ExecuteCommand(ID_OPTIONS);
    // The prompts are not reset between rows, so the count grows from 1 to 2. It shows that the
    // dialog opened in this row and that the values below are not left over.
    ASSERT_EQ(m_prompts.dialogClasses.size(), zoom == 1.0 ? 1 : 2);
    // The size the viewport has with both scroll bars hidden, whether or not they show at the
    // moment.
    const QSize area = view.maximumViewportSize();
    EXPECT_EQ(doc.Settings().m_width, uint32_t(area.width() / zoom));
    // The settings hold document units, so the pixels are divided by the zoom and cut to whole
    // numbers: 401 pixels at 2.0 give 200. Rounding up would make the area larger than the view
    // and bring a scroll bar back.
    EXPECT_EQ(doc.Settings().m_height, uint32_t(area.height() / zoom));
    // Lets pending layout and resize events run, since they decide whether the scroll bars show.
    QApplication::processEvents();
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
    EXPECT_FALSE(view.verticalScrollBar()->isVisible());
  }
}

// A file's window rectangle sizes the window, unless it is smaller than the
// window can be: the zeros of a file written without a window keep the size.
TEST_F(AppTest, OpeningAFileKeepsTheWindowSizeForARectangleTooSmallToUse) {
  CMainFrame& frame = Start();
  const QSize initial = frame.frameGeometry().size();
  ASSERT_EQ(frame.size(), QSize(620, 500));
  struct Case {
    CRect rect;
    // Right minus left and bottom minus top: {10, 20, 710, 570} gives 700 x 550. Of the rejected
    // rectangles, 50 x 600 is too narrow and 640 x 30 too low, so one bad side is enough to refuse
    // it.
    QSize outer;  // empty: as before
  } cases[] = {
      {{0, 0, 0, 0}, {}},    {{10, 20, 710, 570}, {700, 550}}, {{0, 0, 50, 600}, {}},
      {{0, 0, 640, 30}, {}}, {{5, 5, 665, 525}, {660, 520}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect.right);
    // Taken anew in each row, because an accepted rectangle changes the size to be kept: the 50 x
    // 600 row has to leave 700 x 550, not the starting size.
    const QSize before = frame.frameGeometry().size();
    CWendrelDoc written;
    written.SetWindowRect(c.rect);
    const QString path = TempPath(QStringLiteral("window.net"));
    ASSERT_TRUE(written.OnSaveDocument(path, nullptr));
    ASSERT_TRUE(m_app->OpenDocumentFile(path));
    // The stored rectangle is that of the whole window with its frame, hence frameGeometry() and
    // not size().
    EXPECT_EQ(frame.frameGeometry().size(), c.outer.isEmpty() ? before : c.outer);
  }
  // The last row leaves 660 x 520. A size still equal to the first one would mean that no
  // rectangle had been applied.
  EXPECT_NE(frame.frameGeometry().size(), initial);
}

TEST_F(AppTest, BarCommandsHideAndShowTheBarsWithTheirCheckMarks) {
  CMainFrame& frame = Start();
  // A child of a hidden window reports isVisible() false, so the bars can only be judged with the
  // frame shown.
  frame.show();
  struct Case {
    int id;
    QWidget* bar;
  } cases[] = {{ID_VIEW_TOOLBAR, frame.GetToolBar()}, {ID_VIEW_STATUS_BAR, frame.statusBar()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QAction* action = frame.GetAction(c.id);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isChecked());
    // Triggering a checkable action flips its check mark, so mark and bar must change together;
    // the second trigger brings both back.
    action->trigger();
    EXPECT_FALSE(c.bar->isVisible());
    EXPECT_FALSE(action->isChecked());
    action->trigger();
    EXPECT_TRUE(c.bar->isVisible());
    EXPECT_TRUE(action->isChecked());
  }
  // Shown again, the toolbar is back where it was docked.
  frame.addToolBar(Qt::LeftToolBarArea, frame.GetToolBar());
  // The first trigger hides the toolbar and the second shows it. It was moved to the left edge
  // just before, so coming back at the top, where it started, would fail.
  frame.GetAction(ID_VIEW_TOOLBAR)->trigger();
  frame.GetAction(ID_VIEW_TOOLBAR)->trigger();
  EXPECT_EQ(frame.toolBarArea(frame.GetToolBar()), Qt::LeftToolBarArea);
}

}  // namespace
