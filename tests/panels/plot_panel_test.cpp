// The plot of the probabilities over the steps: its curves against the plain
// trace, following the document, the background runs, and its files.
#include "plot_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QMenu>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "network_file.h"
#include "plot_decimation.h"
#include "propagate.h"
#include "propagate_rows.h"
#include "propagate_trace.h"
#include "texts_doc.h"
#include "texts_plot.h"
#include "wendrel_doc.h"

namespace {

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

QString Text(const char* text) {
  return QString::fromUtf8(text);
}

NodeHandle Node(CNetwork& net, int32_t kind, const std::string& name, int x) {
  CNetNode n;
  n.m_kind = kind;
  n.m_name = name;
  n.m_pos = {x, 40};
  return net.AddNode(n);
}

void Arc(CNetwork& net, NodeHandle from, NodeHandle to, double prob) {
  CNetArc a;
  a.m_prob = prob;
  net.AddArc(a, from, to);
}

// `states` states ("s0", ...; the fourth has no name) with a comment after
// every fifth, state 0 initial; each state passes 0.3 on to the next and
// 0.2 to one further on.
CNetwork Chain(int states) {
  CNetwork net;
  std::vector<NodeHandle> h;
  for (int i = 0; i < states; ++i) {
    h.push_back(Node(net, i == 0 ? NODE_INITIAL : NODE_STATE, i == 3 ? "" : "s" + std::to_string(i),
                     i * 30));
    if (i % 5 == 4) Node(net, NODE_COMMENT, "note", i * 30);
  }
  for (int i = 0; i < states; ++i) {
    Arc(net, h[i], h[(i + 1) % states], 0.3);
    Arc(net, h[i], h[(i * 7 + 3) % states], 0.2);
  }
  return net;
}

void Load(CWendrelDoc& doc, CNetwork net, int32_t steps) {
  CDocumentContents contents;
  contents.net = std::move(net);
  contents.settings.m_iterations = steps;
  doc.NewFromContents(contents);
}

NodeHandle NodeAt(CWendrelDoc& doc, int position) {
  auto it = doc.GetNetwork().Nodes().begin();
  std::advance(it, position);
  return NodeHandle(&*it);
}

// The states the plot must show, found the plain way: the selected states,
// else the first ten; with the names the legend gives them.
struct Expected {
  std::vector<int32_t> positions;
  QStringList names;
};
Expected ExpectedStates(CWendrelDoc& doc) {
  Expected selected, first;
  int32_t position = 0, number = 0;
  for (NodeEntry& e : doc.GetNetwork().Nodes()) {
    if (e.m_node.m_kind != NODE_COMMENT) {
      const QString name = e.m_node.m_name.empty() ? QStringLiteral("(状態 %1)").arg(number)
                                                   : QString::fromStdString(e.m_node.m_name);
      if (doc.SelectedNodes().contains(NodeHandle(&e))) {
        selected.positions.push_back(position);
        selected.names << name;
      }
      if (first.positions.size() < 10) {
        first.positions.push_back(position);
        first.names << name;
      }
      ++number;
    }
    ++position;
  }
  return selected.positions.empty() ? first : selected;
}

bool AwaitCurrent(const CPlotPanel& panel) {
  for (int i = 0; i < 6000 && !panel.IsCurrent(); ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!panel.IsCurrent()) QThread::msleep(5);
  }
  return panel.IsCurrent();
}

QList<QLineSeries*> Curves(const CPlotPanel& panel) {
  QList<QLineSeries*> curves;
  for (QAbstractSeries* s : panel.Chart()->series()) curves << qobject_cast<QLineSeries*>(s);
  return curves;
}

// Every curve holds, point for point and bit for bit, what a propagation of
// each number of steps up to the settings' leaves in its state.
void ExpectCurvesAreTheTrace(const CPlotPanel& panel, CWendrelDoc& doc) {
  ASSERT_TRUE(AwaitCurrent(panel));
  const Expected expected = ExpectedStates(doc);
  const int32_t steps = doc.Settings().m_iterations;
  const std::vector<double> trace = RowsByPropagate(doc.GetNetwork(), steps, expected.positions);
  const QList<QLineSeries*> curves = Curves(panel);
  ASSERT_EQ(curves.size(), static_cast<qsizetype>(expected.positions.size()));
  const size_t columns = expected.positions.size();
  for (size_t c = 0; c < columns; ++c) {
    SCOPED_TRACE(c);
    ASSERT_TRUE(curves[c]);
    EXPECT_EQ(curves[c]->name(), expected.names[c]);
    const QList<QPointF> points = curves[c]->points();
    ASSERT_EQ(points.size(), steps + 1);
    for (int32_t k = 0; k <= steps; ++k) {
      ASSERT_EQ(points[k].x(), k);
      ASSERT_TRUE(SameBits(points[k].y(), trace[static_cast<size_t>(k) * columns + c]))
          << "step " << k << ": " << points[k].y();
    }
  }
}

class PlotPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_panel = std::make_unique<CPlotPanel>(m_doc);
    m_panel->SetPrompts(
        [this](const QString&, const QString& suggestion, const QString& filter) {
          m_suggestions << suggestion;
          m_filters << filter;
          return m_answer;
        },
        [this](const QString& text) { m_errors << text; });
    m_panel->resize(720, 420);
  }

  QString Path(const QString& name) const { return m_dir.filePath(name); }

  QTemporaryDir m_dir;
  CWendrelDoc m_doc;
  std::unique_ptr<CPlotPanel> m_panel;
  QString m_answer;  // the file the save dialog gives
  QStringList m_suggestions, m_filters, m_errors;
};

TEST_F(PlotPanelTest, CurvesOfTheFirstTenStatesOrOfTheSelectedOnes) {
  Load(m_doc, Chain(14), 40);
  m_panel->show();
  ExpectCurvesAreTheTrace(*m_panel, m_doc);
  EXPECT_EQ(Curves(*m_panel).size(), 10);
  EXPECT_EQ(Curves(*m_panel)[3]->name(), QStringLiteral("(状態 3)"));

  const struct {
    const char* what;
    std::function<void()> select;
    int curves;
  } cases[] = {
      {"two states and a comment, in list order",
       [&] {
         m_doc.SelectNode(NodeAt(m_doc, 14), false);  // s12
         m_doc.SelectNode(NodeAt(m_doc, 5), true);    // the first comment
         m_doc.SelectNode(NodeAt(m_doc, 3), true);    // the state without a name
       },
       2},
      {"a comment alone counts as no state", [&] { m_doc.SelectNode(NodeAt(m_doc, 5), false); },
       10},
      {"every node", [&] { m_doc.SelectAll(); }, 14},
      {"an arc", [&] { m_doc.SelectArc(ArcHandle(&*m_doc.GetNetwork().Arcs().begin()), false); },
       10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.select();
    ExpectCurvesAreTheTrace(*m_panel, m_doc);
    EXPECT_EQ(Curves(*m_panel).size(), c.curves);
  }
}

TEST_F(PlotPanelTest, FollowsEditsUndoRedoAndTheStepCount) {
  Load(m_doc, Chain(8), 30);
  m_panel->show();
  ExpectCurvesAreTheTrace(*m_panel, m_doc);
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a state renamed", [&] { m_doc.SetNodeProperties(NodeAt(m_doc, 1), "renamed", false); }},
      {"another initial state", [&] { m_doc.SetNodeProperties(NodeAt(m_doc, 6), "s5", true); }},
      {"an arc added",
       [&] {
         m_doc.BeginArc();
         const ArcHandle arc = m_doc.FinishArc(NodeAt(m_doc, 0), NodeAt(m_doc, 6));
         m_doc.SetArcProperties(arc, 0, "0.4");
       }},
      {"undo", [&] { m_doc.OnEditUndo(); }},
      {"undo again", [&] { m_doc.OnEditUndo(); }},
      {"redo", [&] { m_doc.OnEditRedo(); }},
      {"two states selected",
       [&] {
         m_doc.SelectNode(NodeAt(m_doc, 2), false);
         m_doc.SelectNode(NodeAt(m_doc, 7), true);
       }},
      {"the selected states deleted", [&] { m_doc.DeleteSelection(); }},
      {"a state added",
       [&] {
         m_doc.AddState({400, 300});
       }},
      {"seven steps",
       [&] {
         m_doc.Settings().m_iterations = 7;
         m_doc.ApplySettings();
       }},
      {"no steps",
       [&] {
         m_doc.Settings().m_iterations = 0;
         m_doc.ApplySettings();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    ExpectCurvesAreTheTrace(*m_panel, m_doc);
  }
  EXPECT_EQ(Curves(*m_panel)[1]->name(), QStringLiteral("renamed"));

  // Positions are not what the curves show: a move leaves them current.
  m_doc.SelectNode(NodeAt(m_doc, 1), false);
  ASSERT_TRUE(AwaitCurrent(*m_panel));
  m_doc.BeginMove();
  m_doc.MoveSelection(30, 10);
  EXPECT_TRUE(m_panel->IsCurrent());

  m_doc.OnNewDocument();
  ASSERT_TRUE(AwaitCurrent(*m_panel));
  EXPECT_TRUE(Curves(*m_panel).isEmpty());
  EXPECT_EQ(m_panel->StatusText(), Text(plot_text::kNoStates));
}

TEST_F(PlotPanelTest, HiddenItComputesNothingAndCatchesUpWhenShown) {
  Load(m_doc, Chain(6), 20);
  m_panel->show();
  ExpectCurvesAreTheTrace(*m_panel, m_doc);
  m_panel->hide();
  m_doc.SetNodeProperties(NodeAt(m_doc, 2), "while hidden", false);
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  EXPECT_FALSE(m_panel->IsCurrent());
  EXPECT_NE(Curves(*m_panel)[2]->name(), QStringLiteral("while hidden"));
  m_panel->show();
  ExpectCurvesAreTheTrace(*m_panel, m_doc);
  EXPECT_EQ(Curves(*m_panel)[2]->name(), QStringLiteral("while hidden"));
}

TEST_F(PlotPanelTest, LongRunsGoToAWorkerAndEachEditRestartsThem) {
  // The document's own runs go aside too, as in the editor.
  m_doc.SetBackgroundComputation(true);
  Load(m_doc, Chain(300), 400000);
  m_panel->SetBackgroundFrom(0);
  m_panel->show();
  for (int i = 0; i < 5 && !m_panel->IsComputing(); ++i) QApplication::processEvents();
  ASSERT_TRUE(m_panel->IsComputing());
  EXPECT_TRUE(m_panel->StatusText().startsWith(Text(plot_text::kComputing)));
  {
    // Nothing to save while the curves are not those of the document.
    std::unique_ptr<QMenu> menu(m_panel->CreateContextMenu(nullptr));
    for (QAction* action : menu->actions()) EXPECT_FALSE(action->isEnabled());
  }
  // A stream of edits: each cancels the run under way and starts another.
  for (int i = 0; i < 6; ++i) {
    m_doc.SetNodeProperties(NodeAt(m_doc, 5), "edit " + std::to_string(i), false);
    QApplication::processEvents();
    EXPECT_FALSE(m_panel->IsCurrent());
  }
  // Hiding stops the run; showing starts it again, now with fewer steps.
  m_panel->hide();
  EXPECT_FALSE(m_panel->IsComputing());
  m_doc.Settings().m_iterations = 300;
  m_doc.ApplySettings();
  m_panel->show();
  ExpectCurvesAreTheTrace(*m_panel, m_doc);
  EXPECT_EQ(Curves(*m_panel)[5]->name(), QStringLiteral("edit 5"));
  EXPECT_TRUE(m_panel->StatusText().isEmpty());
}

TEST(PlotDecimation, KeepsEveryStepUpToTheLimitThenTheExtremesOfEachRun) {
  const double values[] = {0, 5, 1, 9, 2, 2, NAN, 3, -4, 1, 6};
  const struct {
    size_t count, buckets;
    std::vector<QPointF> expected;
  } cases[] = {
      {4, 2, {{0, 0}, {1, 5}, {2, 1}, {3, 9}}},  // under the limit: all
      {11, 0, {{0, 0}, {1, 5}, {2, 1}, {3, 9}, {4, 2}, {5, 2}, {7, 3}, {8, -4}, {9, 1}, {10, 6}}},
      // Steps 1..9 in three runs: {5 1 9}, {2 2 NaN}, {3 -4 1}; low and high
      // of each in step order, a flat run once, the ends as they are.
      {11, 3, {{0, 0}, {2, 1}, {3, 9}, {4, 2}, {7, 3}, {8, -4}, {10, 6}}},
  };
  for (const auto& c : cases) {
    const QList<QPointF> got = DecimateCurve(values, 1, c.count, c.buckets);
    EXPECT_EQ(std::vector<QPointF>(got.begin(), got.end()), c.expected)
        << c.count << "/" << c.buckets;
  }
  // A stride picks one column of a table.
  const double table[] = {1, 10, 2, 20, 3, 30};
  EXPECT_EQ(DecimateCurve(table + 1, 2, 3, 10), (QList<QPointF>{{0, 10}, {1, 20}, {2, 30}}));
}

TEST_F(PlotPanelTest, AMillionStepsAreDrawnDecimatedWithEveryPeak) {
  // Two states swapping their probability at every step, and a third that
  // keeps a share: the curves swing between their extremes.
  CNetwork net;
  const NodeHandle a = Node(net, NODE_INITIAL, "a", 0);
  const NodeHandle b = Node(net, NODE_STATE, "b", 50);
  const NodeHandle c = Node(net, NODE_STATE, "c", 100);
  Arc(net, a, b, 0.999);
  Arc(net, a, c, 0.001);
  Arc(net, b, a, 1.0);
  Load(m_doc, std::move(net), 1000000);
  m_panel->show();
  ASSERT_TRUE(AwaitCurrent(*m_panel));
  const std::vector<int32_t> positions{0, 1, 2};
  const std::vector<double> trace = PropagateTrace(m_doc.GetNetwork(), 1000000, positions);
  ASSERT_EQ(m_panel->Result()->values, trace);  // every step is kept for the CSV
  const QList<QLineSeries*> curves = Curves(*m_panel);
  ASSERT_EQ(curves.size(), 3);
  for (int col = 0; col < 3; ++col) {
    const QList<QPointF> points = curves[col]->points();
    EXPECT_LE(points.size(), static_cast<qsizetype>(2 * CPlotPanel::kDrawnRuns + 2));
    double low = INFINITY, high = -INFINITY;
    for (int32_t k = 0; k <= 1000000; ++k) {
      low = std::min(low, trace[static_cast<size_t>(k) * 3 + col]);
      high = std::max(high, trace[static_cast<size_t>(k) * 3 + col]);
    }
    bool sawLow = false, sawHigh = false;
    for (const QPointF& p : points) {
      const auto k = static_cast<size_t>(p.x());
      ASSERT_EQ(p.y(), trace[k * 3 + col]);
      sawLow |= p.y() == low;
      sawHigh |= p.y() == high;
    }
    EXPECT_TRUE(sawLow && sawHigh) << col;
  }
}

TEST_F(PlotPanelTest, TheContextMenuSavesEveryStepAsCsv) {
  CNetwork net;
  const NodeHandle a = Node(net, NODE_INITIAL, "a", 0);
  const NodeHandle b = Node(net, NODE_STATE, "b, quoted", 50);
  Node(net, NODE_COMMENT, "a comment", 100);
  Arc(net, a, b, 0.5);
  Load(m_doc, std::move(net), 3);
  m_panel->show();
  ASSERT_TRUE(AwaitCurrent(*m_panel));

  // A right click on the plot opens the menu; its CSV item asks for a file.
  m_answer = Path(QStringLiteral("steps"));
  QStringList items;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    QAction* csv = nullptr;
    for (QAction* action : menu->actions()) {
      items << action->text() + (action->isEnabled() ? "" : " (disabled)");
      if (action->text() == Text(plot_text::kSaveCsv)) csv = action;
    }
    menu->close();
    if (csv) csv->trigger();
  });
  QWidget* viewport = m_panel->ChartView()->viewport();
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(60, 60),
                          viewport->mapToGlobal(QPoint(60, 60)));
  QApplication::sendEvent(viewport, &click);
  EXPECT_EQ(items, (QStringList{Text(plot_text::kSavePng), Text(plot_text::kSaveSvg),
                                Text(plot_text::kSaveCsv)}));
  EXPECT_EQ(m_filters, QStringList{Text(plot_text::kCsvFilter)});
  EXPECT_TRUE(m_suggestions.value(0).endsWith(QStringLiteral("/無題.csv")));

  QFile file(Path(QStringLiteral("steps.csv")));  // the extension added
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(),
            "step,a,\"b, quoted\"\n"
            "0,1,0\n"
            "1,0.5,0.5\n"
            "2,0.25,0.75\n"
            "3,0.125,0.875\n");
  EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(PlotPanelTest, PicturesAsShownAndFailuresReported) {
  Load(m_doc, Chain(4), 25);
  m_panel->show();
  ASSERT_TRUE(AwaitCurrent(*m_panel));
  QString error;

  ASSERT_TRUE(m_panel->SavePng(Path(QStringLiteral("plot.png")), &error)) << error.toStdString();
  const QImage png(Path(QStringLiteral("plot.png")));
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), m_panel->ChartView()->size() * m_panel->devicePixelRatio());
  // The first curve's colour is there.
  int blue = 0;
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) {
      const QColor c = png.pixelColor(x, y);
      blue +=
          std::abs(c.red() - 0x1f) + std::abs(c.green() - 0x77) + std::abs(c.blue() - 0xb4) < 30;
    }
  EXPECT_GT(blue, 50);

  ASSERT_TRUE(m_panel->SaveSvg(Path(QStringLiteral("plot.svg")), &error)) << error.toStdString();
  QFile svg(Path(QStringLiteral("plot.svg")));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QByteArray bytes = svg.readAll();
  EXPECT_TRUE(QSvgRenderer(bytes).isValid());
  EXPECT_TRUE(bytes.contains(">s1<")) << "the legend's names are text";
  EXPECT_TRUE(bytes.contains("<polyline")) << "curves are lines, not pixels";

  // A folder that is not there: the message says so and nothing is left.
  m_answer = Path(QStringLiteral("missing/plot.png"));
  std::unique_ptr<QMenu> menu(m_panel->CreateContextMenu(nullptr));
  menu->actions()[0]->trigger();
  ASSERT_EQ(m_errors.size(), 1);
  EXPECT_TRUE(m_errors[0].startsWith(Text(TEXT_DOC_CANNOT_SAVE)));
  EXPECT_FALSE(QFile::exists(m_answer));
  // A cancelled dialog saves nothing and says nothing.
  m_answer.clear();
  menu->actions()[1]->trigger();
  EXPECT_EQ(m_errors.size(), 1);
}

}  // namespace
