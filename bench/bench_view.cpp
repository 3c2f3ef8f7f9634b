// One paint of the view: 2000 states and 4000 arcs with their labels, into a
// window-sized image, at zoom 1 and at zoom 4.
#include <random>

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QImage>

#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

// The fixed seed gives each run the same network, so timings can be compared. The document is left
// recalculated, with node 1 selected.
void BuildNetwork(CWendrelDoc& doc) {
  doc.Settings().m_width = 2000;
  doc.Settings().m_height = 1500;
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> x(20, 1980), y(20, 1480);
  CNetwork& net = doc.GetNetwork();
  std::vector<NodeHandle> nodes;
  for (int i = 0; i < 2000; ++i) {
    CNetNode n;
    n.m_kind = i == 0 ? NODE_INITIAL : NODE_STATE;
    n.m_pos = {x(random), y(random)};
    n.m_name = "S" + std::to_string(i);
    nodes.push_back(net.AddNode(n));
  }
  std::uniform_int_distribution<int> pick(0, 1999);
  int arcs = 0;
  // Random pairs may repeat, so an arc counts only when the second part of AddArc's result is
  // true; otherwise another pair is drawn.
  while (arcs < 4000) {
    CNetArc a;
    a.m_prob = 0.25;
    if (net.AddArc(a, nodes[pick(random)], nodes[pick(random)]).second) ++arcs;
  }
  doc.Recalculate();
  doc.SelectNode(nodes[1], false);
}

void BM_PaintView(benchmark::State& state) {
  CWendrelDoc doc;
  BuildNetwork(doc);
  doc.SetZoom(static_cast<double>(state.range(0)));
  CWendrelView view(doc);
  view.resize(1280, 960);
  view.OnInitialUpdate();
  // The view is resized first because the image takes the viewport's size. It is made once,
  // outside the timed loop, so that only rendering is measured.
  QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    view.viewport()->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetLabel("2000 states, 4000 arcs, zoom " + std::to_string(state.range(0)));
}
BENCHMARK(BM_PaintView)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Qt reads the platform name while QApplication is constructed, so the default must be set
  // before that. It needs no display, and a value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
