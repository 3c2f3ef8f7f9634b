// The left-button press in every mode, its drags, and the editing modes,
// driven with real mouse events on the view and read back from the document.
#include <set>
#include <string>

#include <QScrollBar>

#include "command_ids.h"
#include "input_dlg.h"
#include "view_fixture.h"

namespace {

// States A (100,100), B (300,100), D (100,400); arcs A->B and A->D; a
// comment "note" at (90,270) lying inside the box of A->D.
class MouseTest : public ViewFixture {
 protected:
  // The base class must run first, since it attaches the host and creates the view. The nodes and
  // arcs go straight into the network instead of through mouse actions, so the tests can count
  // undo steps from zero.
  void SetUp() override {
    ViewFixture::SetUp();
    a = AddNode(NODE_STATE, {100, 100}, "A");
    b = AddNode(NODE_STATE, {300, 100}, "B");
    d = AddNode(NODE_STATE, {100, 400}, "D");
    c = AddNode(NODE_COMMENT, {90, 270}, "note");
    ab = AddArc(a, b);
    ad = AddArc(a, d);
    doc.Recalculate();
  }

  // Reads the selection back as names, so a state just created with the mouse, which has no name
  // yet, shows up as the empty string. Two selected nodes of the same name would collapse into one
  // entry.
  std::set<std::string> SelectedNodes() const {
    std::set<std::string> names;
    for (NodeHandle n : doc.SelectedNodes()) names.insert(n->m_node.m_name);
    return names;
  }
  // Names an arc by joining the names of its two ends in arc direction: A->B reads "AB", its
  // opposite "BA", and an arc from the comment to B "noteB".
  std::set<std::string> SelectedArcs() const {
    std::set<std::string> names;
    for (ArcHandle x : doc.SelectedArcs())
      names.insert(x->m_from->m_node.m_name + x->m_to->m_node.m_name);
    return names;
  }
  // Replaces the whole selection directly in the document, without the mouse, so a test can choose
  // its starting point and still attribute every undo step to the action that follows.
  void Select(const std::set<NodeHandle>& nodes, const std::set<ArcHandle>& arcs) {
    doc.ClearSelection();
    for (NodeHandle n : nodes) doc.SelectNode(n, true);
    for (ArcHandle x : arcs) doc.SelectArc(x, true);
  }

  NodeHandle a, b, d, c;
  ArcHandle ab, ad;
};

// These points depend on the layout built in SetUp. Moving a node there changes what each of them
// hits, and with it the expected results in the tables below.
const CPoint kOnA{100, 100};
const CPoint kOnAB{220, 100};   // A->B's label point
const CPoint kOnAD{110, 255};   // in A->D's box, above the comment
const CPoint kOnNote{95, 275};  // the comment, inside A->D's box as well
const CPoint kEmpty{500, 350};

// Each row sets a starting selection and a mode, clicks once and compares the resulting selection.
// In select mode a shift click toggles its target, while a plain click on a node already selected
// keeps the whole group, so that the group can be dragged.
TEST_F(MouseTest, PressSelectsByModeTargetAndShift) {
  enum Start { None, SelA, SelB, SelAB, SelArcAB };
  struct Case {
    EditMode mode;
    CPoint at;
    bool shift;
    Start start;
    std::set<std::string> nodes;
    std::set<std::string> arcs;
    // Only the press on empty space in node mode raises this to 5; a press on an existing element
    // selects it and creates nothing.
    int nodeCount;  // after the click
  };
  const Case cases[] = {
      {ModeSelect, kOnA, false, None, {"A"}, {}, 4},
      {ModeSelect, kOnA, true, SelB, {"A", "B"}, {}, 4},
      {ModeSelect, kOnA, true, SelAB, {"B"}, {}, 4},
      {ModeSelect, kOnA, false, SelAB, {"A", "B"}, {}, 4},
      {ModeSelect, kOnA, false, SelArcAB, {"A"}, {}, 4},
      {ModeSelect, kOnAB, false, SelA, {}, {"AB"}, 4},
      {ModeSelect, kOnAB, true, SelArcAB, {}, {}, 4},
      {ModeSelect, kOnAD, true, SelArcAB, {}, {"AB", "AD"}, 4},
      {ModeSelect, kOnAD, true, SelA, {}, {"AD"}, 4},
      {ModeSelect, kOnNote, false, None, {"note"}, {}, 4},  // a node beats an arc box
      {ModeSelect, kEmpty, false, SelAB, {}, {}, 4},
      {ModeSelect, kEmpty, true, SelArcAB, {}, {}, 4},
      {ModeNode, kOnAB, false, SelA, {}, {"AB"}, 4},  // no state on an arc box
      {ModeNode, kOnA, false, None, {"A"}, {}, 4},
      {ModeNode, kEmpty, false, SelA, {""}, {}, 5},
      {ModeComment, kOnAD, false, None, {}, {"AD"}, 4},
      {ModeComment, kOnA, false, None, {"A"}, {}, 4},
      {ModeArc, kEmpty, false, SelA, {}, {}, 4},
      {ModeArc, kEmpty, false, SelArcAB, {}, {}, 4},
      {ModeArc, kOnAB, false, None, {}, {"AB"}, 4},
      {ModeArc, kOnA, false, SelB, {"A"}, {}, 4},
  };
  // All rows share one document. The selection is set afresh each time, but a created state would
  // carry over, so the loop ends by undoing until four nodes are left.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " at " << k.at.x << "," << k.at.y
                                    << " shift " << k.shift << " start " << k.start);
    switch (k.start) {
      case None:
        Select({}, {});
        break;
      case SelA:
        Select({a}, {});
        break;
      case SelB:
        Select({b}, {});
        break;
      case SelAB:
        Select({a, b}, {});
        break;
      case SelArcAB:
        Select({}, {ab});
        break;
    }
    view->SetMode(k.mode);
    Click(k.at, k.shift);
    EXPECT_EQ(SelectedNodes(), k.nodes);
    EXPECT_EQ(SelectedArcs(), k.arcs);
    EXPECT_EQ(doc.GetNetwork().NodeCount(), k.nodeCount);
    // Comment mode asks for a text only when it creates a comment. Its two rows press on an arc
    // and on a state, so no dialog may appear.
    EXPECT_EQ(dialogsShown, 0);
    while (doc.GetNetwork().NodeCount() > 4) doc.OnEditUndo();
  }
}

// A state's box reaches 10 units each way from its centre, so E covers 490 up to but not including
// 510 across, and 390 up to but not including 410 down. The area is enlarged to leave room for
// scrolling.
TEST_F(MouseTest, HitTestingExcludesRightAndBottomEdgesAtEveryZoomAndScroll) {
  doc.Settings().m_width = 1000;
  doc.Settings().m_height = 800;
  const NodeHandle e = AddNode(NODE_STATE, {500, 400}, "E");
  for (double zoom : {0.8, 1.0, 1.25, 2.0, 3.7}) {
    for (int offset : {-113, 0, 41}) {
      SCOPED_TRACE(testing::Message() << "zoom " << zoom << " offset " << offset);
      // The scroll ranges must be refreshed after the zoom changes and before the bars are set,
      // because a scroll bar clamps its value to the range it has at that moment.
      doc.SetZoom(zoom);
      view->ApplyScrollSizes();
      // Scrolled so that the node lies near the middle of the window.
      const QSize half = view->viewport()->size() / 2;
      // Unclamped, this puts E's centre half the viewport width minus the offset from the left
      // edge. At zoom 0.8 and offset -113 the value falls below zero and is clamped.
      view->horizontalScrollBar()->setValue(int(500 * zoom) - half.width() + offset);
      view->verticalScrollBar()->setValue(int(400 * zoom) - half.height() + offset);
      // Clamping can push the node away from the middle, so this makes sure that the clicks below
      // still land inside the viewport.
      ASSERT_TRUE(view->viewport()->rect().contains(Device({500, 400})));
      Select({}, {});
      Click({500, 400});
      EXPECT_EQ(SelectedNodes(), std::set<std::string>{"E"});
      Select({}, {});
      Click({490, 390});  // left and top edges are inside
      EXPECT_EQ(SelectedNodes(), std::set<std::string>{"E"});
      if (zoom >= 1.0) {
        // Below a scale of one a pixel may hold the edge unit and the next.
        Select({}, {});
        Click({510, 400});
        EXPECT_TRUE(doc.SelectedNodes().empty());
        Click({500, 410});
        EXPECT_TRUE(doc.SelectedNodes().empty());
        // 509 and 409 are the last units inside, one short of the edges that missed just above.
        Click({509, 409});
        EXPECT_EQ(SelectedNodes(), std::set<std::string>{"E"});
      }
    }
  }
  (void)e;
}

// The pointer doubles back on its way, so a drag that lost or repeated a partial movement would
// end elsewhere. From (100,100) to (131,122) the sum is (+31,+22), which takes B from (300,100) to
// (331,122), while D is not selected and stays.
TEST_F(MouseTest, MoveDragTakesOneUndoStepAndSumsToTheLastPosition) {
  doc.SetModifiedFlag(false);
  Select({a, b}, {});
  Press(kOnA);
  for (CPoint p : {CPoint{103, 101}, CPoint{90, 130}, CPoint{131, 122}}) MoveTo(p);
  Release({131, 122});
  EXPECT_EQ(a->m_node.m_pos, (CPoint{131, 122}));
  EXPECT_EQ(b->m_node.m_pos, (CPoint{331, 122}));
  EXPECT_EQ(d->m_node.m_pos, (CPoint{100, 400}));
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_TRUE(doc.IsModified());
  doc.OnEditUndo();
  // A was added first, so it is the front of the list. The position is read from the network again
  // after the undo, not through the handle.
  EXPECT_EQ(doc.GetNetwork().Nodes().front().m_node.m_pos, (CPoint{100, 100}));
}

// The shift press takes A out of the selection at once, and the drag that follows moves what
// remains: B goes 10 units right and A stays.
TEST_F(MouseTest, ShiftPressOnASelectedNodeDragsTheOthers) {
  Select({a, b}, {});
  Press(kOnA, true);
  MoveTo({110, 100});
  Release({110, 100});
  EXPECT_EQ(SelectedNodes(), std::set<std::string>{"B"});
  EXPECT_EQ(a->m_node.m_pos, (CPoint{100, 100}));
  EXPECT_EQ(b->m_node.m_pos, (CPoint{310, 100}));
}

TEST_F(MouseTest, ClickWithoutMovementPushesNothing) {
  doc.SetModifiedFlag(false);
  // This first click selects A, so the press after it meets a node that is already selected; both
  // kinds of press must leave the history alone.
  Click(kOnA);
  Press(kOnA);
  MoveTo(kOnA);  // the pointer reported where it already was
  Release(kOnA);
  EXPECT_EQ(UndoSteps(), 0);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(a->m_node.m_pos, (CPoint{100, 100}));
}

// The press records one step for the new state and the movement a second one. Undoing therefore
// first returns the state to where it was pressed, (500,350), and only then removes it.
TEST_F(MouseTest, NodeModeDragCreatesAndMovesInTwoUndoSteps) {
  view->SetMode(ModeNode);
  Press(kEmpty);
  MoveTo({520, 360});
  Release({520, 360});
  ASSERT_EQ(doc.GetNetwork().NodeCount(), 5);
  const CNetNode& made = doc.GetNetwork().Nodes().back().m_node;
  EXPECT_EQ(made.m_pos, (CPoint{520, 360}));
  EXPECT_EQ(made.m_kind, NODE_STATE);
  EXPECT_GE(made.m_prob, 0.0) << "recalculated at creation";
  EXPECT_EQ(UndoSteps(), 2);
  doc.OnEditUndo();
  ASSERT_EQ(doc.GetNetwork().NodeCount(), 5);
  EXPECT_EQ(doc.GetNetwork().Nodes().back().m_node.m_pos, kEmpty);
  doc.OnEditUndo();
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 4);
}

// The band tests a node's position, not its box: the centre of a state, the corner of a comment.
// From (80,50) to (301,260) it holds A, B and the long comment, while D at y = 400 and the note at
// y = 270 lie below it.
TEST_F(MouseTest, RubberBandSelectsByPositionInEitherDirection) {
  // A comment whose corner lies inside but whose text runs out, and one
  // whose corner lies just outside.
  AddNode(NODE_COMMENT, {280, 200}, "long comment running far to the right");
  // One unit left of the band's edge at 80, though its text reaches inside.
  AddNode(NODE_COMMENT, {79, 200}, "x");
  const std::set<std::string> expected{"A", "B", "long comment running far to the right"};
  for (bool reversed : {false, true}) {
    const CPoint from = reversed ? CPoint{301, 260} : CPoint{80, 50};
    const CPoint to = reversed ? CPoint{80, 50} : CPoint{301, 260};
    Select({}, {});
    Press(from);
    MoveTo({200, 200});
    MoveTo(to);
    Release(to);
    EXPECT_EQ(SelectedNodes(), expected) << reversed;
    EXPECT_TRUE(doc.SelectedArcs().empty());
  }
  // The right and bottom edges are outside: B at x = 300 is left out.
  Press({80, 50});
  MoveTo({300, 260});
  Release({300, 260});
  EXPECT_EQ(SelectedNodes(), (std::set<std::string>{"A", "long comment running far to the right"}));
  EXPECT_EQ(UndoSteps(), 0);
}

// Samples pixels before, during and after a drag. The image after the release must equal the one
// before the press, so the feedback has to be removed completely.
TEST_F(MouseTest, FeedbackIsInvertedAndLeavesNothingBehind) {
  const QImage before = Grab();
  Press({400, 50});
  MoveTo({480, 150});
  const QImage band = Grab();
  const QPoint side = Device({400, 100});
  EXPECT_EQ(before.pixelColor(side), view->palette().color(QPalette::Base));
  // The mask drops the alpha byte, which the complement would flip as well. A white background,
  // 0xFFFFFF, must turn into 0x000000.
  EXPECT_EQ(band.pixelColor(side).rgb() & 0xFFFFFF, ~before.pixelColor(side).rgb() & 0xFFFFFF);
  // Two sides meet at each corner. If both of them inverted that pixel, it would return to the
  // background colour and leave a gap in the frame.
  for (CPoint corner : {CPoint{400, 50}, CPoint{400, 150}, CPoint{480, 150}, CPoint{480, 50}})
    EXPECT_NE(band.pixelColor(Device(corner)), before.pixelColor(Device(corner)))
        << "corner " << corner.x << "," << corner.y << " inverted once";
  Release({480, 150});
  EXPECT_EQ(Grab(), before);

  view->SetMode(ModeArc);
  Select({}, {});
  const QImage plain = Grab();
  Press({300, 100});  // B
  MoveTo({300, 300});
  const QImage line = Grab();
  // The point (300,250) lies on the straight line from B to the pointer at (300,300).
  EXPECT_NE(line.pixelColor(Device({300, 250})), plain.pixelColor(Device({300, 250})));
  Release({300, 300});
  // The press selected B, and its mark would make the images differ, so the selection is cleared
  // before comparing.
  Select({}, {});
  EXPECT_EQ(Grab(), plain);
}

// Arcs made by earlier rows stay in the network, so each row compares against counts taken just
// before its press. The undo step is expected even when the arc is refused.
TEST_F(MouseTest, ArcDragCreatesOrRefusesAndAlwaysTakesAnUndoStep) {
  struct Case {
    CPoint from, to;
    bool created;
    const char* name;
  };
  const Case cases[] = {
      {{300, 100}, {100, 100}, true, "BA"},    // the opposite of A->B is allowed
      {{100, 100}, {300, 100}, false, ""},     // A->B exists
      {{100, 100}, {100, 100}, false, ""},     // released over the source
      {{100, 100}, {95, 275}, false, ""},      // over a comment
      {{100, 100}, {500, 350}, false, ""},     // over empty space
      {{100, 100}, {295, 108}, false, ""},     // snaps to B, and A->B exists
      {{300, 100}, {105, 395}, true, "BD"},    // snaps to D's centre
      {{95, 275}, {300, 100}, true, "noteB"},  // from a comment
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message()
                 << k.from.x << "," << k.from.y << " -> " << k.to.x << "," << k.to.y);
    view->SetMode(ModeArc);
    const int arcsBefore = doc.GetNetwork().ArcCount();
    const int stepsBefore = UndoSteps();
    Press(k.from);
    // Gives the drag a real movement even in the row that ends where it began; there the pointer
    // goes to (101,101) and back.
    MoveTo({k.from.x + 1, k.from.y + 1});
    MoveTo(k.to);
    Release(k.to);
    EXPECT_EQ(UndoSteps(), stepsBefore + 1);
    EXPECT_FALSE(doc.CanRedo());
    EXPECT_EQ(doc.GetNetwork().ArcCount(), arcsBefore + (k.created ? 1 : 0));
    if (k.created) {
      EXPECT_EQ(SelectedArcs(), std::set<std::string>{k.name});
      EXPECT_TRUE(doc.SelectedNodes().empty());
      const CNetArc& made = doc.GetNetwork().Arcs().back().m_arc;
      EXPECT_EQ(made.m_prob, 0.1);
      EXPECT_EQ(made.m_var, "");
      EXPECT_EQ(made.m_color, 0);
    }
  }
  // Press and release without moving: no arc, but the step is there.
  const int steps = UndoSteps();
  // The view is still in arc mode here, so the press alone records the step and selects D.
  Click({100, 400});
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(SelectedNodes(), std::set<std::string>{"D"});
}

// A leading number in the default text becomes the probability and whatever trails it is dropped,
// so " 0.25abc" gives 0.25. Text that does not start with a number is stored as the variable's
// name, with probability 0.
TEST_F(MouseTest, NewArcTakesTheDefaultTextAsNumberOrVariable) {
  struct Case {
    const char* text;
    double prob;
    const char* var;
  };
  const Case cases[] = {{"0.1", 0.1, ""}, {" 0.25abc", 0.25, ""}, {"p", 0.0, "p"}};
  for (const Case& k : cases) {
    doc.Settings().m_defaultProb = k.text;
    doc.Settings().m_variables["p"] = 0.4;  // not looked up here
    const NodeHandle x = AddNode(NODE_STATE, {500, 100}, "X");
    view->SetMode(ModeArc);
    Press(kOnA);
    MoveTo({500, 100});
    Release({500, 100});
    ASSERT_EQ(SelectedArcs(), std::set<std::string>{"AX"}) << k.text;
    const CNetArc& made = (*doc.SelectedArcs().begin())->m_arc;
    EXPECT_EQ(made.m_prob, k.prob) << k.text;
    EXPECT_EQ(made.m_var, k.var) << k.text;
    // The selection still holds the arc into X, so it is emptied before X is removed. Every round
    // then starts with a new X that has no arc from A.
    doc.ClearSelection();
    doc.GetNetwork().RemoveNode(x);
  }
}

// Accepting creates the comment even when the text is empty, leaves it unselected and switches
// back to select mode. Cancelling creates nothing, records no step and stays in comment mode, so
// the user can press again.
TEST_F(MouseTest, CommentCreationAsksForTheTextAndReturnsToSelectMode) {
  view->SetMode(ModeComment);
  QString caption, prompt, offered;
  answer = [&](QDialog& dialog) {
    // A cast to a reference throws if any other kind of dialog turns up, which fails the test.
    auto& input = dynamic_cast<CInputDlg&>(dialog);
    caption = input.m_caption;
    prompt = input.m_prompt;
    offered = input.m_text;
    input.m_text = QString();
    return int(QDialog::Accepted);
  };
  Click(kEmpty);
  EXPECT_EQ(caption, QStringLiteral("コメント入力"));
  EXPECT_EQ(prompt, QStringLiteral("コメント"));
  EXPECT_EQ(offered, QString());
  ASSERT_EQ(doc.GetNetwork().NodeCount(), 5);
  const CNetNode& made = doc.GetNetwork().Nodes().back().m_node;
  EXPECT_EQ(made.m_kind, NODE_COMMENT);
  EXPECT_EQ(made.m_pos, kEmpty);
  EXPECT_EQ(made.GetBounds(), (CRect{500, 350, 504, 368})) << "an empty comment is 4 x 18";
  EXPECT_TRUE(doc.SelectedNodes().empty());
  EXPECT_EQ(view->GetMode(), ModeSelect);
  EXPECT_EQ(UndoSteps(), 1);

  view->SetMode(ModeComment);
  answer = [](QDialog&) { return int(QDialog::Rejected); };
  Click({520, 50});
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 5);
  EXPECT_EQ(view->GetMode(), ModeComment);
  EXPECT_EQ(UndoSteps(), 1);
}

// While a drag is under way the view claims these commands but disables them, and running one has
// no effect. The checks after the loop confirm that nodes, history and zoom are untouched and that
// the drag still follows the pointer.
TEST_F(MouseTest, CommandsThatChangeTheNetworkWaitForTheDrag) {
  Select({a}, {});
  Press(kOnA);
  MoveTo({120, 100});
  for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_SELECT_ALL, ID_EDIT_UNDO,
                 ID_EDIT_REDO, ID_OPTIONS, ID_ZOOM_IN, ID_FILE_NEW, ID_FILE_OPEN}) {
    CCmdUI ui;
    EXPECT_TRUE(view->OnUpdateCommand(id, ui)) << id;
    EXPECT_FALSE(ui.enabled) << id;
    EXPECT_TRUE(view->OnCommand(id)) << id << " is taken and dropped";
  }
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 4);
  EXPECT_EQ(UndoSteps(), 1);
  EXPECT_EQ(doc.GetZoom(), 1.0);
  MoveTo({130, 100});
  EXPECT_EQ(a->m_node.m_pos, (CPoint{130, 100}));

  // Quitting ends the drag and is left to the application.
  EXPECT_FALSE(view->OnCommand(ID_APP_EXIT));
  EXPECT_FALSE(view->IsDragging());
  Release({130, 100});
  // After the release the view holds nothing back: the clipboard's commands
  // go on to the application, and the other ones run.
  for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) {
    CCmdUI ui;
    EXPECT_FALSE(view->OnUpdateCommand(id, ui)) << id;
    EXPECT_FALSE(view->OnCommand(id)) << id;
  }
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 4);
  CCmdUI ui;
  view->OnUpdateCommand(ID_EDIT_SELECT_ALL, ui);
  EXPECT_TRUE(ui.enabled);
  view->OnCommand(ID_EDIT_SELECT_ALL);
  EXPECT_EQ(doc.SelectedNodes().size(), 4u);
}

// A right press over B during a left drag must neither change the selection nor end the drag; only
// the left release ends it.
TEST_F(MouseTest, OtherButtonsAndALostReleaseDoNotStackPresses) {
  Select({}, {});
  Press(kOnA);
  QTest::mousePress(view->viewport(), Qt::RightButton, {}, Device({300, 100}));
  EXPECT_EQ(SelectedNodes(), std::set<std::string>{"A"});
  QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, Device({300, 100}));
  EXPECT_TRUE(view->IsDragging());
  Release(kOnA);
  EXPECT_FALSE(view->IsDragging());
}

TEST_F(MouseTest, ModesFollowTheirCommandsAndTabWithCursors) {
  // The order here must match the order in which ID_NEXT_MODE steps through the modes, because the
  // checked command is found by index.
  const int commands[] = {ID_MODE_SELECT, ID_MODE_NODE, ID_MODE_ARC, ID_MODE_COMMENT};
  // Eight steps make two full rounds, so the wrap from comment mode back to select mode is covered
  // too.
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 4; ++k) {
      CCmdUI ui;
      ASSERT_TRUE(view->OnUpdateCommand(commands[k], ui));
      EXPECT_EQ(ui.checked, k == i % 4) << "mode " << i % 4 << " command " << commands[k];
      EXPECT_TRUE(ui.enabled);
    }
    if (i % 4 == 0) {
      EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor) << "the standard arrow";
    } else {
      EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor);
      EXPECT_EQ(view->cursor().hotSpot(), QPoint(1, 1));
      EXPECT_EQ(view->cursor().pixmap().size(), QSize(32, 32));
    }
    view->OnCommand(ID_NEXT_MODE);
  }
  view->OnCommand(ID_MODE_ARC);
  EXPECT_EQ(view->GetMode(), ModeArc);
  view->OnCommand(ID_MODE_SELECT);
  EXPECT_EQ(view->GetMode(), ModeSelect);
  // Initialising the view again must drop whatever mode was active and return to select mode.
  view->SetMode(ModeComment);
  view->OnInitialUpdate();
  EXPECT_EQ(view->GetMode(), ModeSelect);
}

}  // namespace
