// Deleting the selection (what Cut does after copying), Select all and the
// double-click on a comment.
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
    doc.OnNewDocument();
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
    for (int i : k.selNodes) doc.SelectNode(nodes[i], true);
    for (int i : k.selArcs) doc.SelectArc(arcs[i], true);
    doc.DeleteSelection();
    EXPECT_EQ(NodeNames(), k.nodes);
    EXPECT_EQ(ArcNames(), k.arcs);
    EXPECT_TRUE(doc.SelectedNodes().empty());
    EXPECT_TRUE(doc.SelectedArcs().empty());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(UndoSteps(), 1);
    doc.OnEditUndo();
    EXPECT_EQ(NodeNames(), (Names{"P", "Q", "R", "S", "T", "note"}));
    EXPECT_EQ(ArcNames(), (Names{"PQ", "QR", "RS", "SP", "TS"}));
    Build();
  }
}

TEST_F(EditTest, CutWithNothingSelectedChangesNothing) {
  doc.DeleteSelection();
  EXPECT_EQ(UndoSteps(), 0);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(NodeNames().size(), 6u);
}

TEST_F(EditTest, SelectAllThenCutEmptiesAndOneUndoRestores) {
  doc.SelectArc(arcs[0], true);
  view->OnCommand(ID_EDIT_SELECT_ALL);
  EXPECT_EQ(doc.SelectedNodes().size(), 6u) << "states and the comment";
  EXPECT_TRUE(doc.SelectedArcs().empty());
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(UndoSteps(), 0);
  doc.DeleteSelection();
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 0);
  EXPECT_EQ(doc.GetNetwork().ArcCount(), 0);
  doc.OnEditUndo();
  EXPECT_EQ(NodeNames(), (Names{"P", "Q", "R", "S", "T", "note"}));
  EXPECT_EQ(ArcNames(), (Names{"PQ", "QR", "RS", "SP", "TS"}));

  CWendrelDoc empty;
  CWendrelView other(empty);
  empty.ClearSelection();
  other.OnCommand(ID_EDIT_SELECT_ALL);
  EXPECT_TRUE(empty.SelectedNodes().empty());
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

#include <QScrollBar>
#include <QTemporaryDir>

#include "arc_dlg.h"
#include "net_draw.h"
#include "node_dlg.h"
#include "option_dlg_editor.h"

namespace {

TEST_F(EditTest, NodeDialogRenamesAndKeepsAtMostOneInitialState) {
  nodes[1]->m_node.m_kind = NODE_INITIAL;  // Q
  doc.Recalculate();
  struct Seen {
    QString name, prob;
    double time = 0;
    int initial = -1;
  } seen;
  auto fill = [&](const char* name, int initial) {
    answer = [&seen, name, initial](QDialog& dialog) {
      auto& dlg = dynamic_cast<CNodeDlg&>(dialog);
      seen = {dlg.m_nodeName, dlg.m_probText, dlg.m_meanTime, dlg.m_isInitial};
      dlg.m_nodeName = QString::fromUtf8(name);
      dlg.m_isInitial = initial;
      return int(QDialog::Accepted);
    };
  };
  fill("Start", 1);
  DoubleClick({100, 100});  // P
  EXPECT_EQ(seen.name, QStringLiteral("P"));
  EXPECT_EQ(seen.prob,
            QString::fromStdString(FormatG(doc.GetNetwork().Nodes().front().m_node.m_prob)));
  EXPECT_EQ(seen.initial, 0);
  std::vector<int> kinds;
  for (const NodeEntry& e : doc.GetNetwork().Nodes()) kinds.push_back(e.m_node.m_kind);
  EXPECT_EQ(kinds, (std::vector<int>{NODE_INITIAL, NODE_STATE, NODE_STATE, NODE_STATE, NODE_STATE,
                                     NODE_COMMENT}));
  EXPECT_EQ(NodeNames().front(), "Start");
  EXPECT_EQ(UndoSteps(), 1);

  // Unchecking it on the initial state leaves the network without one.
  fill("Start", 0);
  const double time = doc.GetNetwork().Nodes().front().m_node.m_time;
  DoubleClick({100, 100});
  EXPECT_EQ(seen.initial, 1);
  EXPECT_EQ(seen.time, time);
  EXPECT_EQ(doc.GetNetwork().Nodes().front().m_node.m_kind, NODE_STATE);
  EXPECT_EQ(UndoSteps(), 2);

  // Cancel: nothing.
  answer = [](QDialog& dialog) {
    dynamic_cast<CNodeDlg&>(dialog).m_nodeName = QStringLiteral("ignored");
    return int(QDialog::Rejected);
  };
  DoubleClick({100, 100});
  EXPECT_EQ(NodeNames().front(), "Start");
  EXPECT_EQ(UndoSteps(), 2);
}

TEST_F(EditTest, NodeDialogAlsoOpensInArcModeAfterTheArcStep) {
  view->SetMode(ModeArc);
  answer = [](QDialog& dialog) { return dynamic_cast<CNodeDlg*>(&dialog) ? 0 : -1; };
  DoubleClick({200, 100});  // Q
  EXPECT_EQ(dialogsShown, 1);
  EXPECT_EQ(UndoSteps(), 1) << "the first press pushed for an arc that was not drawn";
}

TEST_F(EditTest, ArcDialogTakesColourAndProbabilityText) {
  doc.Settings().m_variables = {{"q", 0.3}};
  struct Case {
    const char* text;
    double prob;
    const char* var;
  };
  const Case cases[] = {{"0.5", 0.5, ""}, {"q", 0.3, "q"},  {"undefined", 0.0, "undefined"},
                        {"", 0.0, ""},    {"1.5", 1.5, ""}, {"0.25 and more", 0.25, ""}};
  // P->Q's box is centred on (160, 100), clear of every node.
  for (const Case& k : cases) {
    QString offered;
    uint32_t colour = 1;
    answer = [&](QDialog& dialog) {
      auto& dlg = dynamic_cast<CArcDlg&>(dialog);
      offered = dlg.m_probText;
      colour = dlg.m_colorButton.m_buttonColor;
      dlg.m_probText = QString::fromUtf8(k.text);
      dlg.m_colorButton.m_buttonColor = 0x00FF8040;
      return int(QDialog::Accepted);
    };
    const CNetArc before = arcs[0]->m_arc;
    DoubleClick({160, 110});
    EXPECT_EQ(offered,
              QString::fromStdString(before.m_var.empty() ? FormatG(before.m_prob) : before.m_var));
    EXPECT_EQ(colour, uint32_t(before.m_color));
    EXPECT_EQ(arcs[0]->m_arc.m_prob, k.prob) << k.text;
    EXPECT_EQ(arcs[0]->m_arc.m_var, k.var) << k.text;
    EXPECT_EQ(arcs[0]->m_arc.m_color, 0x00FF8040);
  }
  // A name the dialog takes is looked up, not made a variable.
  EXPECT_FALSE(doc.Settings().m_variables.contains("undefined"));
  EXPECT_EQ(UndoSteps(), 6);
}

TEST_F(EditTest, OptionsRefreshEverythingWithoutAnUndoStep) {
  arcs[0]->m_arc.m_var = "q";
  Press({100, 100});
  MoveTo({100, 120});
  Release({100, 120});  // one network edit before
  doc.SetModifiedFlag(false);
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::green);
  QTemporaryDir dir;
  const QString path = dir.filePath("back.bmp");
  ASSERT_TRUE(picture.save(path));

  answer = [](QDialog& dialog) {
    EXPECT_NE(dynamic_cast<COptionDlgEditor*>(&dialog), nullptr);
    return int(QDialog::Rejected);
  };
  view->OnCommand(ID_OPTIONS);
  EXPECT_FALSE(doc.IsModified());

  answer = [&](QDialog&) {
    // What the window leaves in the settings after OK.
    doc.Settings().m_width = 2000;
    doc.Settings().m_bitmapPath = path.toStdString();
    doc.Settings().m_variablesText = "q 0.9";
    doc.Settings().m_iterations = 1;
    doc.Settings().ParseVariables();
    return int(QDialog::Accepted);
  };
  view->OnCommand(ID_OPTIONS);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(arcs[0]->m_arc.m_prob, 0.9);
  EXPECT_EQ(doc.Background().size(), QSize(40, 30));
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 2000 - view->viewport()->width());
  // One step (the new count) from an even spread of 1/5 over the five states
  // without an initial state, with P -> Q bound to 0.9 and the other arcs at
  // 0.5. Q receives from P and passes half of its share on to R; T passes
  // half of its share on to S; each sum in the order the propagation makes it.
  const double share = 1.0 / 5;
  EXPECT_EQ(nodes[1]->m_node.m_prob, share + (-(share * 0.5) + share * 0.9));
  EXPECT_EQ(nodes[4]->m_node.m_prob, share + (-(share * 0.5) + 0.0));
  EXPECT_DOUBLE_EQ(nodes[1]->m_node.m_prob, 0.28);
  EXPECT_DOUBLE_EQ(nodes[4]->m_node.m_prob, 0.1);
  doc.OnEditUndo();
  EXPECT_EQ(doc.GetNetwork().Nodes().front().m_node.m_pos.y, 100);
  EXPECT_EQ(doc.Settings().m_width, 2000u) << "settings are not undone";
}

}  // namespace

namespace {

TEST_F(EditTest, DoubleClickOnEmptySpaceInNodeModeOpensTheNewState) {
  view->SetMode(ModeNode);
  QString offered = QStringLiteral("unset");
  answer = [&](QDialog& dialog) {
    offered = dynamic_cast<CNodeDlg&>(dialog).m_nodeName;
    return int(QDialog::Rejected);
  };
  DoubleClick({400, 300});
  EXPECT_EQ(dialogsShown, 1);
  EXPECT_EQ(offered, QString());
  EXPECT_EQ(doc.GetNetwork().Nodes().back().m_node.m_pos, (CPoint{400, 300}));

  // With Shift the first press takes the node out again: no dialog.
  view->SetMode(ModeSelect);
  doc.SelectNode(nodes[0], false);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, Device({100, 100}));
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, Device({100, 100}));
  EXPECT_EQ(dialogsShown, 1);
}

}  // namespace
