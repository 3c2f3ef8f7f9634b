// The analysis panel on a document with the real view: its numbers against
// AnalyzeChain, following edits, undo and redo, selection both ways, the
// target, invalid states, the CSV copy and background runs.
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cstring>

#include "chain_analysis.h"
#include "markov_chain.h"
#include "network_file.h"
#include "panel_fixture.h"
#include "texts_panels.h"
#include "ui_text.h"

namespace {

bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

class AnalysisPanelTest : public PanelFixture {
 protected:
  // Every cell of the table against a direct analysis of the live chain.
  void ExpectTableIsTheAnalysis(std::optional<int32_t> target) {
    const MarkovChain chain = ExtractChain(doc.GetNetwork());
    const std::optional<ChainAnalysis> a = AnalyzeChain(chain, target);
    ASSERT_TRUE(a);
    const int closed = static_cast<int>(a->closedClasses.size());
    ASSERT_EQ(Model().rowCount(), chain.StateCount());
    const int extra = 8 + closed + (target ? 2 : 0);  // recurrence, then variance
    ASSERT_EQ(Model().columnCount(), extra + 2);
    std::vector<std::string> names;
    for (const NodeEntry& e : doc.GetNetwork().Nodes())
      if (IsStateKind(e.m_node.m_kind)) names.push_back(e.m_node.m_name);
    const auto expectNumber = [&](int row, int column, double expected) {
      const QVariant v = Value(row, column);
      EXPECT_EQ(v.typeId(), QMetaType::Double) << row << "," << column;
      EXPECT_TRUE(SameBits(v.toDouble(), expected))
          << row << "," << column << ": " << v.toDouble() << " != " << expected;
    };
    const auto expectOptional = [&](int row, int column, const std::optional<double>& expected) {
      if (expected)
        expectNumber(row, column, *expected);
      else
        EXPECT_FALSE(Value(row, column).isValid()) << row << "," << column;
    };
    for (int s = 0; s < chain.StateCount(); ++s) {
      const size_t i = static_cast<size_t>(s);
      const ChainClass& cls = a->classes[static_cast<size_t>(a->classOf[i])];
      EXPECT_EQ(Value(s, 0).toInt(), chain.NodeIndex(s));
      EXPECT_EQ(Value(s, 1).toString().toStdString(), names[i]);
      EXPECT_EQ(Value(s, 2).toInt(), a->classOf[i]);
      EXPECT_EQ(Value(s, 3).toString(), Utf8(cls.closed ? "閉ｸﾗｽ" : "一時的"));
      EXPECT_EQ(Value(s, 4).toInt(), cls.period);
      expectOptional(s, 5, a->stationary[i]);
      expectNumber(s, 6, a->limit[i]);
      for (int k = 0; k < closed; ++k) expectNumber(s, 7 + k, a->Absorption(s, k));
      expectNumber(s, 7 + closed, a->stepsToAbsorption[i]);
      expectOptional(s, extra, a->recurrence[i]);
      expectNumber(s, extra + 1, a->absorptionVariance[i]);
      if (!target) continue;
      expectNumber(s, 8 + closed, a->target->hitting[i]);
      expectOptional(s, 9 + closed, a->target->passage[i]);
    }
    EXPECT_EQ(Model().headerData(extra, Qt::Horizontal).toString(), Utf8("平均再帰時間"));
    EXPECT_EQ(Model().headerData(extra + 1, Qt::Horizontal).toString(), Utf8("吸収時間の分散"));
  }
  QString Counts() const { return panel->findChild<QLabel*>("analysisCounts")->text(); }
  QString Flags() const { return panel->findChild<QLabel*>("analysisFlags")->text(); }
  QString TargetText() const { return panel->findChild<QLabel*>("analysisTarget")->text(); }
  QProgressBar* Progress() const { return panel->findChild<QProgressBar*>("analysisProgress"); }
  int RowOf(NodeHandle n) const { return Model().RowOfSeq(n->m_seq); }
  std::vector<NodeHandle> Selected() const {
    std::vector<NodeHandle> nodes(doc.SelectedNodes().begin(), doc.SelectedNodes().end());
    std::sort(nodes.begin(), nodes.end(),
              [](NodeHandle a, NodeHandle b) { return a->m_seq < b->m_seq; });
    return nodes;
  }
};

// Chooses the item `text` of the popup menu that `open` shows; false when no
// menu (or no such item) showed within five seconds.
bool ChooseFromPopup(const std::function<void()>& open, const QString& text) {
  bool chosen = false;
  QElapsedTimer timer;
  timer.start();
  std::function<void()> poll = [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
      if (timer.elapsed() < 5000) QTimer::singleShot(10, poll);
      return;
    }
    for (QAction* action : menu->actions())
      if (action->text() == text && action->isEnabled()) {
        menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
        chosen = true;
        return;
      }
    menu->close();
  };
  QTimer::singleShot(10, poll);
  open();
  return chosen;
}

TEST_F(AnalysisPanelTest, NumbersAreThoseOfAnalyzeChainWithEveryTarget) {
  BuildClasses();
  ASSERT_TRUE(panel->IsCurrent());
  ExpectTableIsTheAnalysis(std::nullopt);
  EXPECT_EQ(Counts(), Utf8("状態数 7  ｸﾗｽ数 4  閉ｸﾗｽ数 3"));
  EXPECT_EQ(Flags(), Utf8("既約: いいえ   非周期的: いいえ   吸収的: いいえ"));
  EXPECT_EQ(Model().headerData(7, Qt::Horizontal).toString(), Utf8("吸収 ｸﾗｽ1"));
  // Shown for reading: six digits, "--" where there is no value.
  EXPECT_EQ(Shown(0, 5), Utf8("--"));
  EXPECT_EQ(Shown(0, 7), Utf8("0.551724"));
  EXPECT_EQ(Shown(5, 5), Utf8("0.375"));

  for (NodeHandle target : {E, B, A}) {
    SCOPED_TRACE(target->m_node.m_name);
    panel->SetTarget(target);
    ASSERT_TRUE(panel->IsCurrent());
    ASSERT_TRUE(panel->TargetRow());
    EXPECT_EQ(*panel->TargetRow(), RowOf(target));
    ExpectTableIsTheAnalysis(*panel->TargetRow());
  }
  EXPECT_EQ(TargetText(), Utf8("0: A"));
  panel->SetTarget({});
  EXPECT_EQ(TargetText(), Utf8("(なし)"));
  ExpectTableIsTheAnalysis(std::nullopt);
}

TEST_F(AnalysisPanelTest, FollowsEditsUndoAndRedo) {
  BuildClasses();
  // E leads back to A: A, C and E make one transient class.
  Arc(E, A, "0.5");
  EXPECT_EQ(Counts(), Utf8("状態数 7  ｸﾗｽ数 3  閉ｸﾗｽ数 2"));
  ExpectTableIsTheAnalysis(std::nullopt);
  doc.OnEditUndo();  // the probability
  doc.OnEditUndo();  // the arc
  EXPECT_EQ(Counts(), Utf8("状態数 7  ｸﾗｽ数 4  閉ｸﾗｽ数 3"));
  ExpectTableIsTheAnalysis(std::nullopt);
  doc.OnEditRedo();
  ExpectTableIsTheAnalysis(std::nullopt);
  doc.OnEditRedo();
  EXPECT_EQ(Counts(), Utf8("状態数 7  ｸﾗｽ数 3  閉ｸﾗｽ数 2"));
  ExpectTableIsTheAnalysis(std::nullopt);

  // A new name shows without a new analysis; a move changes nothing.
  const ChainAnalysis* before = Model().Analysis();
  doc.SetNodeProperties(B, "Bee", false);
  EXPECT_EQ(Shown(RowOf(B), 1), Utf8("Bee"));
  doc.SelectNode(F, false);
  doc.BeginMove();
  doc.MoveSelection(30, 30);
  EXPECT_EQ(Model().Analysis(), before);

  // A state removed and brought back; an initial state changes the limit.
  doc.SelectNode(D, false);
  doc.DeleteSelection();
  EXPECT_EQ(Model().rowCount(), 6);
  ExpectTableIsTheAnalysis(std::nullopt);
  doc.OnEditUndo();
  EXPECT_EQ(Model().rowCount(), 7);
  ExpectTableIsTheAnalysis(std::nullopt);
  doc.SetNodeProperties(G, "G", true);
  ExpectTableIsTheAnalysis(std::nullopt);
  EXPECT_GT(Value(RowOf(G), 6).toDouble(), 0.0);

  // A new document: nothing to show but that there are no states.
  doc.OnNewDocument();
  EXPECT_EQ(Model().rowCount(), 0);
  EXPECT_EQ(Counts(), Utf8("状態がありません"));
}

TEST_F(AnalysisPanelTest, InvalidStatesAreListedWithTheirReason) {
  BuildClasses();
  const ArcHandle ab = doc.GetNetwork().FindArc(A, B);
  const struct {
    const char* prob;
    const char* reason;
  } cases[] = {
      {"-0.1", "遷移確率が負です"},
      {"1.5", "遷移確率の合計が 1 を超えています"},
      {"inf", "遷移確率が有限の数ではありません"},
  };
  QTableView* invalid = panel->InvalidView();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prob);
    doc.SetArcProperties(ab, 0, c.prob);
    EXPECT_TRUE(invalid->isVisible());
    EXPECT_FALSE(Table()->isVisible());
    EXPECT_EQ(Counts(), Utf8("遷移確率が正しくない状態があるため解析できません。(1 個)"));
    const QAbstractItemModel& m = *invalid->model();
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.data(m.index(0, 0)).toInt(), 0);
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), Utf8("A"));
    EXPECT_EQ(m.data(m.index(0, 2)).toString(), Utf8(c.reason));

    // A double-click on the row selects the state in the view.
    doc.ClearSelection();
    const QPoint p = invalid->visualRect(m.index(0, 1)).center();
    QTest::mouseClick(invalid->viewport(), Qt::LeftButton, {}, p);
    EXPECT_TRUE(doc.SelectedNodes().empty()) << "a single click selects nothing";
    QTest::mouseDClick(invalid->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(Selected(), std::vector<NodeHandle>{A});

    doc.OnEditUndo();
    EXPECT_FALSE(invalid->isVisible());
    EXPECT_TRUE(Table()->isVisible());
    ExpectTableIsTheAnalysis(std::nullopt);
  }
}

TEST_F(AnalysisPanelTest, SelectionFollowsBothWays) {
  BuildClasses();
  ClickNode(B);
  EXPECT_EQ(SelectedRows(), std::vector<int>{1});
  ClickRow(3);
  EXPECT_EQ(Selected(), std::vector<NodeHandle>{D});
  ClickRow(5, Qt::ControlModifier);
  EXPECT_EQ(Selected(), (std::vector<NodeHandle>{D, F}));
  EXPECT_EQ(SelectedRows(), (std::vector<int>{3, 5}));
  doc.SelectAll();
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  // An arc, or the comment alone, leaves no row selected.
  doc.SelectArc(doc.GetNetwork().FindArc(A, B), false);
  EXPECT_TRUE(SelectedRows().empty());
  doc.SelectNode(NodeHandle(&*std::prev(doc.GetNetwork().Nodes().end())), false);
  EXPECT_TRUE(SelectedRows().empty());
}

TEST_F(AnalysisPanelTest, TargetChosenInThePanelFollowsItsState) {
  BuildClasses();
  auto* fromSelection = panel->findChild<QPushButton*>("targetFromSelection");
  auto* clear = panel->findChild<QPushButton*>("clearTarget");
  EXPECT_FALSE(fromSelection->isEnabled());
  EXPECT_FALSE(clear->isEnabled());
  ClickNode(E);
  ASSERT_TRUE(fromSelection->isEnabled());
  QTest::mouseClick(fromSelection, Qt::LeftButton);
  EXPECT_EQ(TargetText(), Utf8("4: 終点"));
  EXPECT_EQ(panel->TargetRow(), std::optional<int>(4));
  EXPECT_NE(Column(Utf8("到達確率")), -1);

  // From the table's context menu.
  const QPoint rowF = Table()->visualRect(Model().index(RowOf(F), 1)).center();
  ASSERT_TRUE(ChooseFromPopup([&] { emit Table()->customContextMenuRequested(rowF); },
                              Utf8("到達先に設定(&T)")));
  EXPECT_EQ(TargetText(), Utf8("5: F"));
  ExpectTableIsTheAnalysis(*panel->TargetRow());

  // Removed, the target is gone; brought back by undo, it is the target again.
  doc.SelectNode(F, false);
  doc.DeleteSelection();
  EXPECT_EQ(TargetText(), Utf8("(なし)"));
  EXPECT_EQ(Column(Utf8("到達確率")), -1);
  doc.OnEditUndo();
  EXPECT_EQ(TargetText(), Utf8("5: F"));
  ExpectTableIsTheAnalysis(*panel->TargetRow());

  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_EQ(TargetText(), Utf8("(なし)"));
  EXPECT_EQ(Column(Utf8("到達確率")), -1);
}

// Ctrl+C copies the selected rows; the menu copies them all. Numbers keep
// every digit, values that do not exist are empty, texts are quoted.
TEST_F(AnalysisPanelTest, CopiesRowsAsCsv) {
  BuildClasses();
  doc.SetNodeProperties(G, "G,\"x\"", false);
  panel->SetTarget(E);
  const MarkovChain chain = ExtractChain(doc.GetNetwork());
  const ChainAnalysis a = *AnalyzeChain(chain, 4);
  ClickRow(0);
  ClickRow(6, Qt::ControlModifier);
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  Table()->setFocus();
  QTest::keyClick(Table(), Qt::Key_C, Qt::ControlModifier);
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(mime);
  const QString csv = mime->text();
  EXPECT_EQ(mime->data("text/csv"), csv.toUtf8());
  const QStringList lines = csv.split('\n');
  ASSERT_EQ(lines.size(), 4) << csv.toStdString();  // header, two rows, the end
  EXPECT_EQ(lines[0], Utf8("番号,名前,ｸﾗｽ,区分,周期,定常分布,長期平均,吸収 ｸﾗｽ1,吸収 ｸﾗｽ2,"
                           "吸収 ｸﾗｽ3,平均吸収時間,到達確率,平均到達時間,平均再帰時間,"
                           "吸収時間の分散"));
  EXPECT_TRUE(lines[3].isEmpty());

  // Row A: "0,A,0,一時的,1,,<limit>,<abs...>,<steps>,<hit>,,,<variance>" (no
  // passage time, no recurrence time).
  const QStringList rowA = lines[1].split(',');
  ASSERT_EQ(rowA.size(), 15);
  EXPECT_EQ(rowA.mid(0, 5), (QStringList{"0", "A", "0", Utf8("一時的"), "1"}));
  EXPECT_TRUE(rowA[5].isEmpty());
  const double expected[] = {a.limit[0],         a.Absorption(0, 0),     a.Absorption(0, 1),
                             a.Absorption(0, 2), a.stepsToAbsorption[0], a.target->hitting[0]};
  for (int k = 0; k < 6; ++k)
    EXPECT_TRUE(SameBits(rowA[6 + k].toDouble(), expected[k])) << rowA[6 + k].toStdString();
  EXPECT_TRUE(rowA[12].isEmpty());
  EXPECT_TRUE(rowA[13].isEmpty());
  EXPECT_TRUE(SameBits(rowA[14].toDouble(), a.absorptionVariance[0])) << rowA[14].toStdString();
  EXPECT_TRUE(lines[2].startsWith(Utf8("6,\"G,\"\"x\"\"\",3,閉ｸﾗｽ,1,"))) << lines[2].toStdString();

  ASSERT_TRUE(panel->CopyStates(true));
  EXPECT_EQ(QGuiApplication::clipboard()->text().count('\n'), 8);
}

// Every analysis on the worker: edits while it runs cancel it and start
// again; the table of before stays, greyed, until the latest arrives.
TEST_F(AnalysisPanelTest, BackgroundRunsAreCancelledAndRestartedByEdits) {
  panel->Runner().SetBackgroundFrom(0);
  BuildClasses();
  ASSERT_TRUE(Await([&] { return panel->IsCurrent(); }));
  ExpectTableIsTheAnalysis(std::nullopt);
  EXPECT_FALSE(Model().IsStale());
  EXPECT_FALSE(Progress()->isVisible());

  // D goes: the old table (with D) stays until the new one comes, and a
  // click on its row of D selects nothing that is gone, while one on F's
  // row selects the live F.
  doc.SelectNode(D, false);
  doc.DeleteSelection();
  EXPECT_FALSE(panel->IsCurrent());
  EXPECT_TRUE(Model().IsStale());
  EXPECT_EQ(Model().rowCount(), 7);
  EXPECT_TRUE(Progress()->isVisible());
  ClickRow(5);
  EXPECT_EQ(Selected(), std::vector<NodeHandle>{F});

  // A stream of edits, some with the event loop between them.
  const ArcHandle fg = doc.GetNetwork().FindArc(F, G);
  for (int k = 1; k <= 10; ++k) {
    doc.SetArcProperties(fg, 0, QByteArray::number(k / 20.0).toStdString());
    if (k % 3 == 0) QCoreApplication::processEvents();
  }
  ASSERT_TRUE(Await([&] { return panel->IsCurrent(); }));
  EXPECT_FALSE(Model().IsStale());
  EXPECT_FALSE(Progress()->isVisible());
  ExpectTableIsTheAnalysis(std::nullopt);
  EXPECT_EQ(SelectedRows(), std::vector<int>{RowOf(F)});
}

TEST_F(AnalysisPanelTest, ScaledRowsAreCountedAndValuesBeyondADoubleSayWhy) {
  // State 0 absorbs; the others go up with 0.99 and down with 0.01, the top
  // only down: some 10^317 steps to absorption, which no double holds.
  // State 1's arcs add up to 1 + 5e-10: rounding, scaled to 1.
  const int n = 160;
  std::vector<NodeHandle> s;
  for (int i = 0; i <= n; ++i) s.push_back(State("", {40 + 30 * (i % 20), 40 + 30 * (i / 20)}));
  for (int i = 1; i <= n; ++i) {
    if (i < n) Arc(s[static_cast<size_t>(i)], s[static_cast<size_t>(i) + 1], "0.99");
    Arc(s[static_cast<size_t>(i)], s[static_cast<size_t>(i) - 1],
        i == n ? "1" : i == 1 ? "0.0100000005" : "0.01");
  }
  doc.ClearSelection();
  ASSERT_TRUE(panel->IsCurrent());
  EXPECT_TRUE(Counts().endsWith(Utf8("(合計を 1 にした状態 1)"))) << Counts().toStdString();
  const int steps = Column(Utf8("平均吸収時間"));
  ASSERT_GE(steps, 0);
  EXPECT_EQ(Shown(RowOf(s[0]), steps), Utf8("0"));
  for (const int i : {1, 80, n}) {
    EXPECT_EQ(Shown(RowOf(s[static_cast<size_t>(i)]), steps), Utf8("桁あふれ")) << i;
    EXPECT_EQ(Shown(RowOf(s[static_cast<size_t>(i)]), steps - 1), Utf8("1")) << i;
  }
  // Copied, such a value says why as the cell does, not "inf".
  ClickRow(RowOf(s[1]));
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
  Table()->setFocus();
  QTest::keyClick(Table(), Qt::Key_C, Qt::ControlModifier);
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(mime);
  const QStringList lines = mime->text().split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[1].split(',').value(steps), Utf8("桁あふれ")) << lines[1].toStdString();
}

// A chain whose absorption table would not fit (here 3200 transient states
// by 3200 closed classes, past 10^7 entries) is refused with its sizes,
// not reported as a lack of memory after trying.
TEST_F(AnalysisPanelTest, AnAbsorptionTablePastTheLimitIsRefusedWithItsSize) {
  constexpr int kPairs = 3200;
  CNetwork net;
  NodeHandle previous;
  for (int i = 0; i < kPairs; ++i) {
    CNetNode transient;
    transient.m_kind = i == 0 ? NODE_INITIAL : NODE_STATE;
    const NodeHandle t = net.AddNode(transient);
    const NodeHandle absorbing = net.AddNode(CNetNode{});
    CNetArc half;
    half.m_prob = 0.5;
    net.AddArc(half, t, absorbing);
    if (i > 0) net.AddArc(half, previous, t);
    previous = t;
  }
  CDocumentContents contents;
  contents.net = std::move(net);
  contents.settings.m_iterations = 2;
  doc.NewFromContents(contents);
  ASSERT_TRUE(Await([&] { return panel->IsCurrent(); }));
  const QLabel* message = panel->findChild<QLabel*>("analysisMessage");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->text(), Text(panel_text::kTableTooLarge).arg(kPairs).arg(kPairs).arg(
                                 AnalysisControl::kDefaultMaxAbsorptionEntries));
  EXPECT_EQ(Model().rowCount(), 0);
}

TEST_F(AnalysisPanelTest, HiddenPanelComputesNothingUntilShown) {
  BuildClasses();
  panel->hide();
  Arc(E, A, "0.5");
  EXPECT_FALSE(panel->IsCurrent());
  EXPECT_EQ(Counts(), Utf8("状態数 7  ｸﾗｽ数 4  閉ｸﾗｽ数 3"));
  panel->show();
  EXPECT_TRUE(panel->IsCurrent());
  ExpectTableIsTheAnalysis(std::nullopt);
}

}  // namespace
