#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <limits>

#include <QImage>
#include <QTemporaryDir>

#include "doc_fixtures.h"
#include "wendrel_doc.h"

namespace {

// One edit as the view makes it: push, change the live network, finish.
NodeHandle EditAddNode(CWendrelDoc& doc, const std::string& name) {
  doc.PushSnapshot(CWendrelDoc::HISTORY_LIMIT);
  NodeHandle h = AddNode(doc.GetNetwork(), NODE_STATE, {0, 0}, name);
  doc.AfterEdit();
  return h;
}

std::string LastName(const CWendrelDoc& doc) {
  const auto& nodes = doc.GetNetwork().Nodes();
  return nodes.empty() ? "" : nodes.back().m_node.m_name;
}

TEST(History, TwentyFiveEditsLeaveTwentyUndosAndTwentyRedos) {
  CWendrelDoc doc;
  for (int i = 1; i <= 25; ++i) EditAddNode(doc, std::to_string(i));
  EXPECT_EQ(doc.m_history.size(), 21u);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(doc.CanUndo()) << i;
    doc.OnEditUndo();
  }
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 5);
  EXPECT_EQ(LastName(doc), "5");
  doc.OnEditUndo();  // nothing left: stays
  EXPECT_EQ(LastName(doc), "5");
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(doc.CanRedo()) << i;
    doc.OnEditRedo();
  }
  EXPECT_FALSE(doc.CanRedo());
  EXPECT_EQ(LastName(doc), "25");
  CCmdUI undo, redo;
  doc.OnUpdateEditUndo(undo);
  doc.OnUpdateEditRedo(redo);
  EXPECT_TRUE(undo.enabled);
  EXPECT_FALSE(redo.enabled);
}

TEST(History, NewEditDiscardsWhatRedoCouldReach) {
  CWendrelDoc doc;
  for (int i = 1; i <= 3; ++i) EditAddNode(doc, std::to_string(i));
  doc.OnEditUndo();
  doc.OnEditUndo();
  ASSERT_TRUE(doc.CanRedo());
  EditAddNode(doc, "x");
  EXPECT_FALSE(doc.CanRedo());
  EXPECT_EQ(doc.m_history.size(), 3u);
  doc.OnEditUndo();
  EXPECT_EQ(LastName(doc), "1");
}

TEST(History, UndoAndRedoEmptyTheSelectionMarkModifiedAndRepaint) {
  CWendrelDoc doc;
  FakeHost host;
  doc.SetHost(&host);
  EditAddNode(doc, "a");
  doc.SetModifiedFlag(false);  // as if just saved
  for (const bool undo : {true, false}) {
    NodeHandle h = doc.GetNetwork().Nodes().empty() ? NodeHandle()
                                                    : NodeHandle(&doc.GetNetwork().Nodes().front());
    if (h) doc.m_selNodes.insert(h);
    const int updates = host.updates;
    doc.SetModifiedFlag(false);
    if (undo) {
      doc.OnEditUndo();
    } else {
      doc.OnEditRedo();
    }
    EXPECT_TRUE(doc.IsModified()) << undo;
    EXPECT_TRUE(doc.m_selNodes.empty()) << undo;
    EXPECT_TRUE(doc.m_selArcs.empty()) << undo;
    EXPECT_EQ(host.updates, updates + 1) << undo;
  }
  // With nothing to redo, redo changes nothing at all.
  doc.SetModifiedFlag(false);
  const int updates = host.updates;
  doc.OnEditRedo();
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(host.updates, updates);
}

TEST(History, UndoShowsTheResultsStoredWithTheSnapshot) {
  CWendrelDoc doc;
  doc.PushSnapshot(CWendrelDoc::HISTORY_LIMIT);
  CNetwork& net = doc.GetNetwork();
  NodeHandle a = AddNode(net, NODE_INITIAL, {0, 0}, "a");
  NodeHandle b = AddNode(net, NODE_STATE, {0, 0}, "b");
  AddArc(net, a, b, 0.5);
  doc.AfterEdit();
  const double before = b->m_node.m_prob;
  EXPECT_EQ(before, 1.0);
  doc.m_settings.m_iterations = 1;
  EditAddNode(doc, "c");
  EXPECT_EQ(doc.GetNetwork().Nodes().begin()->m_node.m_prob, 0.5);
  doc.OnEditUndo();
  EXPECT_EQ(std::next(doc.GetNetwork().Nodes().begin())->m_node.m_prob, before);
  EXPECT_EQ(doc.m_settings.m_iterations, 1);  // settings are not undone
}

TEST(History, HandlesIntoTheLiveNetworkSurviveAPush) {
  CWendrelDoc doc;
  NodeHandle h = EditAddNode(doc, "kept");
  doc.m_selNodes.insert(h);
  doc.PushSnapshot(CWendrelDoc::HISTORY_LIMIT);
  EXPECT_EQ(&doc.GetNetwork().Nodes().front(), h.get());
  EXPECT_TRUE(doc.m_selNodes.contains(h));
  h->m_node.m_name = "changed";
  doc.AfterEdit();
  doc.OnEditUndo();
  EXPECT_EQ(LastName(doc), "kept");  // the snapshot is a copy
}

TEST(History, ModifiedFlagRules) {
  CWendrelDoc doc;
  FakeHost host;
  doc.SetHost(&host);
  EXPECT_FALSE(doc.IsModified());
  NodeHandle h = EditAddNode(doc, "a");
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(host.updates, 1);
  doc.SetModifiedFlag(false);
  doc.m_zoom = 2.0;
  doc.m_selNodes.insert(h);
  doc.PushSnapshot(CWendrelDoc::HISTORY_LIMIT);
  EXPECT_FALSE(doc.IsModified());  // zoom, selection and a push alone do not
  doc.OnNewDocument();
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_FALSE(doc.CanRedo());
}

TEST(History, DeleteContentsClearsAllButTheVariableMap) {
  CWendrelDoc doc;
  FakeHost host;
  doc.SetHost(&host);
  NodeHandle h = EditAddNode(doc, "a");
  EditAddNode(doc, "b");
  doc.m_selNodes.insert(h);
  doc.m_zoom = 3.0;
  doc.m_settings.m_width = 1;
  doc.m_settings.m_iterations = 7;
  doc.m_settings.m_variables["p"] = 0.25;
  doc.DeleteContents();
  EXPECT_EQ(doc.m_history.size(), 1u);
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 0);
  EXPECT_TRUE(doc.m_selNodes.empty());
  EXPECT_EQ(doc.m_zoom, 1.0);
  EXPECT_EQ(doc.m_settings.m_width, 600u);
  EXPECT_EQ(doc.m_settings.m_iterations, 1000);
  EXPECT_EQ(doc.m_settings.m_variables, (VariableMap{{"p", 0.25}}));
  EXPECT_EQ(host.initialUpdates, 1);
}

TEST(Settings, NewRecordHoldsTheResetValues) {
  COptionDlg s;
  s.m_variables["x"] = 1.0;
  s.m_bitmapPath = "x";
  s.m_height = s.m_width = 1;
  s.m_showArcInfo = s.m_showNodeInfo = 0;
  s.m_variablesText = "x 1";
  s.m_iterations = 5;
  s.m_defaultProb = "x";
  s.Reset();
  const COptionDlg fresh;
  for (const COptionDlg* r : {static_cast<const COptionDlg*>(&s), &fresh}) {
    EXPECT_EQ(r->m_bitmapPath, "");
    EXPECT_EQ(r->m_height, 400u);
    EXPECT_EQ(r->m_width, 600u);
    EXPECT_EQ(r->m_showArcInfo, 1);
    EXPECT_EQ(r->m_showNodeInfo, 1);
    EXPECT_EQ(r->m_variablesText, "");
    EXPECT_EQ(r->m_iterations, 1000);
    EXPECT_EQ(r->m_defaultProb, "0.1");
  }
  EXPECT_EQ(s.m_variables.size(), 1u);
  EXPECT_TRUE(fresh.m_variables.empty());
}

TEST(Variables, BindingTouchesOnlyTheLiveNetwork) {
  CWendrelDoc doc;
  CNetwork& net = doc.GetNetwork();
  NodeHandle a = AddNode(net, NODE_INITIAL, {0, 0}, "a");
  NodeHandle b = AddNode(net, NODE_STATE, {0, 0}, "b");
  ArcHandle named = AddArc(net, a, b, 0.9, "p");
  ArcHandle plain = AddArc(net, b, a, 0.4);
  ArcHandle undefined = AddArc(net, a, a, 0.8, "r");
  doc.PushSnapshot(CWendrelDoc::HISTORY_LIMIT);
  doc.m_settings.m_variablesText = "p 0.3";
  ASSERT_TRUE(doc.m_settings.ParseVariables());
  doc.BindVariables();
  EXPECT_EQ(named->m_arc.m_prob, 0.3);
  EXPECT_EQ(plain->m_arc.m_prob, 0.4);
  EXPECT_EQ(undefined->m_arc.m_prob, 0.0);
  EXPECT_EQ(doc.m_settings.m_variables, (VariableMap{{"p", 0.3}, {"r", 0.0}}));
  const CNetwork& older = doc.m_history.front();
  std::vector<double> probs;
  for (const ArcEntry& e : older.Arcs()) probs.push_back(e.m_arc.m_prob);
  EXPECT_EQ(probs, (std::vector<double>{0.9, 0.4, 0.8}));
}

TEST(Geometry, ScaledSizeTruncatesAndSaturates) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double zoom;
    QSize size;
  } cases[] = {
      {1.0, {600, 400}},      {1.5, {900, 600}},           {0.333, {199, 133}},
      {-1.0, {-600, -400}},   {1e300, {INT_MAX, INT_MAX}}, {-inf, {INT_MIN, INT_MIN}},
      {std::nan(""), {0, 0}},
  };
  for (const auto& c : cases) {
    CWendrelDoc doc;
    doc.m_zoom = c.zoom;
    EXPECT_EQ(doc.GetScaledSize(), c.size) << c.zoom;
    EXPECT_EQ(doc.GetDocSize(), QSize(600, 400));
  }
}

TEST(Background, LoadsABitmapAtItsOwnSizeAndSilentlyNothingElse) {
  QTemporaryDir dir;
  const QString bmp = dir.filePath("bg.bmp");
  QImage picture(7, 5, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(bmp, "BMP"));
  const QString text = dir.filePath("text.bmp");
  {
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  const QString fifo = dir.filePath("fifo.bmp");
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const struct {
    QString path;
    QSize size;  // empty: no background
  } cases[] = {
      {bmp, {7, 5}}, {"", {}},         {dir.filePath("missing.bmp"), {}},
      {text, {}},    {dir.path(), {}}, {fifo, {}},
  };
  for (const auto& c : cases) {
    CWendrelDoc doc;
    doc.m_background = picture;  // a previous picture must go
    doc.m_settings.m_bitmapPath = c.path.toStdString();
    EXPECT_EQ(doc.LoadBackground(), !c.size.isEmpty()) << c.path.toStdString();
    EXPECT_EQ(doc.m_background.isNull(), c.size.isEmpty()) << c.path.toStdString();
    if (!c.size.isEmpty()) {
      EXPECT_EQ(doc.m_background.size(), c.size);
      EXPECT_EQ(doc.m_background.pixel(3, 2), QColor(Qt::red).rgb());
    }
  }
}

}  // namespace
