// Cut, Select all and the double-click on a comment.
#include <string>
#include <vector>

#include "command_ids.h"
#include "input_dlg.h"
#include "view_fixture.h"

namespace {

class EditTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    Build();
  }
  void Build() {
    doc.ResetHistory();
    nodes.clear();
    arcs.clear();
    // P -> Q -> R -> S in a row, T apart, with arcs P->Q, Q->R, R->S, S->P,
    // T->S and a comment.
    const char* names[] = {"P", "Q", "R", "S", "T"};
    for (int i = 0; i < 5; ++i)
      nodes.push_back(AddNode(NODE_STATE, {100 + 100 * i, 100}, names[i]));
    comment = AddNode(NODE_COMMENT, {100, 300}, "note");
    arcs.push_back(AddArc(nodes[0], nodes[1]));
    arcs.push_back(AddArc(nodes[1], nodes[2]));
    arcs.push_back(AddArc(nodes[2], nodes[3]));
    arcs.push_back(AddArc(nodes[3], nodes[0]));
    arcs.push_back(AddArc(nodes[4], nodes[3]));
    doc.Recalculate();
    doc.SetModifiedFlag(false);
  }

  std::vector<std::string> NodeNames() const {
    std::vector<std::string> names;
    for (const NodeEntry& e : doc.GetNetwork().Nodes()) names.push_back(e.m_node.m_name);
    return names;
  }
  std::vector<std::string> ArcNames() const {
    std::vector<std::string> names;
    for (const ArcEntry& a : doc.GetNetwork().Arcs())
      names.push_back(a.m_from->m_node.m_name + a.m_to->m_node.m_name);
    return names;
  }

  std::vector<NodeHandle> nodes;
  std::vector<ArcHandle> arcs;
  NodeHandle comment;
};

using Names = std::vector<std::string>;

TEST_F(EditTest, CutRemovesTheSelectionAndKeepsListOrder) {
  struct Case {
    std::vector<int> selNodes;
    std::vector<int> selArcs;
    Names nodes;
    Names arcs;
  };
  const Case cases[] = {
      // Two connected states: both go, with every arc touching either.
      {{1, 2}, {}, {"P", "S", "T", "note"}, {"SP", "TS"}},
      {{3}, {}, {"P", "Q", "R", "T", "note"}, {"PQ", "QR"}},
      // Arcs alone: their end nodes stay.
      {{}, {1, 3}, {"P", "Q", "R", "S", "T", "note"}, {"PQ", "RS", "TS"}},
  };
  for (const Case& k : cases) {
    for (int i : k.selNodes) doc.m_selNodes.insert(nodes[i]);
    for (int i : k.selArcs) doc.m_selArcs.insert(arcs[i]);
    view->OnCommand(ID_EDIT_CUT);
    EXPECT_EQ(NodeNames(), k.nodes);
    EXPECT_EQ(ArcNames(), k.arcs);
    EXPECT_TRUE(doc.m_selNodes.empty());
    EXPECT_TRUE(doc.m_selArcs.empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(UndoSteps(), 1);
    doc.OnEditUndo();
    EXPECT_EQ(NodeNames(), (Names{"P", "Q", "R", "S", "T", "note"}));
    EXPECT_EQ(ArcNames(), (Names{"PQ", "QR", "RS", "SP", "TS"}));
    Build();
  }
}

TEST_F(EditTest, CutWithNothingSelectedChangesNothing) {
  view->OnCommand(ID_EDIT_CUT);
  EXPECT_EQ(UndoSteps(), 0);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(NodeNames().size(), 6u);
}

TEST_F(EditTest, SelectAllThenCutEmptiesAndOneUndoRestores) {
  doc.m_selArcs.insert(arcs[0]);
  view->OnCommand(ID_EDIT_SELECT_ALL);
  EXPECT_EQ(doc.m_selNodes.size(), 6u) << "states and the comment";
  EXPECT_TRUE(doc.m_selArcs.empty());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(UndoSteps(), 0);
  view->OnCommand(ID_EDIT_CUT);
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 0);
  EXPECT_EQ(doc.GetNetwork().ArcCount(), 0);
  doc.OnEditUndo();
  EXPECT_EQ(NodeNames(), (Names{"P", "Q", "R", "S", "T", "note"}));
  EXPECT_EQ(ArcNames(), (Names{"PQ", "QR", "RS", "SP", "TS"}));

  CWendrelDoc empty;
  CWendrelView other(empty);
  empty.m_selArcs.clear();
  other.OnCommand(ID_EDIT_SELECT_ALL);
  EXPECT_TRUE(empty.m_selNodes.empty());
}

TEST_F(EditTest, DoubleClickOnACommentEditsItsTextWithoutAnUndoStep) {
  // One earlier edit: moving T.
  Press({500, 100});
  MoveTo({500, 150});
  Release({500, 150});
  ASSERT_EQ(UndoSteps(), 1);
  QString caption, offered;
  answer = [&](QDialog& dialog) {
    auto& input = dynamic_cast<CInputDlg&>(dialog);
    caption = input.m_caption;
    offered = input.m_text;
    input.m_text = QStringLiteral("new text");
    return int(QDialog::Accepted);
  };
  DoubleClick({105, 305});
  EXPECT_EQ(caption, QStringLiteral("コメント"));
  EXPECT_EQ(offered, QStringLiteral("note"));
  EXPECT_EQ(comment->m_node.m_name, "new text");
  EXPECT_EQ(UndoSteps(), 1);
  // Undo takes the text back together with the move; redo brings both.
  doc.OnEditUndo();
  EXPECT_EQ(NodeNames().back(), "note");
  EXPECT_EQ(doc.GetNetwork().Nodes().begin()->m_node.m_pos.y, 100);
  doc.OnEditRedo();
  EXPECT_EQ(NodeNames().back(), "new text");

  // Cancel changes nothing; a double-click on empty space opens nothing.
  answer = [](QDialog&) { return int(QDialog::Rejected); };
  const int shown = dialogsShown;
  DoubleClick({105, 305});
  EXPECT_EQ(dialogsShown, shown + 1);
  EXPECT_EQ(NodeNames().back(), "new text");
  DoubleClick({700, 400});
  EXPECT_EQ(dialogsShown, shown + 1);
}

}  // namespace
