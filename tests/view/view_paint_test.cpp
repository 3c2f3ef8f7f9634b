// What the view paints, read back from its pixels, and its info line.
#include <climits>
#include <vector>

#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include "command_ids.h"
#include "net_draw.h"
#include "recording_dc.h"
#include "view_fixture.h"

namespace {

using PaintTest = ViewFixture;

const QColor kGrey(128, 128, 128);

TEST_F(PaintTest, InitialStateMarkAndBackgroundAtZoomTwo) {
  // A 300 x 200 picture: red left half, blue right half, a green last pixel.
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::red);
  for (int y = 0; y < 200; ++y)
    for (int x = 150; x < 300; ++x) picture.setPixelColor(x, y, Qt::blue);
  picture.setPixelColor(299, 199, Qt::green);
  QTemporaryDir dir;
  const QString path = dir.filePath("back.bmp");
  ASSERT_TRUE(picture.save(path));
  doc.Settings().m_bitmapPath = path.toStdString();

  const NodeHandle initial = AddNode(NODE_INITIAL, {400, 300});
  const NodeHandle state = AddNode(NODE_STATE, {450, 300});
  doc.SelectNode(state, true);
  doc.SetZoom(2.0);
  view->resize(1300, 900);
  view->OnInitialUpdate();
  const QImage image = Grab();
  const QColor window = view->palette().color(QPalette::Base);

  // The picture covers 600 x 400 pixels, one logical unit per picture pixel.
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(299, 399), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(300, 0), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(597, 397), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(598, 398), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(599, 399), QColor(Qt::green));
  EXPECT_EQ(image.pixelColor(600, 399), window);
  EXPECT_EQ(image.pixelColor(599, 400), window);

  // The initial state is a filled black disc; the plain state is hollow.
  EXPECT_EQ(image.pixelColor(800, 600), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(810, 605), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(900, 600), window);

  // The grey mark around the selected state: (440..460) at zoom 2, one pixel wide.
  EXPECT_EQ(image.pixelColor(880, 600), kGrey);
  EXPECT_EQ(image.pixelColor(881, 600), window);
  EXPECT_EQ(image.pixelColor(879, 600), window);
  EXPECT_EQ(image.pixelColor(900, 580), kGrey);
  EXPECT_EQ(image.pixelColor(900, 581), window);
  (void)initial;
}

// Files with positions near the ends of the 32-bit range open and draw on
// screen and through the recording context without an arithmetic overflow
// (the sanitizer build stops at one), every element selected.
TEST_F(PaintTest, PositionsNearTheEndsOfTheRangeOpenAndDraw) {
  const CPoint extremes[] = {{INT32_MAX, 100}, {INT32_MIN, 100}, {100, INT32_MAX},
                             {100, INT32_MIN}, {2000000000, 50}, {-2000000000, 50}};
  CWendrelDoc written;
  CNetwork& net = written.GetNetwork();
  std::vector<NodeHandle> nodes;
  for (CPoint p : extremes) {
    CNetNode n;
    n.m_pos = p;
    n.m_name = "far";
    nodes.push_back(net.AddNode(n));
  }
  CNetNode comment;
  comment.m_kind = NODE_COMMENT;
  comment.m_pos = {2147483547, INT32_MAX};
  comment.m_name = "thirteen char";
  net.AddNode(comment);
  CNetNode loop;
  loop.m_pos = {2147483617, 2147483617};
  const NodeHandle looped = net.AddNode(loop);
  CNetNode near;
  near.m_kind = NODE_INITIAL;
  near.m_pos = {100, 100};
  const NodeHandle origin = net.AddNode(near);
  CNetArc arc;
  arc.m_prob = 0.5;
  net.AddArc(arc, nodes[4], nodes[5]);
  net.AddArc(arc, nodes[5], nodes[4]);
  net.AddArc(arc, nodes[0], nodes[1]);
  net.AddArc(arc, looped, looped);
  net.AddArc(arc, origin, nodes[2]);
  QTemporaryDir dir;
  const QString path = dir.filePath("far.net");
  ASSERT_TRUE(written.OnSaveDocument(path, nullptr));

  QString error;
  ASSERT_TRUE(doc.OnOpenDocument(path, &error)) << error.toStdString();
  // Every mark at once, which no selection holds: a drawing of its own.
  std::set<ArcHandle> allArcs;
  std::set<NodeHandle> allNodes;
  for (ArcEntry& a : doc.GetNetwork().Arcs()) allArcs.insert(ArcHandle(&a));
  for (NodeEntry& e : doc.GetNetwork().Nodes()) allNodes.insert(NodeHandle(&e));
  doc.SelectAll();

  RecordingDc dc;
  NetworkDrawing drawing;
  drawing.m_network = &doc.GetNetwork();
  drawing.m_selNodes = &allNodes;
  drawing.m_selArcs = &allArcs;
  DrawNetwork(dc, drawing);
  // Each of the nine nodes draws its shape or text and its mark.
  EXPECT_GE(dc.calls.size(), 18u);

  for (double zoom : {1.0, 0.5, 4.0}) {
    doc.SetZoom(zoom);
    view->OnInitialUpdate();
    const QImage image = Grab();
    // The initial state near the origin is drawn whatever lies far away.
    const QPoint centre = view->GetMapping().LogicalToDevice({100, 100});
    EXPECT_EQ(image.pixelColor(centre), QColor(Qt::black)) << zoom;
  }
  EXPECT_TRUE(info.startsWith(QStringLiteral("状態数 8"))) << info.toStdString();
}

TEST_F(PaintTest, CommentTextStaysInsideItsBoxAtEveryZoom) {
  const NodeHandle comment = AddNode(NODE_COMMENT, {10, 10}, "Wide コメント text");
  doc.SelectNode(comment, true);
  const CRect box = comment->m_node.GetBounds();
  for (double zoom : {1.0, 2.0, 3.0}) {
    doc.SetZoom(zoom);
    view->resize(int(700 * zoom), int(100 * zoom));
    view->ApplyScrollSizes();
    const QImage image = Grab();
    int inkRight = -1;
    for (int y = int(box.top * zoom) + 1; y < int((box.bottom - 1) * zoom); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == Qt::black) inkRight = std::max(inkRight, x);
    EXPECT_GT(inkRight, int(box.left * zoom)) << zoom;
    EXPECT_LT(inkRight, int((box.right - 4) * zoom)) << "text runs past its box at zoom " << zoom;
  }
}

TEST_F(PaintTest, InfoLineFollowsEveryPaint) {
  const NodeHandle a = AddNode(NODE_STATE, {50, 50}, "A");
  const NodeHandle b = AddNode(NODE_STATE, {150, 50}, "B");
  AddNode(NODE_COMMENT, {50, 150}, "c");
  const ArcHandle ab = AddArc(a, b, 0.25);
  doc.Recalculate();
  Grab();
  EXPECT_EQ(info, QStringLiteral("状態数 2  遷移数 1"));
  doc.SelectNode(a, true);
  a->m_node.m_time = -1;
  Grab();
  EXPECT_EQ(info, QStringLiteral("状態 A の 定常確率 %1  時間 --").arg(a->m_node.m_prob));
  doc.ClearSelection();
  doc.SelectArc(ab, true);
  ab->m_arc.m_var = "p";
  Grab();
  EXPECT_EQ(info, QStringLiteral("遷移確率 0.25 (p)"));
}

TEST_F(PaintTest, PrinterPageShowsTheWholeAreaWithMarksWhateverTheZoom) {
  const NodeHandle a = AddNode(NODE_INITIAL, {300, 200});
  doc.SelectNode(a, true);
  QImage first;
  for (double zoom : {1.0, 3.0}) {
    doc.SetZoom(zoom);
    view->ApplyScrollSizes();
    view->horizontalScrollBar()->setValue(40);
    QImage page(1200, 1700, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    info.clear();
    view->PaintForPrinter(painter, QRect(0, 0, 1200, 1700));
    painter.end();
    EXPECT_FALSE(info.isEmpty());
    // 600 x 400 fills the width: scale 2. Centre at (600, 400), mark at 580.
    EXPECT_EQ(page.pixelColor(600, 400), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(580, 400), kGrey);
    if (first.isNull())
      first = page;
    else
      EXPECT_EQ(page, first) << "the page does not depend on zoom or scrolling";
  }
}

}  // namespace

namespace {

// Pixels of `a` whose colour appears nowhere within one pixel in `b`.
int PixelsWithoutNeighbourMatch(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx)
          found = b.valid(x + dx, y + dy) && b.pixel(x + dx, y + dy) == a.pixel(x, y);
      if (!found) ++count;
    }
  return count;
}

// Elements off screen are skipped while painting; whatever part of them
// reaches into the window must still be there.
TEST_F(PaintTest, ScrolledWindowShowsExactlyItsPartOfTheWholeDrawing) {
  doc.Settings().m_width = 1000;
  doc.Settings().m_height = 800;
  const char* longName = "a-rather-long-state-name";
  std::vector<NodeHandle> nodes;
  // States and comments just outside each edge of the window below, with
  // labels and arcs reaching in.
  for (CPoint p : {CPoint{290, 450}, CPoint{180, 300}, CPoint{500, 190}, CPoint{620, 440},
                   CPoint{950, 700}, CPoint{420, 650}, CPoint{10, 10}})
    nodes.push_back(AddNode(NODE_STATE, p, longName));
  nodes.push_back(AddNode(NODE_COMMENT, {60, 210}, "comment from the left edge"));
  for (size_t i = 0; i + 1 < nodes.size(); ++i) AddArc(nodes[i], nodes[i + 1], 0.5);
  AddArc(nodes[6], nodes[3]);
  doc.Recalculate();
  doc.SelectNode(nodes[1], true);

  view->resize(320, 260);
  view->ApplyScrollSizes();
  view->horizontalScrollBar()->setValue(300);
  view->verticalScrollBar()->setValue(200);
  const QImage window = Grab();

  QImage whole(1000, 800, QImage::Format_RGB32);
  whole.fill(view->palette().color(QPalette::Base));
  QPainter painter(&whole);
  view->PaintForPrinter(painter, QRect(0, 0, 1000, 800));
  painter.end();
  const QImage part = whole.copy(300, 200, window.width(), window.height());
  // Lines clipped at different edges may round a pixel differently; anything
  // missing would leave whole runs of pixels unmatched.
  EXPECT_EQ(window.size(), part.size());
  EXPECT_EQ(PixelsWithoutNeighbourMatch(window, part), 0);
  EXPECT_EQ(PixelsWithoutNeighbourMatch(part, window), 0);
}

}  // namespace
