// The analysis panel in the main window: shown and hidden from the View
// menu, its target chosen from a state's context menu in the view, and
// Ctrl+C in its table copying the table, not the drawing.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "analysis_panel.h"
#include "analysis_table_model.h"
#include "app_test_support.h"
#include "command_ids.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

// Opens a context menu with `open` and chooses its item `text` (empty: just
// closes it). Returns the items the menu held, or nothing when no menu
// showed within a second.
std::optional<QStringList> RunPopup(const std::function<void()>& open, const QString& text) {
  std::optional<QStringList> items;
  QElapsedTimer timer;
  timer.start();
  std::function<void()> poll = [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      if (timer.elapsed() < 1000) QTimer::singleShot(10, poll);
      return;
    }
    items.emplace();
    for (QAction* action : menu->actions()) {
      items->append(action->text());
      if (!text.isEmpty() && action->text() == text) {
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        return;
      }
    }
    menu->close();
  };
  QTimer::singleShot(10, poll);
  open();
  // A menu that was never shown leaves the poll running: let it end.
  (void)QTest::qWaitFor([&] { return timer.elapsed() >= 1000 || items.has_value(); }, 2000);
  return items;
}

class AnalysisFrameTest : public AppTest {
 protected:
  CMainFrame& StartWithChain() {
    CMainFrame& frame = Start();
    frame.resize(900, 700);
    frame.show();
    CWendrelDoc& doc = m_app->GetDocument();
    a = doc.AddState({60, 60});
    doc.SetNodeProperties(a, "A", true);
    b = doc.AddState({200, 60});
    doc.SetNodeProperties(b, "B", false);
    doc.AddComment({60, 150}, "note");
    doc.BeginArc();
    doc.FinishArc(a, b);
    doc.BeginArc();
    doc.FinishArc(b, a);
    doc.ClearSelection();
    return frame;
  }
  void ContextMenuAt(CWendrelView* view, CPoint logical) {
    const QPoint p = view->GetMapping().LogicalToDevice(logical);
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, view->viewport()->mapToGlobal(p));
    QApplication::sendEvent(view->viewport(), &event);
  }
  NodeHandle a, b;
};

TEST_F(AnalysisFrameTest, HiddenByDefaultAndToggledFromTheViewMenu) {
  CMainFrame& frame = StartWithChain();
  CAnalysisPanel* panel = frame.GetAnalysisPanel();
  QAction* action = frame.GetAction(ID_VIEW_ANALYSIS);
  ASSERT_TRUE(panel && action);
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(action->isChecked());
  EXPECT_FALSE(panel->IsCurrent()) << "a hidden panel analyses nothing";

  action->trigger();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(action->isChecked());
  EXPECT_TRUE(panel->IsCurrent());
  EXPECT_EQ(panel->StatesModel().rowCount(), 2);
  EXPECT_EQ(frame.dockWidgetArea(panel), Qt::BottomDockWidgetArea);

  // The panel's own close button hides it too, and the check mark follows.
  panel->close();
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(action->isChecked());
}

TEST_F(AnalysisFrameTest, StateContextMenuInTheViewChoosesTheTarget) {
  CMainFrame& frame = StartWithChain();
  CWendrelView* view = frame.GetView();
  CAnalysisPanel* panel = frame.GetAnalysisPanel();
  const QString item = QString::fromUtf8("到達先に設定(&T)");

  // Empty space and a comment have no menu.
  EXPECT_FALSE(RunPopup([&] { ContextMenuAt(view, {400, 300}); }, {}));
  EXPECT_FALSE(RunPopup([&] { ContextMenuAt(view, {62, 152}); }, {}));
  EXPECT_TRUE(panel->isHidden());

  const auto items = RunPopup([&] { ContextMenuAt(view, b->m_node.m_pos); }, item);
  ASSERT_TRUE(items);
  EXPECT_EQ(*items, QStringList{item});
  EXPECT_TRUE(panel->isVisible()) << "choosing a target shows the panel";
  EXPECT_TRUE(frame.GetAction(ID_VIEW_ANALYSIS)->isChecked());
  EXPECT_EQ(panel->TargetRow(), std::optional<int>(1));
  const CAnalysisTableModel& model = panel->StatesModel();
  ASSERT_EQ(model.columnCount(), 13);  // the target's two, then recurrence and variance
  EXPECT_EQ(model.headerData(9, Qt::Horizontal).toString(), QString::fromUtf8("到達確率"));
  // A and B alternate: B is reached surely, in one step from A.
  EXPECT_EQ(model.data(model.index(0, 10), CAnalysisTableModel::kValueRole).toDouble(), 1.0 / 0.1);
  // Nothing else changed: no undo step, no selection.
  EXPECT_TRUE(m_app->GetDocument().SelectedNodes().empty());
}

TEST_F(AnalysisFrameTest, CtrlCInThePanelCopiesTheTableNotTheDrawing) {
  CMainFrame& frame = StartWithChain();
  frame.ExecuteCommand(ID_VIEW_ANALYSIS);
  QApplication::clipboard()->clear();
  m_commands.clear();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QTableView* table = frame.GetAnalysisPanel()->StatesView();
  table->setFocus();
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QString::fromUtf8("番号,名前,")));
  EXPECT_TRUE(m_commands.empty()) << "the window's Copy command did not run";

  // In the view, Ctrl+C is still the drawing's Copy (disabled).
  frame.GetView()->setFocus();
  QTest::keyClick(frame.GetView(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(m_commands, (std::vector<std::pair<int, bool>>{{ID_EDIT_COPY, false}}));
}

}  // namespace
