// Which commands are enabled, and what the keys run.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include "app_test_support.h"
#include "command_ids.h"
#include "network.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers,
           const QString& text = {}) {
  QTest::sendKeyEvent(QTest::Press, widget, key, text, modifiers);
  QTest::sendKeyEvent(QTest::Release, widget, key, text, modifiers);
}

// One edit as the mouse makes it.
NodeHandle Edit(CWendrelDoc& doc) {
  return doc.AddState({10, 10});
}

QPoint DeviceOf(const CWendrelView& view, CPoint p) {
  return view.GetMapping().LogicalToDevice(p);
}

NodeHandle AddState(CWendrelDoc& doc, CPoint pos, int32_t kind = NODE_STATE) {
  if (kind == NODE_COMMENT) {
    doc.AddComment(pos, "note");
    return NodeHandle(&doc.GetNetwork().Nodes().back());
  }
  const NodeHandle node = doc.AddState(pos);
  doc.SetNodeProperties(node, "S", kind == NODE_INITIAL);
  return node;
}

// The buttons a drag holds back: they go grey when it starts and must come
// back when it ends, however it ends, even when the end repaints nothing.
TEST_F(AppTest, ToolBarButtonsComeBackWhenADragEnds) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  CWendrelDoc& doc = m_app->GetDocument();
  CWendrelView& view = *frame.GetView();
  AddState(doc, {100, 100});
  const int held[] = {ID_FILE_NEW,           ID_FILE_OPEN, ID_EDIT_CUT, ID_FILE_PRINT,
                      ID_FILE_PRINT_PREVIEW, ID_OPTIONS,   ID_ZOOM_IN,  ID_ZOOM_OUT};
  struct Case {
    const char* what;
    int mode;
    CPoint press;
    bool move;
  } cases[] = {
      {"a click on a node", ID_MODE_SELECT, {100, 100}, false},
      {"a node moved", ID_MODE_SELECT, {100, 100}, true},
      {"a state made by a click", ID_MODE_NODE, {300, 200}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame.ExecuteCommand(c.mode);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, DeviceOf(view, c.press));
    // While the button is down the drag holds the commands back, paint or
    // no paint.
    view.viewport()->repaint();
    ASSERT_FALSE(frame.GetAction(ID_FILE_NEW)->isEnabled());
    CPoint end = c.press;
    if (c.move) {
      end = {c.press.x + 20, c.press.y + 10};
      QTest::mouseMove(view.viewport(), DeviceOf(view, end));
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, DeviceOf(view, end));
    for (int id : held) {
      QAction* action = frame.GetAction(id);
      EXPECT_TRUE(action->isEnabled()) << id;
      EXPECT_TRUE(frame.GetToolBar()->widgetForAction(action)->isEnabled()) << id;
    }
  }
}

// While the button is down no key runs a command: Tab leaves the mode under a
// new arc alone and Ctrl+S saves nothing.
TEST_F(AppTest, NoAcceleratorAppliesWhileTheMouseButtonIsDown) {
  CMainFrame& frame = Start();
  QApplication::setActiveWindow(&frame);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  CWendrelDoc& doc = m_app->GetDocument();
  CWendrelView& view = *frame.GetView();
  view.setFocus();
  const NodeHandle a = AddState(doc, {100, 100});
  const NodeHandle b = AddState(doc, {300, 100});
  frame.ExecuteCommand(ID_MODE_ARC);
  m_commands.clear();

  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, DeviceOf(view, {100, 100}));
  Press(&view, Qt::Key_Tab, Qt::NoModifier, "\t");
  Press(&view, Qt::Key_S, Qt::ControlModifier);
  Press(&view, Qt::Key_Plus, Qt::NoModifier, "+");
  QTest::mouseMove(view.viewport(), DeviceOf(view, {300, 100}));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, DeviceOf(view, {300, 100}));

  EXPECT_TRUE(m_commands.empty());
  EXPECT_EQ(view.GetMode(), ModeArc);
  EXPECT_TRUE(doc.GetNetwork().FindArc(a, b));
  EXPECT_EQ(m_prompts.saveDialogs, 0);
  EXPECT_EQ(doc.GetZoom(), 1.0);
  EXPECT_EQ(QApplication::focusWidget(), &view);

  // After the release the keys work again.
  Press(&view, Qt::Key_Tab, Qt::NoModifier, "\t");
  EXPECT_EQ(view.GetMode(), ModeComment);
}

// A letter that several items of a menu carry steps over all of them, the
// disabled ones too, and Return runs the highlighted item only when it is
// enabled.
TEST_F(AppTest, AMenuLetterSeveralItemsCarryStepsOverAllOfThem) {
  CMainFrame& frame = Start();
  QApplication::setActiveWindow(&frame);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QMenu* edit = frame.GetMenu(1);
  QAction* redo = frame.GetAction(ID_EDIT_REDO);
  QAction* arc = frame.GetAction(ID_MODE_ARC);
  ASSERT_FALSE(redo->isEnabled());
  edit->popup(frame.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }, 5000));

  const QAction* expected[] = {redo, arc, redo, arc};
  for (const QAction* action : expected) {
    QTest::keyClick(edit, Qt::Key_R);
    EXPECT_EQ(edit->activeAction(), action);
  }
  QTest::keyClick(edit, Qt::Key_R);  // the disabled one again
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(frame.GetView()->GetMode(), ModeSelect);
  EXPECT_TRUE(m_commands.empty());
  ASSERT_TRUE(edit->isVisible());
  QTest::keyClick(edit, Qt::Key_R);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(frame.GetView()->GetMode(), ModeArc);
  EXPECT_EQ(m_commands, (std::vector<std::pair<int, bool>>{{ID_MODE_ARC, true}}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !edit->isVisible(); }, 5000));
}

TEST_F(AppTest, UndoAndRedoFollowTheHistory) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  QAction* undo = frame.GetAction(ID_EDIT_UNDO);
  QAction* redo = frame.GetAction(ID_EDIT_REDO);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool undoEnabled, redoEnabled;
  };
  const Step steps[] = {
      {"fresh document", [] {}, false, false},
      {"one edit", [&] { Edit(doc); }, true, false},
      {"Ctrl+Z", [&] { Press(frame.GetView(), Qt::Key_Z, Qt::ControlModifier); }, false, true},
      {"Ctrl+Y", [&] { Press(frame.GetView(), Qt::Key_Y, Qt::ControlModifier); }, true, false},
      {"undo from the menu", [&] { undo->trigger(); }, false, true},
      {"a new edit after undo", [&] { Edit(doc); }, true, false},
      {"New", [&] { frame.ExecuteCommand(ID_FILE_NEW); }, false, false},
  };
  m_prompts.answers.push_back(IUserPrompts::Answer::No);  // for New
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(undo->isEnabled(), step.undoEnabled);
    EXPECT_EQ(redo->isEnabled(), step.redoEnabled);
  }
  EXPECT_EQ(doc.GetNetwork().Nodes().size(), 0u);
}

TEST_F(AppTest, AcceleratorsRunTheirCommandsByTypedCharacterOrKey) {
  CMainFrame& frame = Start();
  frame.show();
  QApplication::setActiveWindow(&frame);
  CWendrelView* view = frame.GetView();
  view->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QWidget* menuBar = frame.menuBar();
  struct Case {
    const char* what;
    QWidget* target;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    int expected;  // 0: no command
  } cases[] = {
      {"+", view, Qt::Key_Plus, Qt::NoModifier, "+", ID_ZOOM_IN},
      {"Shift and + on the main keys", view, Qt::Key_Plus, Qt::ShiftModifier, "+", ID_ZOOM_IN},
      {"+ on the keypad", view, Qt::Key_Plus, Qt::KeypadModifier, "+", ID_ZOOM_IN},
      {"-", view, Qt::Key_Minus, Qt::NoModifier, "-", ID_ZOOM_OUT},
      {"- on the keypad", view, Qt::Key_Minus, Qt::KeypadModifier, "-", ID_ZOOM_OUT},
      {"= is no accelerator", view, Qt::Key_Equal, Qt::NoModifier, "=", 0},
      {"Ctrl and + is no accelerator", view, Qt::Key_Plus, Qt::ControlModifier, "+", 0},
      {"Tab in the view", view, Qt::Key_Tab, Qt::NoModifier, "\t", ID_NEXT_MODE},
      {"Shift+Tab", view, Qt::Key_Backtab, Qt::ShiftModifier, "", 0},
      {"Tab outside the view", menuBar, Qt::Key_Tab, Qt::NoModifier, "\t", 0},
      {"+ outside the view", menuBar, Qt::Key_Plus, Qt::NoModifier, "+", ID_ZOOM_IN},
      {"Ctrl+A", view, Qt::Key_A, Qt::ControlModifier, "", ID_EDIT_SELECT_ALL},
      {"Ctrl+N", view, Qt::Key_N, Qt::ControlModifier, "", ID_FILE_NEW},
      {"Ctrl+P", view, Qt::Key_P, Qt::ControlModifier, "", ID_FILE_PRINT},
      {"Ctrl+X", view, Qt::Key_X, Qt::ControlModifier, "", ID_EDIT_CUT},
      {"Ctrl+Shift+N is another key", view, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, "",
       0},
      {"N alone", view, Qt::Key_N, Qt::NoModifier, "n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_commands.clear();
    Press(c.target, c.key, c.modifiers, c.text);
    if (c.expected == 0) {
      EXPECT_TRUE(m_commands.empty());
    } else {
      ASSERT_EQ(m_commands.size(), 1u);
      EXPECT_EQ(m_commands[0].first, c.expected);
    }
    // Tab steps the editing mode; it never moves the focus out of the view.
    if (c.target == view) {
      EXPECT_EQ(QApplication::focusWidget(), view);
    }
    view->setFocus();
  }
}

}  // namespace
