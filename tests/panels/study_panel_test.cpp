/*
 * Drives a study panel through its own widgets and compares what it shows with two references: the
 * CSV printed by the command-line sweep and a study run directly on the document's network. The
 * base fixture owns a document and a panel built on it. A test builds a small Markov chain, shows
 * the panel, fills in the fields and then lets the event loop run until the points are current,
 * because results arrive only while events are processed. After that it reads points, chart
 * series, heat map pixels, status text or CSV bytes. The derived fixture adds a ring of states and
 * a study long enough to be hidden, stopped or changed while it runs.
 */
#include "study_panel.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cmath>
#include <string>
#include <vector>

#include "document_host.h"
#include "network.h"
#include "study_heat_map.h"
#include "texts_study.h"
#include "variables.h"
#include "wendrel_doc.h"

namespace {

QString Text(const char* text) {
  return QString::fromUtf8(text);
}

// Keeps the event loop turning until the condition holds or the time is up. The condition is
// evaluated once more at the end, so one that becomes true in the last pass still counts.
bool Await(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Without this pause the loop would spin at full speed whenever no events are pending.
    QThread::msleep(1);
  }
  return done();
}

// The output of the command-line tool.
QByteArray RunCli(const QStringList& args, int* status) {
  // WENDREL_CLI has to be a string literal from the build, since QStringLiteral accepts nothing
  // else. A tool that crashes yields status -1, which a check for 0 cannot mistake for success.
  QProcess p;
  // The arguments go to the process as a list, without a shell, so expressions with brackets and ^
  // need no quoting.
  p.start(QStringLiteral(WENDREL_CLI), args);
  p.waitForFinished(60000);
  *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return p.readAllStandardOutput();
}

// The fixture is the document's host as well as the test, with host methods that do nothing, so no
// main window is needed.
class StudyPanelTest : public ::testing::Test, public IDocumentHost {
 protected:
  void SetUp() override {
    doc.SetHost(this);
    panel = std::make_unique<CStudyPanel>(doc);
    panel->resize(700, 600);
  }
  // The host is this fixture, whose destructor goes on to destroy the document. Detaching first
  // keeps the document from holding a pointer to a host that is half gone.
  void TearDown() override { doc.SetHost(nullptr); }
  CRect GetMainWindowRect() const override { return {}; }
  void ResizeMainWindow(int, int) override {}

  NodeHandle State(const char* name, CPoint p, bool initial = false) {
    const NodeHandle n = doc.AddState(p);
    doc.SetNodeProperties(n, name, initial);
    return n;
  }
  // The probability is given as text, either the name of a variable such as "p" or a number such
  // as "0".
  ArcHandle Arc(NodeHandle from, NodeHandle to, const char* prob) {
    doc.BeginArc();
    const ArcHandle a = doc.FinishArc(from, to);
    doc.SetArcProperties(a, 0, prob);
    return a;
  }
  // The order matters: ParseVariables takes no argument and has only the stored text to work on,
  // and ApplySettings comes last so that the document takes over the parsed values. Line breaks
  // and plain spaces both occur as separators in the texts passed here.
  void SetVariables(const char* text) {
    doc.Settings().m_variablesText = text;
    doc.Settings().ParseVariables();
    doc.ApplySettings();
  }
  // Reads the parsed variables, not the text, so a test sees the values in effect.
  double Variable(const char* name) const {
    return LookupVariable(doc.Settings().m_variables, name);
  }

  // S moves to W with p and to L with r; from W, p leads on to X and q
  // back to S. X and L have no way out.
  void BuildChain() {
    S = State("S", {60, 100}, true);
    W = State("W", {200, 40});
    L = State("L", {200, 180});
    X = State("X", {340, 40});
    Arc(S, W, "p");
    Arc(S, L, "r");
    Arc(W, X, "p");
    Arc(W, S, "q");
    // At S, p + r is 0.75, so S keeps 0.25 for staying. At W, p + q is exactly 1.
    SetVariables("p 0.25\r\nq 0.75\r\nr 0.5\r\n");
    doc.ClearSelection();
  }

  // Sets a line edit as the user does: its text, then Enter.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    // Deleting the selection first makes the typed text replace the old one. With an empty text no
    // further characters are sent and the field ends up blank.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // Fills the first variable row, the tied variables and the measure only. The second variable,
  // the shown states, the target and the steps keep whatever an earlier call left in them, so a
  // test must set or clear those itself.
  void Define(const QString& from, const QString& to, int points, const QString& tied,
              StudyMeasure measure) {
    panel->VariableBox(0)->setCurrentText(QStringLiteral("p"));
    Type(panel->FromEdit(0), from);
    Type(panel->ToEdit(0), to);
    panel->PointsBox(0)->setValue(points);
    panel->TiedEdit()->setPlainText(tied);
    panel->SetMeasure(measure);
  }
  ::testing::AssertionResult AwaitCurrent() {
    // Both conditions are needed: after a stopped run the panel still has the points of the run
    // before, but they are not current. An edit must already have made IsCurrent false when this
    // is called, or the wait ends at once on the old points.
    if (Await([&] { return panel->IsCurrent() && panel->Points(); }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status: " << panel->StatusText().toStdString();
  }
  // The series of a state's curve (the marker left out), in order.
  std::vector<QLineSeries*> Runs(const QString& state) const {
    // A state has one series for each unbroken stretch of points, all with the state's name. The
    // empty object name separates them from the marker, and the cast relies on these series being
    // line series.
    std::vector<QLineSeries*> runs;
    for (QAbstractSeries* s : panel->Chart()->series())
      if (s->name() == state && s->objectName().isEmpty())
        runs.push_back(static_cast<QLineSeries*>(s));
    return runs;
  }
  // Gives null when the chart has no marker, so callers check the result before they use it.
  QLineSeries* Marker() const {
    for (QAbstractSeries* s : panel->Chart()->series())
      if (s->objectName() == QStringLiteral("studyCurrentValue"))
        return static_cast<QLineSeries*>(s);
    return nullptr;
  }
  // Saves the document as it is now and runs the sweep on that file, so both sides work from the
  // same chain and the same variables. The study itself has to be repeated in the arguments.
  QByteArray CliSweep(const QStringList& study) {
    const QString path = dir.filePath(QStringLiteral("chain.net"));
    QString error;
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(doc.OnSaveDocument(path, &error)) << error.toStdString();
    int status = -1;
    const QByteArray out = RunCli(QStringList{QStringLiteral("sweep"), path} + study, &status);
    EXPECT_EQ(status, 0);
    return out;
  }

  QTemporaryDir dir;
  // Declared before the panel, which refers to it: members are destroyed in reverse order, so the
  // panel goes first.
  CWendrelDoc doc;
  std::unique_ptr<CStudyPanel> panel;
  NodeHandle S, W, L, X;
};

TEST_F(StudyPanelTest, TheDocksNumbersAndCsvAreTheCommandLineSweeps) {
  BuildChain();
  panel->show();
  // r tied to p: the points with p > 0.5 make r negative, those below 0.1
  // leave S with some probability of staying; every p beyond 1 is invalid.
  struct Case {
    // The first five fields are what is entered in the panel and the last is the same study as
    // sweep arguments. The two must be changed together. Ranges include both ends: 13 points from
    // 0 to 1.2 lie 0.1 apart, so 1.1 and 1.2 are the ones beyond 1.
    const char* from;
    const char* to;
    int points;
    StudyMeasure measure;
    const char* target;
    QStringList cli;
  };
  const Case cases[] = {
      {"0",
       "1.2",
       13,
       StudyMeasure::Probability,
       "",
       {"--vary", "p=0:1.2:13", "--set", "r=1-p", "--set", "q=1-p", "--measure", "probability",
        "--steps", "7"}},
      {"0.05",
       "0.95",
       19,
       StudyMeasure::HittingProbability,
       "X",
       {"--vary", "p=0.05:0.95:19", "--set", "r=1-p", "--set", "q=1-p", "--measure",
        "hitting_probability", "--target", "X"}},
      {"0.05",
       "0.95",
       7,
       StudyMeasure::PassageTime,
       "W",
       {"--vary", "p=0.05:0.95:7", "--set", "r=1-p", "--set", "q=1-p", "--measure", "passage_time",
        "--target", "W"}},
      {"0.1",
       "1",
       10,
       StudyMeasure::Absorption,
       "X",
       {"--vary", "p=0.1:1:10", "--set", "r=1-p", "--set", "q=1-p", "--measure", "absorption:X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cli.join(' ').toStdString());
    // Matches the --steps 7 of the first case. The other cases pass no steps and are still
    // expected to give identical output.
    panel->StepsBox()->setValue(7);
    Define(c.from, c.to, c.points, QStringLiteral("r = 1 - p\nq = 1 - p"), c.measure);
    Type(panel->TargetEdit(), QString::fromUtf8(c.target));
    ASSERT_TRUE(AwaitCurrent()) << panel->StatusText().toStdString();
    const QByteArray cli = CliSweep(c.cli);
    ASSERT_FALSE(cli.isEmpty());
    EXPECT_EQ(panel->CsvBytes().toStdString(), cli.toStdString());
    // The file the context menu saves is that text too.
    const QString path = dir.filePath(QStringLiteral("study.csv"));
    // The first callback answers the request for a file name without a dialog, and the second
    // turns a reported error into a test failure.
    panel->SetPrompts([&](const QString&, const QString&, const QString&) { return path; },
                      [](const QString& error) { ADD_FAILURE() << error.toStdString(); });
    std::unique_ptr<QMenu> menu(panel->CreateContextMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 3);
    for (QAction* a : menu->actions()) EXPECT_TRUE(a->isEnabled());
    // The actions are addressed by position, and the third is the one that writes the CSV file.
    // Reordering the menu breaks this test.
    menu->actions()[2]->trigger();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), cli.toStdString());
  }
}

TEST_F(StudyPanelTest, TwoVariablesGiveAHeatMapOfTheSameNumbersAsTheSweep) {
  BuildChain();
  panel->show();
  // Choosing a second variable turns the study into a grid of 7 x 5 = 35 points and the display
  // from the chart to the heat map.
  panel->VariableBox(1)->setCurrentText(QStringLiteral("r"));
  Type(panel->FromEdit(1), QStringLiteral("0"));
  Type(panel->ToEdit(1), QStringLiteral("0.8"));
  panel->PointsBox(1)->setValue(5);
  // The order given here is the order of the values in each point: values[0] belongs to L and
  // values[1] to X.
  panel->StatesEdit()->setText(QStringLiteral("L, X"));
  Define(QStringLiteral("0"), QStringLiteral("0.6"), 7, QStringLiteral("q = 1 - p"),
         StudyMeasure::Limit);
  ASSERT_TRUE(AwaitCurrent()) << panel->StatusText().toStdString();
  const QByteArray cli = CliSweep({"--vary", "p=0:0.6:7", "--vary", "r=0:0.8:5", "--set", "q=1-p",
                                   "--measure", "limit", "--state", "L,X"});
  EXPECT_EQ(panel->CsvBytes().toStdString(), cli.toStdString());
  EXPECT_TRUE(panel->HeatMap()->isVisible());
  EXPECT_FALSE(panel->ChartView()->isVisible());
  // Each cell has the colour of its value of the shown state, grey where
  // p + r > 1 leaves no value; the cross at p = 0.25, r = 0.5 is drawn.
  QImage image = panel->HeatMap()->grab().toImage();
  const std::vector<StudyPoint>& points = *panel->Points();
  int grey = 0;
  for (int64_t i = 0; i < static_cast<int64_t>(points.size()); ++i) {
    QPoint at = panel->HeatMap()->CellCentre(i);
    // CellCentre and PointAt have to be inverses, or the pixel read below would belong to another
    // cell. A cell must also reach at least 3 pixels beyond its centre for the shifted pixel to
    // stay inside it.
    ASSERT_EQ(panel->HeatMap()->PointAt(at), i);
    const std::optional<double>& v = points[static_cast<size_t>(i)].values[0];
    const QColor want = v ? panel->HeatMap()->ColourOf(*v) : CStudyHeatMap::NoValueColour();
    if (!v) ++grey;
    // Away from the cross.
    at += QPoint(3, 3);
    EXPECT_EQ(QColor(image.pixel(at)).name(), want.name()) << i;
  }
  // Makes sure the grey branch was really exercised, for example by p = 0.5 with r = 0.6, where
  // the sum is 1.1.
  EXPECT_GT(grey, 0);
  // The second state shown instead.
  panel->ShownStateBox()->setCurrentIndex(1);
  // The earlier image is a snapshot, so the widget is grabbed again after the other state is
  // chosen.
  image = panel->HeatMap()->grab().toImage();
  const std::optional<double>& last = points.front().values[1];
  ASSERT_TRUE(last);
  EXPECT_EQ(QColor(image.pixel(panel->HeatMap()->CellCentre(0) + QPoint(3, 3))).name(),
            panel->HeatMap()->ColourOf(*last).name());
}

TEST_F(StudyPanelTest, PointsWithoutValueBreakTheCurves) {
  BuildChain();
  panel->show();
  // r = 1.1 - p - (p - 0.5)^2 ... makes p + r > 1 for p within 0.5 +- 0.316:
  // the points 0.2 .. 0.8 have no value, 0, 0.1 and 0.9 have.
  panel->StepsBox()->setValue(3);
  // With this r, p + r = 1.1 - (p - 0.5)^2. That gives 0.94 at p = 0.1, 1.01 at 0.2 and 0.8, and
  // 0.94 again at 0.9.
  Define(QStringLiteral("0"), QStringLiteral("0.9"), 10,
         QStringLiteral("r = 1 - p + 0.1 - (p - 0.5)^2\nq = 1 - p"), StudyMeasure::Probability);
  ASSERT_TRUE(AwaitCurrent()) << panel->StatusText().toStdString();
  for (const char* state : {"S", "W", "L", "X"}) {
    SCOPED_TRACE(state);
    const std::vector<QLineSeries*> runs = Runs(QString::fromUtf8(state));
    // One run holds the points 0 and 0.1, the other just 0.9. A run of a single point still gets a
    // series of its own.
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0]->count(), 2);
    EXPECT_DOUBLE_EQ(runs[0]->at(1).x(), 0.1);
    ASSERT_EQ(runs[1]->count(), 1);
    EXPECT_DOUBLE_EQ(runs[1]->at(0).x(), 0.9);
  }
  int invalid = 0;
  for (const StudyPoint& p : *panel->Points()) {
    // The bounds lie halfway between grid points, so rounding in 0.2 or 0.8 cannot move a point to
    // the other side.
    const bool inside = p.variables[0] > 0.15 && p.variables[0] < 0.85;
    EXPECT_EQ(!p.reason.empty(), inside) << p.variables[0];
    invalid += inside;
  }
  EXPECT_EQ(invalid, 7);
  EXPECT_TRUE(panel->StatusText().contains(QStringLiteral("7")))
      << panel->StatusText().toStdString();
  // The CSV has the empty cells and reasons the sweep writes.
  EXPECT_EQ(panel->CsvBytes().toStdString(),
            CliSweep({"--vary", "p=0:0.9:10", "--set", "r=1-p+0.1-(p-0.5)^2", "--set", "q=1-p",
                      "--measure", "probability", "--steps", "3"})
                .toStdString());
  // The current value of p, 0.25, is marked across the whole height.
  QLineSeries* marker = Marker();
  ASSERT_NE(marker, nullptr);
  ASSERT_EQ(marker->count(), 2);
  EXPECT_DOUBLE_EQ(marker->at(0).x(), 0.25);
  EXPECT_DOUBLE_EQ(marker->at(1).x(), 0.25);
}

TEST_F(StudyPanelTest, LogAxesWhereTheValuesAllowThem) {
  BuildChain();
  panel->show();
  Define(QStringLiteral("0.01"), QStringLiteral("0.5"), 11, QStringLiteral("r = 1 - p\nq = 1 - p"),
         StudyMeasure::HittingProbability);
  Type(panel->TargetEdit(), QStringLiteral("X"));
  // Only S is shown because L has no way out: its chance of reaching X is 0, which a logarithmic
  // axis cannot show. From S the chance is positive for every p in this range.
  Type(panel->StatesEdit(), QStringLiteral("S"));
  ASSERT_TRUE(AwaitCurrent());
  const auto isLog = [&](Qt::Orientation o) {
    return panel->Chart()->axes(o).front()->type() == QAbstractAxis::AxisTypeLogValue;
  };
  EXPECT_FALSE(isLog(Qt::Horizontal));
  panel->LogAxesBox()->setChecked(true);
  EXPECT_TRUE(isLog(Qt::Horizontal));
  EXPECT_TRUE(isLog(Qt::Vertical));
  EXPECT_FALSE(panel->StatusText().contains(Text(study_text::kNoLogAxes)));
  // From 0 neither can be: p is 0 there, and so is the chance of reaching X.
  Type(panel->FromEdit(0), QStringLiteral("0"));
  ASSERT_TRUE(AwaitCurrent());
  EXPECT_FALSE(isLog(Qt::Horizontal));
  EXPECT_FALSE(isLog(Qt::Vertical));
  EXPECT_TRUE(panel->StatusText().contains(Text(study_text::kNoLogAxes)));
  // Leaving p = 0 out, both are again.
  Type(panel->FromEdit(0), QStringLiteral("0.001"));
  ASSERT_TRUE(AwaitCurrent());
  EXPECT_TRUE(isLog(Qt::Horizontal));
  EXPECT_TRUE(isLog(Qt::Vertical));
  EXPECT_FALSE(panel->StatusText().contains(Text(study_text::kNoLogAxes)));
}

TEST_F(StudyPanelTest, BadInputMarksTheFieldAndComputesNothing) {
  BuildChain();
  panel->show();
  Define(QStringLiteral("0"), QStringLiteral("1"), 11, QStringLiteral("q = 1 - p"),
         StudyMeasure::Probability);
  ASSERT_TRUE(AwaitCurrent());
  // Taken before anything is spoiled, to show later that bad input leaves the text, the history
  // and the modified flag of the document alone.
  const std::string variablesBefore = doc.Settings().m_variablesText;
  const int historyBefore = doc.HistorySize();
  const bool modifiedBefore = doc.IsModified();
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::function<std::vector<QWidget*>()> fields;
  };
  // An error in the range as a whole marks all four widgets of the row, while a single text that
  // is not a number marks just its own field.
  const auto rangeRow = [&] {
    return std::vector<QWidget*>{panel->VariableBox(0), panel->FromEdit(0), panel->ToEdit(0),
                                 panel->PointsBox(0)};
  };
  const Case cases[] = {
      {"not a number", [&] { Type(panel->FromEdit(0), QStringLiteral("abc")); },
       [&] { return std::vector<QWidget*>{panel->FromEdit(0)}; }},
      {"from above to",
       [&] {
         Type(panel->FromEdit(0), QStringLiteral("0.9"));
         Type(panel->ToEdit(0), QStringLiteral("0.1"));
       },
       rangeRow},
      {"no points", [&] { panel->PointsBox(0)->setValue(0); }, rangeRow},
      {"unknown name", [&] { panel->TiedEdit()->setPlainText(QStringLiteral("q = 1 - zz")); },
       [&] { return std::vector<QWidget*>{panel->TiedEdit()}; }},
      {"division by zero",
       [&] { panel->TiedEdit()->setPlainText(QStringLiteral("q = 1 / (p - p)")); },
       [&] { return std::vector<QWidget*>{panel->TiedEdit()}; }},
      {"not an assignment", [&] { panel->TiedEdit()->setPlainText(QStringLiteral("q 1 - p")); },
       [&] { return std::vector<QWidget*>{panel->TiedEdit()}; }},
      {"no such state", [&] { Type(panel->StatesEdit(), QStringLiteral("S, nowhere")); },
       [&] { return std::vector<QWidget*>{panel->StatesEdit()}; }},
      {"no target",
       [&] {
         panel->SetMeasure(StudyMeasure::HittingProbability);
         Type(panel->TargetEdit(), QString());
       },
       [&] { return std::vector<QWidget*>{panel->TargetEdit()}; }},
      {"no such target",
       [&] {
         panel->SetMeasure(StudyMeasure::PassageTime);
         Type(panel->TargetEdit(), QStringLiteral("Y"));
       },
       [&] { return std::vector<QWidget*>{panel->TargetEdit()}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    // The marks come with a delay, so they have to be waited for.
    ASSERT_TRUE(Await([&] { return !panel->MarkedFields().empty(); }));
    QApplication::processEvents();
    const std::vector<QWidget*> want = c.fields();
    for (QWidget* w : want) {
      // Looks for each expected widget among the marked ones, so further marks would not fail the
      // test.
      EXPECT_NE(std::find(panel->MarkedFields().begin(), panel->MarkedFields().end(), w),
                panel->MarkedFields().end())
          << w->objectName().toStdString();
      EXPECT_TRUE(w->styleSheet().contains(QStringLiteral("border")))
          << w->objectName().toStdString();
    }
    EXPECT_FALSE(panel->IsComputing());
    // Bad input discards the earlier points, unlike a stopped run, which keeps them.
    EXPECT_EQ(panel->Points(), nullptr);
    EXPECT_FALSE(panel->StatusText().isEmpty());
    std::unique_ptr<QMenu> menu(panel->CreateContextMenu(nullptr));
    for (QAction* a : menu->actions()) EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(doc.Settings().m_variablesText, variablesBefore);
    EXPECT_EQ(doc.HistorySize(), historyBefore);
    EXPECT_EQ(doc.IsModified(), modifiedBefore);
    // Put right again: the marks go and the points come.
    Define(QStringLiteral("0"), QStringLiteral("1"), 11, QStringLiteral("q = 1 - p"),
           StudyMeasure::Probability);
    // Define does not touch the shown states, so the "S, nowhere" case has to be cleared here. The
    // target may stay as it is, since the probability measure is expected to give no mark for it.
    Type(panel->StatesEdit(), QString());
    ASSERT_TRUE(AwaitCurrent());
    EXPECT_TRUE(panel->MarkedFields().empty());
    for (QWidget* w : want) EXPECT_TRUE(w->styleSheet().isEmpty());
  }
  // A line half typed is not marked at once: only after a pause in typing.
  panel->TiedEdit()->setFocus();
  panel->TiedEdit()->moveCursor(QTextCursor::End);
  QTest::keyClick(panel->TiedEdit(), Qt::Key_Return);
  QTest::keyClicks(panel->TiedEdit(), QStringLiteral("r = 1 -"));
  // These passes do not sleep, so they are meant to finish well within the panel's typing pause. A
  // slow loop here could let the mark appear too early.
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  EXPECT_TRUE(panel->MarkedFields().empty());
  EXPECT_FALSE(panel->IsCurrent());
  ASSERT_TRUE(Await([&] { return !panel->MarkedFields().empty(); }));
  EXPECT_EQ(panel->MarkedFields(), std::vector<QWidget*>{panel->TiedEdit()});
}

// A ring of `n` states, each moving on with p and back with q: long to
// compute at many points and steps.
class StudyPanelRunTest : public StudyPanelTest {
 protected:
  // Makes state i an end of two outgoing arcs, p to its successor and q to its predecessor. Adding
  // n - 1 instead of subtracting 1 keeps the index from going negative: with n = 5, state 0 goes
  // back to state 4.
  void BuildRing(int n) {
    ring.clear();
    // States are laid out 50 to a row, 10 units apart: state 57 lands at x = 110, y = 50.
    for (int i = 0; i < n; ++i)
      ring.push_back(State(("R" + std::to_string(i)).c_str(),
                           {40 + 10 * (i % 50), 40 + 10 * (i / 50)}, i == 0));
    for (int i = 0; i < n; ++i) {
      Arc(ring[static_cast<size_t>(i)], ring[static_cast<size_t>((i + 1) % n)], "p");
      Arc(ring[static_cast<size_t>(i)], ring[static_cast<size_t>((i + n - 1) % n)], "q");
    }
    SetVariables("p 0.5 q 0.5");
  }
  std::vector<NodeHandle> ring;
  // 10001 points of 200000 steps make about two billion steps in all, so a test can rely on
  // catching the run before it ends.
  void DefineLong() {
    panel->StepsBox()->setValue(200000);
    Define(QStringLiteral("0"), QStringLiteral("1"), 10001, QStringLiteral("q = 1 - p"),
           StudyMeasure::Probability);
  }
};

TEST_F(StudyPanelRunTest, HiddenItComputesNothingAndCatchesUpWhenShown) {
  BuildRing(5);
  Define(QStringLiteral("0"), QStringLiteral("1"), 5, QStringLiteral("q = 1 - p"),
         StudyMeasure::Probability);
  // Gives a computation that should not start the chance to show itself before the checks.
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_FALSE(panel->IsComputing());
  EXPECT_EQ(panel->Points(), nullptr);
  SetVariables("p 0.4 q 0.6");
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  EXPECT_FALSE(panel->IsComputing());
  EXPECT_EQ(panel->Points(), nullptr);
  panel->show();
  ASSERT_TRUE(AwaitCurrent());
  EXPECT_EQ(panel->Points()->size(), 5u);
  // Hidden in the middle of a long run: it stops, and nothing arrives.
  DefineLong();
  ASSERT_TRUE(Await([&] { return panel->IsComputing(); }));
  panel->hide();
  // Checked without processing events in between: hiding must have stopped the run by the time
  // hide returns.
  EXPECT_FALSE(panel->IsComputing());
  for (int i = 0; i < 50; ++i) QApplication::processEvents();
  // The five points of the earlier study remain. A late result of the long run would have brought
  // 10001.
  EXPECT_EQ(panel->Points()->size(), 5u);
  EXPECT_FALSE(panel->IsCurrent());
}

TEST_F(StudyPanelRunTest, AChangeRestartsTheRunAndEscOrTheButtonStopsIt) {
  BuildRing(40);
  panel->show();
  panel->StepsBox()->setValue(20);
  Define(QStringLiteral("0"), QStringLiteral("1"), 11, QStringLiteral("q = 1 - p"),
         StudyMeasure::Probability);
  ASSERT_TRUE(AwaitCurrent());
  // A copy, because the panel may replace its own vector when it computes again.
  const std::vector<StudyPoint> before = *panel->Points();
  DefineLong();
  ASSERT_TRUE(Await([&] { return panel->IsComputing(); }));
  EXPECT_TRUE(panel->StatusText().startsWith(Text(study_text::kComputing)));
  EXPECT_TRUE(panel->CancelButton()->isEnabled());
  // Esc in the dock: the run stops; the curves of before stay, marked.
  QTest::keyClick(panel->FromEdit(0), Qt::Key_Escape);
  EXPECT_FALSE(panel->IsComputing());
  EXPECT_EQ(panel->StatusText(), Text(study_text::kStopped));
  ASSERT_NE(panel->Points(), nullptr);
  EXPECT_EQ(panel->Points()->size(), before.size());
  EXPECT_FALSE(panel->IsCurrent());
  // A change of the chain starts it again; the button stops it too.
  SetVariables("p 0.5 q 0.5 z 0.5");
  ASSERT_TRUE(Await([&] { return panel->IsComputing(); }));
  QTest::mouseClick(panel->CancelButton(), Qt::LeftButton);
  EXPECT_FALSE(panel->IsComputing());
  EXPECT_EQ(panel->StatusText(), Text(study_text::kStopped));
  // A change of the options in the middle of a run: that run is dropped,
  // and what arrives is of the options as they are after it.
  SetVariables("p 0.5 q 0.5");
  ASSERT_TRUE(Await([&] { return panel->IsComputing(); }));
  panel->StepsBox()->setValue(20);
  panel->PointsBox(0)->setValue(11);
  // An arc with probability 0 changes the network without disturbing the sum p + q = 1 at its
  // state, so the points remain valid.
  Arc(ring[0], ring[2], "0");
  ASSERT_TRUE(AwaitCurrent());
  // The reference is computed here from the document's present network and variables. Only the
  // definition is taken from the panel, and the size check of 11 points against 10001 would expose
  // a result of the dropped run.
  auto fresh = Study::Prepare(doc.GetNetwork(), doc.Settings().m_variables,
                              panel->ShownStudy()->Definition());
  ASSERT_TRUE(std::holds_alternative<Study>(fresh));
  const std::vector<StudyPoint> want = *std::get<Study>(fresh).Run();
  ASSERT_EQ(panel->Points()->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(panel->Points()->at(i).values, want[i].values);
}

TEST_F(StudyPanelTest, ADoubleClickSetsTheVariablesOfThatPoint) {
  BuildChain();
  panel->show();
  Define(QStringLiteral("0"), QStringLiteral("1"), 11, QStringLiteral("q = 1 - p\nr = 1 - p"),
         StudyMeasure::Probability);
  ASSERT_TRUE(AwaitCurrent());
  // The point p = 0.7 on the chart, where the view shows it.
  QChart* chart = panel->Chart();
  // The value is mapped in three stages: to chart coordinates, to the scene, and to the view. The
  // 0.5 only has to lie within the vertical range. With 11 points from 0 to 1, p = 0.7 is point 7.
  const QPointF inChart = chart->mapToPosition(QPointF(0.7, 0.5), chart->series().front());
  const QPoint inView = panel->ChartView()->mapFromScene(chart->mapToScene(inChart));
  EXPECT_EQ(panel->PointAtChartPosition(inView), 7);
  EXPECT_TRUE(panel->PointText(7).contains(QStringLiteral("p = 0.7")));
  // A graphics view receives its mouse events through the viewport, so the click is sent there and
  // not to the view itself.
  QTest::mouseDClick(panel->ChartView()->viewport(), Qt::LeftButton, {}, inView);
  EXPECT_DOUBLE_EQ(Variable("p"), 0.7);
  EXPECT_DOUBLE_EQ(Variable("q"), 1 - 0.7);
  EXPECT_DOUBLE_EQ(Variable("r"), 1 - 0.7);
  // The arcs take them: the drawing and every dock show that chain.
  for (const ArcEntry& e : doc.GetNetwork().Arcs())
    if (!e.m_arc.m_var.empty()) EXPECT_EQ(e.m_arc.m_prob, Variable(e.m_arc.m_var.c_str()));
  EXPECT_TRUE(doc.IsModified());
  // Which is a change of the options: the points come again, the marker at 0.7.
  ASSERT_TRUE(AwaitCurrent());
  ASSERT_NE(Marker(), nullptr);
  EXPECT_DOUBLE_EQ(Marker()->at(0).x(), 0.7);

  // Two variables: a cell of the heat map.
  panel->TiedEdit()->setPlainText(QStringLiteral("q = 1 - p"));
  // r is now varied itself, which is why it is no longer among the tied variables.
  panel->VariableBox(1)->setCurrentText(QStringLiteral("r"));
  Type(panel->FromEdit(1), QStringLiteral("0"));
  Type(panel->ToEdit(1), QStringLiteral("0.4"));
  panel->PointsBox(1)->setValue(5);
  ASSERT_TRUE(AwaitCurrent());
  // The first variable changes slowest, with five values of r for each p, so this is point 13.
  const int64_t point = 2 * 5 + 3;  // p = 0.2, r = 0.3
  // Read before the double click, which changes the options and starts the study again.
  const std::vector<double> values = panel->ShownStudy()->PointVariables(point);
  QTest::mouseDClick(panel->HeatMap(), Qt::LeftButton, {}, panel->HeatMap()->CellCentre(point));
  // Compared exactly with the study's own numbers, since the values must arrive unrounded. The
  // decimal values below are compared with a tolerance, as 0.3 computed from a range can differ in
  // its last digits.
  EXPECT_EQ(Variable("p"), values[0]);
  EXPECT_EQ(Variable("r"), values[1]);
  EXPECT_DOUBLE_EQ(values[0], 0.2);
  EXPECT_DOUBLE_EQ(values[1], 0.3);
  EXPECT_EQ(Variable("q"), 1 - values[0]);
}

TEST_F(StudyPanelTest, APointOutsideWhatTheOptionsHoldIsNotSet) {
  BuildChain();
  panel->show();
  // The three points are p = 0, 1 and 2. The last makes no valid chain, but that concerns its own
  // point only and the study still becomes current.
  Define(QStringLiteral("0"), QStringLiteral("2"), 3, QStringLiteral("q = 1 - p"),
         StudyMeasure::Probability);
  ASSERT_TRUE(AwaitCurrent());
  // Building the chain has changed the document, so the flag is cleared to make the later check
  // meaningful.
  doc.SetModifiedFlag(false);
  const std::string before = doc.Settings().m_variablesText;
  EXPECT_FALSE(panel->ApplyPoint(2));  // p = 2
  EXPECT_EQ(doc.Settings().m_variablesText, before);
  EXPECT_FALSE(doc.IsModified());
  // The refusal has to be complete: p still has the 0.25 from BuildChain.
  EXPECT_EQ(Variable("p"), 0.25);
  EXPECT_TRUE(panel->StatusText().contains(Text(study_text::kCannotSetValue)));
}

}  // namespace
