// The window with both docks shown while what they show is being computed
// again: contents of another file go at once, Esc stops every run, and
// whatever stays from before a change says that it is stale until it is
// computed again.
#include <QAbstractSeries>
#include <QChart>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "analysis_panel.h"
#include "analysis_table_model.h"
#include "app_test_support.h"
#include "command_ids.h"
#include "file_access.h"
#include "network_file.h"
#include "plot_chart.h"
#include "plot_panel.h"
#include "study_panel.h"
#include "texts_app.h"
#include "texts_panels.h"
#include "texts_plot.h"
#include "texts_study.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Runs the event loop until `done`, a minute at most.
bool Await(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

// A ring of `states` named states ("n0", ...), three arcs onward from each,
// the first initial, as new contents of `doc` computed with `steps` steps.
void BuildRing(CWendrelDoc& doc, int states, int32_t steps = 1000) {
  CDocumentContents contents;
  contents.settings.m_iterations = steps;
  CNetwork& net = contents.net;
  std::vector<NodeHandle> nodes;
  for (int i = 0; i < states; ++i) {
    CNetNode n;
    n.m_kind = i == 0 ? NODE_INITIAL : NODE_STATE;
    n.m_name = "n" + std::to_string(i);
    n.m_pos = {20 + i % 100 * 20, 20 + i / 100 * 20};
    nodes.push_back(net.AddNode(n));
  }
  for (int i = 0; i < states; ++i)
    for (int d = 1; d <= 3; ++d) {
      CNetArc a;
      a.m_prob = d == 1 ? 0.5 : 0.25;
      net.AddArc(a, nodes[static_cast<size_t>(i)], nodes[static_cast<size_t>((i + d) % states)]);
    }
  doc.NewFromContents(contents);
}

class StalePanelsTest : public AppTest {
 protected:
  // The window with both docks shown, every run of the document, the plot
  // and the analysis on a worker.
  CMainFrame& StartWithDocks() {
    CMainFrame& frame = Start();
    Doc().SetBackgroundComputation(true, 0);
    frame.GetAnalysisPanel()->Runner().SetBackgroundFrom(0);
    frame.GetPlotPanel()->SetBackgroundFrom(0);
    frame.ExecuteCommand(ID_VIEW_ANALYSIS);
    frame.ExecuteCommand(ID_VIEW_PLOT);
    EXPECT_TRUE(frame.GetAnalysisPanel()->isVisible());
    EXPECT_TRUE(frame.GetPlotPanel()->isVisible());
    return frame;
  }
  CWendrelDoc& Doc() { return m_app->GetDocument(); }
  bool AllCurrent(CMainFrame& frame) {
    return Doc().ResultsCurrent() && frame.GetAnalysisPanel()->IsCurrent() &&
           frame.GetPlotPanel()->IsCurrent();
  }
  QLabel* StatusLabel(CMainFrame& frame, const char* name) {
    return frame.statusBar()->findChild<QLabel*>(QString::fromLatin1(name));
  }
  QLabel* PanelLabel(CMainFrame& frame, const char* name) {
    return frame.GetAnalysisPanel()->findChild<QLabel*>(QString::fromLatin1(name));
  }
  QStringList CurveNames(CMainFrame& frame) {
    QStringList names;
    for (QAbstractSeries* s : frame.GetPlotPanel()->Chart()->series()) names << s->name();
    return names;
  }
};

// Opening a file while the docks show the chain of before: at once, before
// any result of the new file, neither dock shows the old file's numbers or
// curves, and both say that they are computing.
TEST_F(StalePanelsTest, OpeningAFileTakesTheOldContentsOutOfTheDocksAtOnce) {
  const QString large = TempPath("large.net");
  {
    CWendrelDoc other;
    BuildRing(other, 20000);
    QString error;
    ASSERT_TRUE(WriteWholeFile(large, other.SaveToBuffer(), &error)) << error.toStdString();
  }
  CMainFrame& frame = StartWithDocks();
  BuildRing(Doc(), 7);
  ASSERT_TRUE(Await([&] { return AllCurrent(frame); }));
  const QString oldCounts = PanelLabel(frame, "analysisCounts")->text();
  ASSERT_FALSE(oldCounts.isEmpty());
  ASSERT_TRUE(CurveNames(frame).contains(QStringLiteral("n6")));

  m_prompts.answers.push_back(IUserPrompts::Answer::No);
  m_prompts.openNames.push_back(large);
  frame.ExecuteCommand(ID_FILE_OPEN);
  ASSERT_EQ(Doc().GetNetwork().NodeCount(), 20000);
  ASSERT_FALSE(frame.GetAnalysisPanel()->IsCurrent());

  QLabel* counts = PanelLabel(frame, "analysisCounts");
  EXPECT_TRUE(counts->text().isEmpty() || !counts->isEnabled())
      << "the old file's summary shows as current: " << counts->text().toStdString();
  EXPECT_NE(counts->text(), oldCounts);
  const CAnalysisTableModel& table = frame.GetAnalysisPanel()->StatesModel();
  EXPECT_TRUE(table.rowCount() == 0 || table.IsStale());
  auto* analysing = frame.GetAnalysisPanel()->findChild<QProgressBar*>("analysisProgress");
  EXPECT_TRUE(analysing->isVisible()) << Text(panel_text::kAnalysing).toStdString();

  EXPECT_FALSE(CurveNames(frame).contains(QStringLiteral("n6")))
      << "the old file's curves are still drawn";
  EXPECT_TRUE(frame.GetPlotPanel()->StatusText().startsWith(Text(plot_text::kComputing)))
      << frame.GetPlotPanel()->StatusText().toStdString();

  // And when the results come, they are the new file's.
  ASSERT_TRUE(Await([&] { return AllCurrent(frame); }));
  EXPECT_TRUE(counts->isEnabled());
  EXPECT_TRUE(counts->text().contains(QStringLiteral("20000")) ||
              counts->text().contains(QStringLiteral("20,000")))
      << counts->text().toStdString();
}

// On a large chain the analysis dock takes the chain out on a turn of the
// event loop after the edit's own, so the window answers in between. Until
// then it shows the table of before as stale, says that it is analysing, and
// a click on a row of a state that is gone selects nothing.
TEST_F(StalePanelsTest, ALargeChainIsTakenOutAfterTheEditAndNothingGoneCanBeSelected) {
  CMainFrame& frame = StartWithDocks();
  BuildRing(Doc(), 8000, 50);
  ASSERT_TRUE(Await([&] { return AllCurrent(frame); }));
  CAnalysisPanel* panel = frame.GetAnalysisPanel();
  const CAnalysisTableModel& table = panel->StatesModel();
  ASSERT_EQ(table.rowCount(), 8000);

  // The state on the first row goes.
  Doc().SelectNode(NodeHandle(&*Doc().GetNetwork().Nodes().begin()), false);
  Doc().DeleteSelection();
  EXPECT_FALSE(panel->IsCurrent());
  EXPECT_TRUE(table.IsStale());
  EXPECT_EQ(table.rowCount(), 8000);
  auto* analysing = panel->findChild<QProgressBar*>("analysisProgress");
  EXPECT_TRUE(analysing->isVisible()) << Text(panel_text::kAnalysing).toStdString();
  auto* view = panel->findChild<QTableView*>("analysisStates");
  ASSERT_TRUE(view);
  const QRect first = view->visualRect(table.index(0, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
  EXPECT_TRUE(Doc().SelectedNodes().empty());

  ASSERT_TRUE(Await([&] { return AllCurrent(frame); }));
  EXPECT_FALSE(table.IsStale());
  EXPECT_EQ(table.rowCount(), 7999);
  EXPECT_FALSE(analysing->isVisible());
}

// Esc during a computation stops every run: the labels', the plot's and the
// analysis'. What each keeps from before the change is marked as stale (the
// status bar, the plot's line, the analysis greyed with a note) until the
// next change computes it again.
TEST_F(StalePanelsTest, EscStopsEveryRunAndMarksWhatStaysAsStale) {
  CMainFrame& frame = StartWithDocks();
  BuildRing(Doc(), 60000, 10);
  ASSERT_TRUE(Await([&] { return AllCurrent(frame); }));
  QLabel* stale = StatusLabel(frame, "staleResultsLabel");
  ASSERT_TRUE(stale);
  EXPECT_FALSE(stale->isVisible());

  // A change whose runs take long: a million steps, and a target whose
  // passage times the analysis must solve for.
  Doc().Settings().m_iterations = 1000000;
  Doc().ApplySettings();
  frame.GetAnalysisPanel()->SetTarget(NodeHandle(&Doc().GetNetwork().Nodes().back()));
  ASSERT_TRUE(Await([&] { return frame.GetPlotPanel()->IsComputing(); }));
  ASSERT_TRUE(Doc().IsComputing());
  ASSERT_TRUE(frame.GetAnalysisPanel()->Runner().IsRunning());

  QTest::keyClick(frame.GetView(), Qt::Key_Escape);
  EXPECT_FALSE(Doc().IsComputing());
  EXPECT_FALSE(frame.GetPlotPanel()->IsComputing());
  EXPECT_FALSE(frame.GetAnalysisPanel()->Runner().IsRunning());
  QCoreApplication::processEvents();

  EXPECT_TRUE(stale->isVisible());
  EXPECT_EQ(stale->text(), Text(app_text::kResultsStale));
  EXPECT_EQ(frame.GetPlotPanel()->StatusText(), Text(plot_text::kStopped));
  EXPECT_FALSE(frame.GetPlotPanel()->IsCurrent());
  EXPECT_EQ(PanelLabel(frame, "analysisMessage")->text(), Text(panel_text::kAnalysisStopped));
  EXPECT_TRUE(frame.GetAnalysisPanel()->StatesModel().IsStale());
  EXPECT_FALSE(PanelLabel(frame, "analysisCounts")->isEnabled());
  EXPECT_FALSE(frame.GetAnalysisPanel()->IsCurrent());

  // The next change computes everything again and the marks go.
  Doc().Settings().m_iterations = 12;
  frame.GetAnalysisPanel()->SetTarget({});
  Doc().ApplySettings();
  ASSERT_TRUE(Await([&] { return AllCurrent(frame); }));
  EXPECT_FALSE(stale->isVisible());
  EXPECT_TRUE(frame.GetPlotPanel()->StatusText().isEmpty())
      << frame.GetPlotPanel()->StatusText().toStdString();
  EXPECT_FALSE(PanelLabel(frame, "analysisMessage")->isVisible());
  EXPECT_FALSE(frame.GetAnalysisPanel()->StatesModel().IsStale());
  EXPECT_TRUE(PanelLabel(frame, "analysisCounts")->isEnabled());
}

}  // namespace

// The study dock: hidden until the View menu shows it, computing nothing
// meanwhile; Esc in the drawing stops its run as it stops the others'.
TEST_F(StalePanelsTest, TheStudyDockComesFromTheViewMenuAndEscStopsItsRun) {
  CMainFrame& frame = Start();
  CStudyPanel* study = frame.GetStudyPanel();
  ASSERT_TRUE(study);
  {
    CDocumentContents contents;
    contents.settings.m_variablesText = "p 0.5 q 0.5";
    contents.settings.ParseVariables();
    CNetwork& net = contents.net;
    std::vector<NodeHandle> nodes;
    for (int i = 0; i < 30; ++i) {
      CNetNode n;
      n.m_kind = i == 0 ? NODE_INITIAL : NODE_STATE;
      n.m_name = "n" + std::to_string(i);
      n.m_pos = {20 + i * 20, 20};
      nodes.push_back(net.AddNode(n));
    }
    for (int i = 0; i < 30; ++i)
      for (const char* var : {"p", "q"}) {
        CNetArc a;
        a.m_var = var;
        a.m_prob = 0.5;
        net.AddArc(a, nodes[static_cast<size_t>(i)],
                   nodes[static_cast<size_t>((i + (*var == 'p' ? 1 : 29)) % 30)]);
      }
    Doc().NewFromContents(contents);
  }
  EXPECT_TRUE(study->isHidden());
  EXPECT_FALSE(frame.GetAction(ID_VIEW_STUDY)->isChecked());
  study->TiedEdit()->setPlainText(QStringLiteral("q = 1 - p"));
  study->StepsBox()->setValue(200000);
  study->PointsBox(0)->setValue(10001);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(study->IsComputing());
  EXPECT_EQ(study->Points(), nullptr);

  frame.ExecuteCommand(ID_VIEW_STUDY);
  EXPECT_TRUE(study->isVisible());
  EXPECT_TRUE(frame.GetAction(ID_VIEW_STUDY)->isChecked());
  EXPECT_EQ(frame.dockWidgetArea(study), Qt::BottomDockWidgetArea);
  ASSERT_TRUE(Await([&] { return study->IsComputing(); }));
  QTest::keyClick(frame.GetView(), Qt::Key_Escape);
  EXPECT_FALSE(study->IsComputing());
  EXPECT_EQ(study->StatusText(), Text(study_text::kStopped));

  // A small study runs to its end; the menu hides the dock again.
  study->PointsBox(0)->setValue(11);
  study->StepsBox()->setValue(10);
  ASSERT_TRUE(Await([&] { return study->IsCurrent() && study->Points(); }));
  EXPECT_EQ(study->Points()->size(), 11u);
  frame.ExecuteCommand(ID_VIEW_STUDY);
  EXPECT_TRUE(study->isHidden());
  EXPECT_FALSE(frame.GetAction(ID_VIEW_STUDY)->isChecked());
}
