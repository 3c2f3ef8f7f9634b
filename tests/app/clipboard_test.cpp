// Copy, Cut and Paste through the main window, with the system clipboard.
#include <bit>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QToolBar>

#include "app_test_support.h"
#include "clipboard_commands.h"
#include "command_ids.h"
#include "network.h"
#include "network_fragment.h"
#include "texts_doc.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

using Answer = IUserPrompts::Answer;

std::string Describe(const NodeEntry& e) {
  const CNetNode& n = e.m_node;
  return std::to_string(n.m_kind) + " " + n.m_name + " " + std::to_string(n.m_pos.x) + "," +
         std::to_string(n.m_pos.y);
}

std::string Describe(const ArcEntry& a) {
  return a.m_from->m_node.m_name + ">" + a.m_to->m_node.m_name + " " +
         std::to_string(std::bit_cast<uint64_t>(a.m_arc.m_prob)) + " " + a.m_arc.m_var + " " +
         std::to_string(a.m_arc.m_color);
}

std::string Bits(double v) {
  return std::to_string(std::bit_cast<uint64_t>(v));
}

using Lines = std::vector<std::string>;

class ClipboardTest : public AppTest {
 public:  // the tables' cases reach into the fixture
  CMainFrame& Open() {
    CMainFrame& frame = Start();
    frame.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::clipboard()->clear();
    PointerAway();
    return frame;
  }
  CWendrelDoc& Doc() { return m_app->GetDocument(); }
  CMainFrame& Frame() { return *m_app->GetMainFrame(); }
  CWendrelView& View() { return *Frame().GetView(); }

  // The pointer somewhere on the screen but off the window.
  void PointerAway() {
    const QRect window = Frame().frameGeometry();
    QCursor::setPos(window.right() + 50, window.bottom() + 50);
  }
  // The pointer over the drawing at a logical point.
  void PointerAt(CPoint p) {
    QCursor::setPos(View().viewport()->mapToGlobal(View().GetMapping().LogicalToDevice(p)));
  }

  NodeHandle State(CPoint pos, const std::string& name, bool initial = false) {
    const NodeHandle node = Doc().AddState(pos);
    Doc().SetNodeProperties(node, name, initial);
    return node;
  }
  NodeHandle Comment(CPoint pos, const std::string& text) {
    Doc().AddComment(pos, text);
    return NodeHandle(&Doc().GetNetwork().Nodes().back());
  }
  ArcHandle Arc(NodeHandle from, NodeHandle to, const std::string& prob, int32_t color = 0) {
    Doc().BeginArc();
    const ArcHandle arc = Doc().FinishArc(from, to);
    Doc().SetArcProperties(arc, color, prob);
    return arc;
  }
  void SetVariables(const std::string& text) {
    Doc().Settings().m_variablesText = text;
    ASSERT_TRUE(Doc().Settings().ParseVariables());
    Doc().ApplySettings();
  }
  // New, the changes discarded.
  void NewDocument() {
    m_prompts.answers.push_back(Answer::No);
    Frame().ExecuteCommand(ID_FILE_NEW);
    ASSERT_EQ(Doc().GetNetwork().NodeCount(), 0);
  }

  // The source of the table: A (initial) -> B, B -> A through variable p,
  // B -> C, C -> A, and a comment.
  void BuildSource() {
    SetVariables("p 0.3\r\nq 0.6\r\n");
    a = State({100, 100}, "A", true);
    b = State({200, 100}, "B");
    c = State({300, 200}, "C");
    note = Comment({100, 300}, "note 注");
    ab = Arc(a, b, "0.25", 0x0000ff);
    ba = Arc(b, a, "p");
    bc = Arc(b, c, "0.1");
    ca = Arc(c, a, "1e-320");
  }

  Lines Nodes(bool selectedOnly) {
    Lines lines;
    for (const NodeEntry& e : Doc().GetNetwork().Nodes())
      if (!selectedOnly || Doc().SelectedNodes().contains(NodeHandle(const_cast<NodeEntry*>(&e))))
        lines.push_back(Describe(e));
    return lines;
  }
  Lines ArcsAmongSelected() {
    Lines lines;
    for (const ArcEntry& e : Doc().GetNetwork().Arcs())
      if (Doc().SelectedNodes().contains(e.m_from) && Doc().SelectedNodes().contains(e.m_to))
        lines.push_back(Describe(e));
    return lines;
  }
  Lines AllArcs() {
    Lines lines;
    for (const ArcEntry& e : Doc().GetNetwork().Arcs()) lines.push_back(Describe(e));
    return lines;
  }

  void PressKey(Qt::Key key) {
    QTest::sendKeyEvent(QTest::Press, &View(), key, QString(), Qt::ControlModifier);
    QTest::sendKeyEvent(QTest::Release, &View(), key, QString(), Qt::ControlModifier);
  }

  NodeHandle a, b, c, note;
  ArcHandle ab, ba, bc, ca;
};

// What is copied and how it comes back: each case selects in the source,
// copies with Ctrl+C, and pastes with Ctrl+V into the same document with the
// pointer off the window.
TEST_F(ClipboardTest, CopyThenPasteKeepsWhatWasSelected) {
  struct Case {
    const char* what;
    std::function<void(ClipboardTest&)> select;
    Lines nodes;  // pasted, 20 down and right
    Lines arcs;   // among the pasted nodes
  };
  const std::string p = Bits(0.3);
  const Case cases[] = {
      {"one state", [](ClipboardTest& t) { t.Doc().SelectNode(t.c, false); }, {"0 C 320,220"}, {}},
      {"states with the arcs between them, the initial mark, a variable and a colour",
       [](ClipboardTest& t) {
         t.Doc().SelectNode(t.a, false);
         t.Doc().SelectNode(t.b, true);
       },
       {"1 A 120,120", "0 B 220,120"},
       {"A>B " + Bits(0.25) + "  255", "B>A " + p + " p 0"}},
      {"arcs to unselected nodes are left out",
       [](ClipboardTest& t) {
         t.Doc().SelectNode(t.b, false);
         t.Doc().SelectNode(t.c, true);
       },
       {"0 B 220,120", "0 C 320,220"},
       {"B>C " + Bits(0.1) + "  0"}},
      {"a comment, its text as it was",
       [](ClipboardTest& t) { t.Doc().SelectNode(t.note, false); },
       {"2 note 注 120,320"},
       {}},
      {"arcs alone come with their ends",
       [](ClipboardTest& t) {
         t.Doc().SelectArc(t.ab, false);
         t.Doc().SelectArc(t.ca, true);
       },
       {"1 A 120,120", "0 B 220,120", "0 C 320,220"},
       {"A>B " + Bits(0.25) + "  255", "C>A " + Bits(1e-320) + "  0"}},
  };
  Open();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NewDocument();
    BuildSource();
    const Lines before = Nodes(false);
    const Lines arcsBefore = AllArcs();
    const std::string variables = Doc().Settings().m_variablesText;
    k.select(*this);
    PressKey(Qt::Key_C);
    // Copy changes nothing.
    EXPECT_EQ(Nodes(false), before);
    const int steps = Doc().HistoryPosition();
    ASSERT_TRUE(Frame().GetAction(ID_EDIT_PASTE)->isEnabled());
    PressKey(Qt::Key_V);
    EXPECT_EQ(Nodes(true), k.nodes);
    EXPECT_EQ(ArcsAmongSelected(), k.arcs);
    EXPECT_TRUE(Doc().SelectedArcs().empty());
    EXPECT_EQ(Doc().HistoryPosition(), steps + 1) << "one undo step";
    // The originals are untouched, and nothing else was added.
    Lines all = before;
    all.insert(all.end(), k.nodes.begin(), k.nodes.end());
    EXPECT_EQ(Nodes(false), all);
    EXPECT_EQ(AllArcs().size(), arcsBefore.size() + k.arcs.size());
    EXPECT_EQ(Doc().Settings().m_variablesText, variables) << "p is defined here already";
    EXPECT_TRUE(m_prompts.errors.isEmpty());
  }
}

// The variables the pasted arcs name, against those of the document pasted
// into.
TEST_F(ClipboardTest, PastedVariablesAreAddedOrMustAgree) {
  struct Case {
    const char* what;
    std::string targetVariables;
    bool pasted;
    std::string variablesAfter;
  };
  const Case cases[] = {
      {"absent: added", "", true, "p 0.3\r\n"},
      {"absent beside others: added after them", "r 0.5", true, "r 0.5\r\np 0.3\r\n"},
      {"present with the same value", "p 0.30", true, "p 0.30"},
      {"present with another value: refused", "p 0.5\r\n", false, "p 0.5\r\n"},
      {"a value that differs in the eighth digit: refused, the digits shown", "p 0.30000001\r\n",
       false, "p 0.30000001\r\n"},
  };
  Open();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NewDocument();
    BuildSource();
    Doc().SelectNode(a, false);
    Doc().SelectNode(b, true);
    Frame().ExecuteCommand(ID_EDIT_COPY);
    NewDocument();
    if (!k.targetVariables.empty()) SetVariables(k.targetVariables);
    const bool modified = Doc().IsModified();
    const int position = Doc().HistoryPosition();
    m_prompts.errors.clear();
    Frame().ExecuteCommand(ID_EDIT_PASTE);
    EXPECT_EQ(Doc().Settings().m_variablesText, k.variablesAfter);
    if (k.pasted) {
      EXPECT_TRUE(m_prompts.errors.isEmpty());
      EXPECT_EQ(Nodes(false), (Lines{"1 A 120,120", "0 B 220,120"}));
      EXPECT_EQ(AllArcs(), (Lines{"A>B " + Bits(0.25) + "  255", "B>A " + Bits(0.3) + " p 0"}));
      // The map follows the text, so that the arc dialog finds the value.
      EXPECT_EQ(Doc().Settings().m_variables.at("p"), 0.3);
      // The options dialog reads back what was added.
      COptionDlg check = Doc().Settings();
      EXPECT_TRUE(check.ParseVariables());
      EXPECT_EQ(check.m_variables.at("p"), 0.3);
    } else {
      ASSERT_EQ(m_prompts.errors.size(), 1);
      EXPECT_TRUE(m_prompts.errors[0].contains(QStringLiteral("p")));
      // The value here as its text writes it, and the one the arcs bring.
      const QString here = QString::fromStdString(k.targetVariables.substr(2)).trimmed();
      EXPECT_TRUE(m_prompts.errors[0].contains(QStringLiteral("(") + here + QStringLiteral(")")))
          << m_prompts.errors[0].toStdString();
      EXPECT_TRUE(m_prompts.errors[0].contains(QStringLiteral(" 0.3)")))
          << m_prompts.errors[0].toStdString();
      EXPECT_EQ(Doc().GetNetwork().NodeCount(), 0);
      EXPECT_EQ(Doc().HistoryPosition(), position);
      EXPECT_EQ(Doc().IsModified(), modified);
    }
  }
}

// Where the pasted nodes go.
TEST_F(ClipboardTest, PasteGoesToThePointerOrBesideTheOriginalsWithinTheRange) {
  Open();
  struct Case {
    const char* what;
    std::vector<CPoint> source;
    bool emptyTarget;
    std::optional<CPoint> pointer;
    int pastes;
    std::vector<CPoint> expected;  // the last paste's nodes
  };
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  const Case cases[] = {
      {"beside the originals", {{100, 100}, {160, 130}}, false, {}, 1, {{120, 120}, {180, 150}}},
      {"a second paste beside the first", {{100, 100}}, false, {}, 2, {{140, 140}}},
      {"into an empty document, offset all the same", {{100, 100}}, true, {}, 1, {{120, 120}}},
      {"at the pointer: the top left of the nodes",
       {{100, 100}, {160, 130}},
       false,
       CPoint{400, 250},
       1,
       {{400, 250}, {460, 280}}},
      {"near the end of the range: up and left instead",
       {{kMax - 5, kMax - 5}},
       false,
       {},
       1,
       {{kMax - 25, kMax - 25}}},
      {"near the start of the range", {{kMin, kMin + 3}}, false, {}, 1, {{kMin + 20, kMin + 23}}},
      {"at the pointer, a wide selection stops at the end of the range",
       {{0, 10}, {kMax - 10, 20}},
       false,
       CPoint{300, 300},
       1,
       {{10, 300}, {kMax, 310}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NewDocument();
    std::vector<NodeHandle> made;
    for (size_t i = 0; i < k.source.size(); ++i)
      made.push_back(State(k.source[i], "N" + std::to_string(i)));
    Doc().SelectNodes(made);
    Frame().ExecuteCommand(ID_EDIT_COPY);
    if (k.emptyTarget) NewDocument();
    if (k.pointer)
      PointerAt(*k.pointer);
    else
      PointerAway();
    for (int i = 0; i < k.pastes; ++i) PressKey(Qt::Key_V);
    std::vector<CPoint> pasted;
    for (const NodeEntry& e : Doc().GetNetwork().Nodes())
      if (Doc().SelectedNodes().contains(NodeHandle(const_cast<NodeEntry*>(&e))))
        pasted.push_back(e.m_node.m_pos);
    EXPECT_EQ(pasted, k.expected);
  }
  PointerAway();
}

TEST_F(ClipboardTest, UndoAndRedoOfCutAndPaste) {
  Open();
  BuildSource();
  const Lines nodes = Nodes(false);
  const Lines arcs = AllArcs();
  Doc().SelectNode(b, false);
  Doc().SelectNode(c, true);
  const int position = Doc().HistoryPosition();
  PressKey(Qt::Key_X);
  EXPECT_EQ(Nodes(false), (Lines{"1 A 100,100", "2 note 注 100,300"}));
  EXPECT_EQ(Doc().HistoryPosition(), position + 1);
  const QMimeData* cut = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(cut && cut->hasFormat(kFragmentMimeType));

  Frame().ExecuteCommand(ID_EDIT_UNDO);
  EXPECT_EQ(Nodes(false), nodes);
  EXPECT_EQ(AllArcs(), arcs);
  Frame().ExecuteCommand(ID_EDIT_REDO);
  EXPECT_EQ(Nodes(false), (Lines{"1 A 100,100", "2 note 注 100,300"}));

  // What was cut comes back by Paste, beside where it was.
  PressKey(Qt::Key_V);
  const Lines pasted{"1 A 100,100", "2 note 注 100,300", "0 B 220,120", "0 C 320,220"};
  EXPECT_EQ(Nodes(false), pasted);
  EXPECT_EQ(ArcsAmongSelected(), (Lines{"B>C " + Bits(0.1) + "  0"}));
  Frame().ExecuteCommand(ID_EDIT_UNDO);
  EXPECT_EQ(Nodes(false), (Lines{"1 A 100,100", "2 note 注 100,300"}));
  EXPECT_EQ(AllArcs().size(), 0u);
  Frame().ExecuteCommand(ID_EDIT_REDO);
  EXPECT_EQ(Nodes(false), pasted);
  EXPECT_EQ(AllArcs().size(), 1u);
  Frame().ExecuteCommand(ID_EDIT_UNDO);
  Frame().ExecuteCommand(ID_EDIT_UNDO);
  EXPECT_EQ(Nodes(false), nodes);
  EXPECT_EQ(AllArcs(), arcs);
}

// Copy and Cut follow the selection; Paste follows the clipboard, whoever
// changed it; all three wait while a drag holds the mouse.
TEST_F(ClipboardTest, CommandsAreEnabledAsTheSelectionAndTheClipboardAllow) {
  Open();
  BuildSource();
  QAction* copy = Frame().GetAction(ID_EDIT_COPY);
  QAction* cut = Frame().GetAction(ID_EDIT_CUT);
  QAction* paste = Frame().GetAction(ID_EDIT_PASTE);
  const auto enabled = [&](QAction* action) {
    const bool button = Frame().GetToolBar()->widgetForAction(action)->isEnabled();
    EXPECT_EQ(button, action->isEnabled());
    return action->isEnabled();
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    bool copyCut, paste;
  };
  const auto setText = [](const QString& text) { QApplication::clipboard()->setText(text); };
  const Step steps[] = {
      {"nothing selected, an empty clipboard", [&] { Doc().ClearSelection(); }, false, false},
      {"a state selected", [&] { Doc().SelectNode(a, false); }, true, false},
      {"an arc selected", [&] { Doc().SelectArc(ab, false); }, true, false},
      {"copied", [&] { Frame().ExecuteCommand(ID_EDIT_COPY); }, true, true},
      {"selection gone", [&] { Doc().ClearSelection(); }, false, true},
      {"a picture from elsewhere",
       [&] { QApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32)); }, false,
       false},
      {"text from elsewhere", [&] { setText(QStringLiteral("x")); }, false, true},
      {"the clipboard emptied", [&] { QApplication::clipboard()->clear(); }, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(enabled(copy), step.copyCut);
    EXPECT_EQ(enabled(cut), step.copyCut);
    EXPECT_EQ(enabled(paste), step.paste);
  }

  // Held back while a node is dragged, and free again after.
  Doc().SelectNode(a, false);
  setText(QStringLiteral("x"));
  const QPoint onA = View().GetMapping().LogicalToDevice({100, 100});
  QTest::mousePress(View().viewport(), Qt::LeftButton, {}, onA);
  for (QAction* action : {copy, cut, paste}) EXPECT_FALSE(action->isEnabled());
  m_commands.clear();
  PressKey(Qt::Key_X);
  PressKey(Qt::Key_V);
  EXPECT_TRUE(m_commands.empty()) << "no key runs a command during a drag";
  EXPECT_EQ(Doc().GetNetwork().NodeCount(), 4);
  QTest::mouseRelease(View().viewport(), Qt::LeftButton, {}, onA);
  for (QAction* action : {copy, cut, paste}) EXPECT_TRUE(action->isEnabled());
  // Cut's tool tip and prompt stay as they were, and now say what it does.
  EXPECT_EQ(cut->toolTip(), QString::fromUtf8("切り取り"));
}

// The formats another program finds: the fragment first, then the edge list,
// then a picture of the selection as drawn.
TEST_F(ClipboardTest, CopyOffersTheFragmentAnEdgeListAndAPicture) {
  Open();
  BuildSource();
  Doc().SelectNode(a, false);
  Doc().SelectNode(b, true);
  Frame().ExecuteCommand(ID_EDIT_COPY);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->formats(),
            (QStringList{QString::fromLatin1(kFragmentMimeType), QStringLiteral("text/plain"),
                         QStringLiteral("image/png")}));
  // States are named, the initial one marked; the remainder stays on the
  // diagonal, as an export writes it.
  EXPECT_EQ(data->text(), QStringLiteral("from,to,probability,initial\n"
                                         "A,A,0.75,1\n"
                                         "A,B,0.25,1\n"
                                         "B,A,0.29999999999999999,0\n"
                                         "B,B,0.69999999999999996,0\n"));
  QImage picture;
  ASSERT_TRUE(picture.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
  // The two states 100 apart, with their labels, and a small margin.
  EXPECT_GT(picture.width(), 120);
  EXPECT_LT(picture.width(), 260);
  EXPECT_GT(picture.height(), 20);
  EXPECT_LT(picture.height(), 100);
  // Drawn: the filled circle of A alone darkens a good many pixels.
  int dark = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qGray(picture.pixel(x, y)) < 100) ++dark;
  EXPECT_GE(dark, 100);

  // A selection that spans the whole range is drawn scaled down to a
  // picture of a size a clipboard can carry.
  NewDocument();
  const NodeHandle left = State({0, 0}, "L"), right = State({INT32_MAX - 10, 100}, "R");
  Arc(left, right, "0.5");
  Doc().SelectNodes({left, right});
  Frame().ExecuteCommand(ID_EDIT_COPY);
  QImage wide;
  ASSERT_TRUE(wide.loadFromData(
      QApplication::clipboard()->mimeData()->data(QStringLiteral("image/png")), "PNG"));
  EXPECT_LE(wide.width(), 4096 + 8);
  EXPECT_GT(wide.width(), 1000);
  BuildSource();

  // Comments alone have no chain to write: no text, the rest as before.
  Doc().SelectNode(note, false);
  Frame().ExecuteCommand(ID_EDIT_COPY);
  EXPECT_EQ(QApplication::clipboard()->mimeData()->formats(),
            (QStringList{QString::fromLatin1(kFragmentMimeType), QStringLiteral("image/png")}));
}

// Text copied from a spreadsheet: an edge list or a matrix becomes states
// laid out as an import lays them out, at the pointer; anything else is
// refused with the import's message, and nothing changes.
TEST_F(ClipboardTest, PastedSpreadsheetTextIsReadAsAnImport) {
  Open();
  struct Case {
    const char* what;
    QString text;
    Lines arcs;       // empty: refused
    QString refusal;  // part of the message
  };
  const Case cases[] = {
      {"an edge list with tabs, as a spreadsheet copies it",
       QStringLiteral("from\tto\tprobability\nX\tY\t0.5\nX\tX\t0.5\nY\tX\t1\n"),
       {"X>Y " + Bits(0.5) + "  0", "Y>X " + Bits(1.0) + "  0"},
       {}},
      {"a matrix",
       QStringLiteral(",X,Y\r\nX,0.5,0.5\r\nY,1,0\r\n"),
       {"X>Y " + Bits(0.5) + "  0", "Y>X " + Bits(1.0) + "  0"},
       {}},
      {"prose", QStringLiteral("hello there\nhow are you\n"), {}, QStringLiteral("1")},
      {"a row that is not a number",
       QStringLiteral("from,to,probability\nX,Y,0.5\nY,X,lots\n"),
       {},
       QStringLiteral("3")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    NewDocument();
    State({50, 50}, "keep");
    const int position = Doc().HistoryPosition();
    m_prompts.errors.clear();
    QApplication::clipboard()->setText(k.text);
    PointerAt({300, 200});
    PressKey(Qt::Key_V);
    if (k.arcs.empty()) {
      ASSERT_EQ(m_prompts.errors.size(), 1);
      EXPECT_TRUE(m_prompts.errors[0].contains(k.refusal)) << m_prompts.errors[0].toStdString();
      EXPECT_EQ(Doc().GetNetwork().NodeCount(), 1);
      EXPECT_EQ(Doc().HistoryPosition(), position);
      continue;
    }
    EXPECT_TRUE(m_prompts.errors.isEmpty());
    EXPECT_EQ(Doc().HistoryPosition(), position + 1);
    EXPECT_EQ(ArcsAmongSelected(), k.arcs);
    ASSERT_EQ(Doc().SelectedNodes().size(), 2u);
    // The layout's top left at the pointer.
    int32_t left = INT32_MAX, top = INT32_MAX;
    for (NodeHandle n : Doc().SelectedNodes()) {
      left = std::min(left, n->m_node.m_pos.x);
      top = std::min(top, n->m_node.m_pos.y);
    }
    EXPECT_EQ(left, 300);
    EXPECT_EQ(top, 200);
  }
  PointerAway();
}

}  // namespace
