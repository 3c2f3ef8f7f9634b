// From an input event to the repainted window, in the main window on the
// offscreen platform: a node moved, a node added, an arc added, a node cut,
// undo and redo (and a node added with the plot of the steps shown), on a
// network file given by WENDREL_BENCH_NET (made with
// make_network, arcs between nearby states) at the steps given by
// WENDREL_BENCH_STEPS (1000 by default). Each iteration times one gesture:
// the events are sent, then the event loop runs until the view has painted.
// With WENDREL_BENCH_PANEL=1 the analysis panel and the plot are shown, both
// docked, so that every edit also takes the chain out for a new analysis and
// a new plot.
//
// The BM_Stall_* benchmarks time something else: the longest the interface
// thread goes without turning its event loop, from a gesture until every
// computation it started (the labels', the analysis', the plot's) has
// delivered and been shown. That is the longest the window does not answer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "command_ids.h"
#include "main_frame.h"
#include "plot_panel.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

#if __has_include("propagation_runner.h")
#define WENDREL_DOCUMENT_SIGNALS 1
#endif
#if __has_include("analysis_panel.h")
#include "analysis_panel.h"
#define WENDREL_ANALYSIS_PANEL 1
#endif

namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

struct Session {
  CWendrelDoc doc;
  std::unique_ptr<CMainFrame> frame;
  PaintCounter counter;
  std::vector<NodeHandle> nodes;
  int steps = 1000;

  CWendrelView& View() { return *frame->GetView(); }
  QWidget* Viewport() { return View().viewport(); }

  // Runs the event loop until the view has painted (or a second passed).
  void AwaitPaint(int before) {
    QElapsedTimer t;
    t.start();
    while (counter.paints == before && t.elapsed() < 1000)
      QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }

  bool Open(const char* path, int stepCount) {
    steps = stepCount;
    frame = std::make_unique<CMainFrame>(doc);
#ifdef WENDREL_DOCUMENT_SIGNALS
    doc.SetBackgroundComputation(true);
#endif
    QString error;
    if (!doc.OnOpenDocument(QString::fromLocal8Bit(path), &error)) return false;
    frame->resize(900, 700);
    frame->show();
    (void)QTest::qWaitForWindowExposed(frame.get());
#ifdef WENDREL_DOCUMENT_SIGNALS
    doc.Settings().m_iterations = steps;
    doc.ApplySettings();
    // A long run goes on while the gestures are timed, as it would for a
    // user; a short one is over first.
    if (static_cast<double>(steps) * (doc.GetNetwork().NodeCount() + doc.GetNetwork().ArcCount()) <
        1e9)
      doc.WaitForResults();
#else
    doc.m_settings.m_iterations = steps;
    doc.Recalculate();
#endif
#ifdef WENDREL_ANALYSIS_PANEL
    if (const char* panel = std::getenv("WENDREL_BENCH_PANEL"); panel && *panel == '1') {
      frame->ExecuteCommand(ID_VIEW_ANALYSIS);
      frame->ExecuteCommand(ID_VIEW_PLOT);
      QElapsedTimer t;
      t.start();
      while (!AllCurrent() && t.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
#endif
    Viewport()->installEventFilter(&counter);
    for (NodeEntry& e : doc.GetNetwork().Nodes()) nodes.push_back(NodeHandle(&e));
    Settle();
    return true;
  }

  // Whether every computation shown has delivered. With
  // WENDREL_BENCH_ANALYSIS_WAIT=0 the analysis is not waited for (it goes
  // on in the background: on some chains it takes minutes).
  bool AllCurrent() {
#ifdef WENDREL_ANALYSIS_PANEL
    const char* wait = std::getenv("WENDREL_BENCH_ANALYSIS_WAIT");
    const bool analysisCounts = !wait || *wait != '0';
    if (analysisCounts && frame->GetAnalysisPanel()->isVisible() &&
        !frame->GetAnalysisPanel()->IsCurrent())
      return false;
    if (frame->GetPlotPanel()->isVisible() && !frame->GetPlotPanel()->IsCurrent()) return false;
#endif
#ifdef WENDREL_DOCUMENT_SIGNALS
    return doc.ResultsCurrent();
#else
    return true;
#endif
  }

  QPoint At(CPoint p) { return View().GetMapping().LogicalToDevice(p); }
  // A node that shows in the window, the k-th of those near its middle.
  NodeHandle Visible(int k) {
    const QRect area = Viewport()->rect().adjusted(40, 40, -40, -40);
    int seen = 0;
    for (NodeHandle n : nodes)
      if (area.contains(At(n->m_node.m_pos)) && seen++ == k) return n;
    return nodes.front();
  }
  void Key(int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&View(), static_cast<Qt::Key>(key), modifiers);
  }
};

Session* g_session = nullptr;

Session& S(benchmark::State& state) {
  if (!g_session) {
    const char* path = std::getenv("WENDREL_BENCH_NET");
    const char* steps = std::getenv("WENDREL_BENCH_STEPS");
    g_session = new Session;
    if (!path || !g_session->Open(path, steps ? std::atoi(steps) : 1000))
      state.SkipWithError("set WENDREL_BENCH_NET to a network file made by make_network");
  }
  return *g_session;
}

template <class Gesture>
void Time(benchmark::State& state, Session& s, Gesture gesture) {
  for (auto _ : state) {
    const int before = s.counter.paints;
    const auto start = std::chrono::steady_clock::now();
    gesture();
    s.AwaitPaint(before);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    state.PauseTiming();
    s.Settle();
    state.ResumeTiming();
  }
  state.counters["nodes"] = s.doc.GetNetwork().NodeCount();
  state.counters["arcs"] = s.doc.GetNetwork().ArcCount();
}

// One paint of the window as it stands, for scale.
void BM_Paint(benchmark::State& state) {
  Session& s = S(state);
  Time(state, s, [&] { s.Viewport()->update(); });
}

void BM_MoveNode(benchmark::State& state) {
  Session& s = S(state);
  s.frame->ExecuteCommand(ID_MODE_SELECT);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const NodeHandle n = s.Visible(i++ % 50);
    const QPoint p = s.At(n->m_node.m_pos);
    QTest::mousePress(s.Viewport(), Qt::LeftButton, {}, p);
    s.Settle();
    const int before = s.counter.paints;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    QTest::mouseMove(s.Viewport(), p + QPoint(3, 2));
    s.AwaitPaint(before);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    QTest::mouseRelease(s.Viewport(), Qt::LeftButton, {}, p + QPoint(3, 2));
    s.Settle();
    state.ResumeTiming();
  }
}

// A node added with the mouse; with `plot`, the plot of the probabilities
// over the steps is shown, and the time runs until it has started its own
// run (on a worker thread for a large chain) as well as the view painted.
void AddNodes(benchmark::State& state, bool plot) {
  Session& s = S(state);
  CPlotPanel* panel = s.frame->GetPlotPanel();
  if (plot) {
    // Floating, so that the view keeps its size and paints as much.
    panel->setFloating(true);
    panel->show();
    // A long trace goes on while the gestures are timed, as the results do.
    while (!panel->IsCurrent() && !panel->IsComputing())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  s.frame->ExecuteCommand(ID_MODE_NODE);
  const QRect area = s.Viewport()->rect().adjusted(20, 20, -20, -20);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A point in the window where a press finds neither node nor arc.
    QPoint p;
    do {
      p = QPoint(area.left() + (i * 37) % area.width(), area.top() + (i * 53) % area.height());
      ++i;
    } while (s.View().HitTestNode(s.View().DeviceToLogical(p)) ||
             s.View().HitTestArc(s.View().DeviceToLogical(p)));
    const int before = s.counter.paints;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    QTest::mousePress(s.Viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(s.Viewport(), Qt::LeftButton, {}, p);
    s.AwaitPaint(before);
    while (plot && !panel->IsCurrent() && !panel->IsComputing())
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    s.Settle();
    state.ResumeTiming();
  }
  s.frame->ExecuteCommand(ID_MODE_SELECT);
  if (plot) panel->hide();
}

void BM_AddNode(benchmark::State& state) {
  AddNodes(state, false);
}

void BM_AddNodeWithPlot(benchmark::State& state) {
  AddNodes(state, true);
}

void BM_AddArc(benchmark::State& state) {
  Session& s = S(state);
  s.frame->ExecuteCommand(ID_MODE_ARC);
  int i = 0;
  Time(state, s, [&] {
    NodeHandle a, b;
    do {
      a = s.Visible(i % 60);
      b = s.Visible((i * 7 + 3) % 60);
      ++i;
    } while (a == b || s.doc.GetNetwork().FindArc(a, b));
    QTest::mousePress(s.Viewport(), Qt::LeftButton, {}, s.At(a->m_node.m_pos));
    QTest::mouseMove(s.Viewport(), s.At(b->m_node.m_pos));
    QTest::mouseRelease(s.Viewport(), Qt::LeftButton, {}, s.At(b->m_node.m_pos));
  });
  s.frame->ExecuteCommand(ID_MODE_SELECT);
}

void BM_CutNode(benchmark::State& state) {
  Session& s = S(state);
  s.frame->ExecuteCommand(ID_MODE_SELECT);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const NodeHandle n = s.Visible(i++ % 40);
    const QPoint p = s.At(n->m_node.m_pos);
    QTest::mouseClick(s.Viewport(), Qt::LeftButton, {}, p);
    s.Settle();
    const int before = s.counter.paints;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    s.Key(Qt::Key_X, Qt::ControlModifier);
    s.AwaitPaint(before);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    s.Settle();
    // The node list changed: find what shows again.
    s.nodes.clear();
    for (NodeEntry& e : s.doc.GetNetwork().Nodes()) s.nodes.push_back(NodeHandle(&e));
    state.ResumeTiming();
  }
}

void BM_Undo(benchmark::State& state) {
  Session& s = S(state);
  Time(state, s, [&] {
    if (!s.doc.CanUndo()) {
      while (s.doc.CanRedo()) s.Key(Qt::Key_Y, Qt::ControlModifier);
    }
    s.Key(Qt::Key_Z, Qt::ControlModifier);
  });
}

void BM_Redo(benchmark::State& state) {
  Session& s = S(state);
  Time(state, s, [&] {
    if (!s.doc.CanRedo()) {
      while (s.doc.CanUndo()) s.Key(Qt::Key_Z, Qt::ControlModifier);
    }
    s.Key(Qt::Key_Y, Qt::ControlModifier);
  });
}

// Opening the file in a window already shown, until the drawing shows (the
// results follow later, on the worker thread).
void BM_OpenToDrawing(benchmark::State& state) {
  const char* path = std::getenv("WENDREL_BENCH_NET");
  if (!path) {
    state.SkipWithError("set WENDREL_BENCH_NET");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<CWendrelDoc>();
    auto frame = std::make_unique<CMainFrame>(*doc);
#ifdef WENDREL_DOCUMENT_SIGNALS
    doc->SetBackgroundComputation(true);
#endif
    frame->resize(900, 700);
    frame->show();
    (void)QTest::qWaitForWindowExposed(frame.get());
    PaintCounter counter;
    frame->GetView()->viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    const int before = counter.paints;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    QString error;
#ifdef WENDREL_DOCUMENT_SIGNALS
    doc->OnOpenDocument(QString::fromLocal8Bit(path), &error,
                        [](double) {});
#else
    doc->OnOpenDocument(QString::fromLocal8Bit(path), &error);
#endif
    QElapsedTimer t;
    t.start();
    while (counter.paints == before && t.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.PauseTiming();
    frame.reset();
    doc.reset();
    state.ResumeTiming();
  }
}

// The longest gap between two turns of the event loop, seen by a timer that
// asks for one every millisecond.
class StallProbe : public QObject {
 public:
  StallProbe() {
    m_timer.setInterval(1);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { Turn(); });
  }
  void Start() {
    m_worst = 0;
    m_clock.start();
    m_last = 0;
    m_timer.start();
  }
  // The worst gap in seconds, the end of the measurement counted as a turn.
  double Stop() {
    Turn();
    m_timer.stop();
    return static_cast<double>(m_worst) * 1e-9;
  }

 private:
  void Turn() {
    const qint64 now = m_clock.nsecsElapsed();
    m_worst = std::max(m_worst, now - m_last);
    m_last = now;
  }
  QTimer m_timer;
  QElapsedTimer m_clock;
  qint64 m_last = 0;
  qint64 m_worst = 0;
};

// Times the longest stall from `gesture` until every computation has
// delivered (a minute at most), the gesture's own handling included.
template <class Gesture>
void Stall(benchmark::State& state, Session& s, Gesture gesture) {
  StallProbe probe;
  for (auto _ : state) {
    probe.Start();
    gesture();
    QElapsedTimer t;
    t.start();
    // Let the gesture's runs start before asking whether they are done.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (!s.AllCurrent() && t.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    const double worst = probe.Stop();
    state.SetIterationTime(worst);
    state.counters["ms"] = worst * 1000;
    state.PauseTiming();
    s.Settle();
    state.ResumeTiming();
  }
  state.counters["nodes"] = s.doc.GetNetwork().NodeCount();
}

void BM_Stall_Paint(benchmark::State& state) {
  Session& s = S(state);
  Stall(state, s, [&] {
    s.Viewport()->update();
  });
}

void BM_Stall_AddNode(benchmark::State& state) {
  Session& s = S(state);
  s.frame->ExecuteCommand(ID_MODE_NODE);
  const QRect area = s.Viewport()->rect().adjusted(20, 20, -20, -20);
  int i = 0;
  Stall(state, s, [&] {
    // A point where a press finds neither node nor arc, if one is found soon.
    QPoint p;
    int tries = 0;
    do {
      p = QPoint(area.left() + (i * 37) % area.width(), area.top() + (i * 53) % area.height());
      ++i;
    } while (++tries < 200 && (s.View().HitTestNode(s.View().DeviceToLogical(p)) ||
                               s.View().HitTestArc(s.View().DeviceToLogical(p))));
    QTest::mousePress(s.Viewport(), Qt::LeftButton, {}, p);
    QTest::mouseRelease(s.Viewport(), Qt::LeftButton, {}, p);
  });
  s.frame->ExecuteCommand(ID_MODE_SELECT);
}

void BM_Stall_CutNode(benchmark::State& state) {
  Session& s = S(state);
  s.frame->ExecuteCommand(ID_MODE_SELECT);
  int i = 0;
  Stall(state, s, [&] {
    s.nodes.clear();
    for (NodeEntry& e : s.doc.GetNetwork().Nodes()) s.nodes.push_back(NodeHandle(&e));
    s.doc.SelectNode(s.Visible(i++ % 40), false);
    s.Key(Qt::Key_X, Qt::ControlModifier);
  });
}

void BM_Stall_Undo(benchmark::State& state) {
  Session& s = S(state);
  Stall(state, s, [&] {
    if (!s.doc.CanUndo()) {
      while (s.doc.CanRedo()) s.doc.OnEditRedo();
    }
    s.Key(Qt::Key_Z, Qt::ControlModifier);
  });
}

void BM_Stall_Save(benchmark::State& state) {
  Session& s = S(state);
  const QString path = QDir::temp().filePath(QStringLiteral("wendrel-bench-save.net"));
  Stall(state, s, [&] {
    QString error;
    s.doc.OnSaveDocument(path, &error);
  });
  QFile::remove(path);
}

// Opening the file again in the window with the docks shown, until the
// drawing, the labels, the analysis and the plot are all there.
void BM_Stall_Open(benchmark::State& state) {
  Session& s = S(state);
  const char* path = std::getenv("WENDREL_BENCH_NET");
  Stall(state, s, [&] {
    QString error;
    s.doc.OnOpenDocument(QString::fromLocal8Bit(path), &error, [](double) {});
    s.doc.Settings().m_iterations = s.steps;
    s.doc.ApplySettings();
  });
  s.nodes.clear();
  for (NodeEntry& e : s.doc.GetNetwork().Nodes()) s.nodes.push_back(NodeHandle(&e));
}

}  // namespace

BENCHMARK(BM_Stall_Paint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Stall_AddNode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Stall_CutNode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Stall_Undo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Stall_Save)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Stall_Open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_OpenToDrawing)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Paint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_MoveNode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AddNode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_AddNodeWithPlot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_AddArc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CutNode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Undo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Redo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// With WENDREL_BENCH_SLOW_EVENTS=MS, every event whose handling takes longer
// than MS milliseconds is named on the error output, nested ones indented:
// where a stall comes from.
class EventTimingApp : public QApplication {
 public:
  EventTimingApp(int& argc, char** argv) : QApplication(argc, argv) {
    m_threshold = qEnvironmentVariableIntValue("WENDREL_BENCH_SLOW_EVENTS");
  }
  bool notify(QObject* receiver, QEvent* event) override {
    if (m_threshold <= 0) return QApplication::notify(receiver, event);
    const int type = event->type();  // the event may be gone afterwards
    const char* name = receiver->metaObject()->className();
    ++m_depth;
    QElapsedTimer t;
    t.start();
    const bool result = QApplication::notify(receiver, event);
    const qint64 ms = t.elapsed();
    --m_depth;
    if (ms >= m_threshold)
      std::fprintf(stderr, "%*sevent %d to %s: %lld ms\n", 2 * m_depth, "", type, name,
                   static_cast<long long>(ms));
    return result;
  }

 private:
  int m_threshold = 0;
  int m_depth = 0;
};

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  EventTimingApp app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete g_session;
  return 0;
}
