// The copy a worker turns into file bytes must give exactly what a save
// gives at the moment it was taken, whatever the network went through
// (removals that free storage slots, undo that puts entries back), and a
// snapshot filled again must hold nothing of its last contents.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QByteArray>

#include "doc_fixtures.h"
#include "save_snapshot.h"
#include "wendrel_doc.h"

namespace {

QByteArray SnapshotBytes(CWendrelDoc& doc) {
  CSaveSnapshot s;
  s.Fill(doc);
  return s.Bytes();
}

// A small network with every kind of record and text.
void Populate(CWendrelDoc& doc) {
  CNetwork& net = doc.GetNetwork();
  const NodeHandle a = AddNode(net, NODE_INITIAL, {40, 50}, "始まり");
  const NodeHandle b = AddNode(net, NODE_STATE, {-300, 2000000000}, "B");
  const NodeHandle c = AddNode(net, NODE_STATE, {7, 8}, "");
  AddNode(net, NODE_COMMENT, {1, 2}, "注記 with ﾊﾝｶｸ");
  // Outside code page 932: written as UTF-16.
  const NodeHandle d = AddNode(net, NODE_STATE, {9, 9}, "\xF0\x9F\x98\x80 emoji");
  AddArc(net, a, b, 0.25, "", 0x0000FF);
  AddArc(net, b, c, 0.5, "p_long_variable_name_beyond_sso");
  AddArc(net, c, a, 1.0 / 3.0);
  AddArc(net, d, a, 0.125, "q");
  AddArc(net, a, d, -0.0);
}

struct Case {
  const char* name;
  std::function<void(CWendrelDoc&, FakeHost&)> make;
};

}  // namespace

TEST(SaveSnapshotTest, GivesTheBytesOfASave) {
  const Case cases[] = {
      {"empty document", [](CWendrelDoc&, FakeHost&) {}},
      {"records of every kind", [](CWendrelDoc& doc, FakeHost&) { Populate(doc); }},
      {"settings, zoom and window",
       [](CWendrelDoc& doc, FakeHost& host) {
         Populate(doc);
         COptionDlg& s = doc.Settings();
         s.m_bitmapPath = "/tmp/背景.png";
         s.m_width = 1234;
         s.m_height = 99;
         s.m_showArcInfo = 0;
         s.m_showNodeInfo = 0;
         s.m_variablesText = "p=0.5\nq=0.25";
         s.m_defaultProb = "p";
         s.ParseVariables();
         doc.SetZoom(1.75);
         host.rect = {-50, 60, 900, 1000};
       }},
      {"nodes removed and added: slots reused out of list order",
       [](CWendrelDoc& doc, FakeHost&) {
         Populate(doc);
         CNetwork& net = doc.GetNetwork();
         net.RemoveNode(NodeHandle(&*std::next(net.Nodes().begin())));
         net.RemoveNode(NodeHandle(&net.Nodes().front()));
         const NodeHandle n = AddNode(net, NODE_STATE, {100, 100}, "new");
         const NodeHandle m = AddNode(net, NODE_STATE, {200, 100}, "newer");
         AddArc(net, n, NodeHandle(&net.Nodes().front()), 0.5);
         AddArc(net, NodeHandle(&net.Nodes().front()), m, 0.5);
         AddArc(net, m, n, 0.5);
       }},
      {"edits through the history, undone and redone",
       [](CWendrelDoc& doc, FakeHost&) {
         Populate(doc);
         doc.SelectAll();
         doc.DeleteSelection();
         doc.OnEditUndo();
         doc.AddState({500, 500});
         doc.OnEditUndo();
         doc.OnEditRedo();
         const auto& nodes = doc.GetNetwork().Nodes();
         doc.SelectNode(NodeHandle(const_cast<NodeEntry*>(&*std::next(nodes.begin(), 2))), false);
         doc.DeleteSelection();
         doc.BeginArc();
         doc.FinishArc(NodeHandle(const_cast<NodeEntry*>(&nodes.back())),
                       NodeHandle(const_cast<NodeEntry*>(&nodes.front())));
         // Results written into the records are not saved.
         doc.Recalculate();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWendrelDoc doc;
    FakeHost host;
    doc.SetHost(&host);
    c.make(doc, host);
    const QByteArray copied = SnapshotBytes(doc);
    // The save reads the window's rectangle as the copy did.
    EXPECT_EQ(copied, doc.SaveToBuffer());
    doc.SetHost(nullptr);
  }
}

TEST(SaveSnapshotTest, TheCopyStaysAsTakenWhileTheDocumentChanges) {
  CWendrelDoc doc;
  Populate(doc);
  const QByteArray before = doc.SaveToBuffer();
  CSaveSnapshot s;
  s.Fill(doc);
  doc.SelectAll();
  doc.DeleteSelection();
  doc.AddState({1, 1});
  doc.Settings().m_width = 1;
  EXPECT_EQ(s.Bytes(), before);
}

TEST(SaveSnapshotTest, FilledAgainItHoldsOnlyTheNewContents) {
  CWendrelDoc big, small;
  Populate(big);
  AddNode(small.GetNetwork(), NODE_STATE, {3, 4}, "x");
  CSaveSnapshot s;
  s.Prepare(1000, 5000);
  s.Fill(big);
  EXPECT_EQ(s.Bytes(), big.SaveToBuffer());
  s.Fill(small);
  EXPECT_EQ(s.Bytes(), small.SaveToBuffer());
  EXPECT_EQ(s.NodeCount(), 1);
  EXPECT_EQ(s.ArcCount(), 0);
}
