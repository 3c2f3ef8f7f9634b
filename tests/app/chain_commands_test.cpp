// Import and export from the File menu, and the plot's item in the View menu.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "app_test_support.h"
#include "chain_formats.h"
#include "command_ids.h"
#include "net_draw.h"
#include "network.h"
#include "network_file.h"
#include "plot_panel.h"
#include "qt_draw_context.h"
#include "recording_dc.h"
#include "texts_app.h"
#include "texts_formats.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

using Answer = IUserPrompts::Answer;

QString Text(const char* text) {
  return QString::fromUtf8(text);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a command as its menu item does.
void Trigger(CMainFrame& frame, int id) {
  QAction* action = frame.GetAction(id);
  ASSERT_TRUE(action);
  ASSERT_TRUE(action->isEnabled());
  action->trigger();
}

const QByteArray kEdges = "from,to,probability\nA,B,0.5\nB,A,1\nA,C,0.25\n";

TEST_F(AppTest, ImportAsksToSaveThenReadsIntoANewUntitledDocument) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  const QString edges = TempPath(QStringLiteral("chain.csv"));
  WriteFile(edges, kEdges);
  doc.AddState({10, 10});
  ASSERT_TRUE(doc.IsModified());

  // Cancelling the save prompt asks for no file.
  m_prompts.answers = {Answer::Cancel};
  Trigger(frame, ID_FILE_IMPORT);
  EXPECT_TRUE(m_prompts.fileDialogs.empty());
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 1);

  // Discarding the changes, then cancelling the file dialog, keeps them too.
  m_prompts.answers = {Answer::No};
  Trigger(frame, ID_FILE_IMPORT);
  ASSERT_EQ(m_prompts.fileDialogs.size(), 1u);
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 1);

  // The dialog offers every format, all of them first, and then any file.
  const auto& dialog = m_prompts.fileDialogs.back();
  EXPECT_FALSE(dialog.save);
  EXPECT_EQ(dialog.caption, Text(app_text::kImportCaption));
  EXPECT_EQ(dialog.filters.first(),
            QStringLiteral("すべての対応形式 (*.csv *.tra *.dot *.gv *.json)"));
  EXPECT_EQ(dialog.filter, dialog.filters.first());
  EXPECT_TRUE(dialog.filters.contains(Text(formats_text::kMatrixDescription)));
  EXPECT_EQ(dialog.filters.last(), Text(app_text::kAllFilesFilter));

  m_prompts.answers = {Answer::No};
  m_prompts.fileNames = {{edges, {}}};
  Trigger(frame, ID_FILE_IMPORT);
  EXPECT_TRUE(m_prompts.errors.isEmpty());
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 3);
  EXPECT_EQ(doc.GetNetwork().ArcCount(), 3);  // A's remainder is no arc
  EXPECT_TRUE(doc.GetPathName().isEmpty());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(frame.windowTitle(), QStringLiteral("無題 - Wendrel"));
  EXPECT_FALSE(doc.CanUndo());
  const auto arc = [&](const char* from, const char* to) {
    NodeHandle f, t;
    for (NodeEntry& e : doc.GetNetwork().Nodes()) {
      if (e.m_node.m_name == from) f = NodeHandle(&e);
      if (e.m_node.m_name == to) t = NodeHandle(&e);
    }
    const ArcHandle a = f && t ? doc.GetNetwork().FindArc(f, t) : ArcHandle();
    return a ? a->m_arc.m_prob : NAN;
  };
  EXPECT_EQ(arc("A", "B"), 0.5);
  EXPECT_EQ(arc("B", "A"), 1.0);
  EXPECT_EQ(arc("A", "C"), 0.25);
}

TEST_F(AppTest, BadInputIsReportedWithItsPlaceAndChangesNothing) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  const QString good = TempPath(QStringLiteral("good.net"));
  doc.AddState({10, 10});
  doc.AddState({60, 10});
  ASSERT_TRUE(doc.OnSaveDocument(good, nullptr));
  doc.SetPathName(good);
  const QByteArray before = doc.SaveToBuffer();

  const struct {
    const char* name;
    QByteArray bytes;
    const char* filter;  // null: the one offered first
    QString message;
  } cases[] = {
      {"bad.csv", "from,to,probability\nA,B,0.5\nB,A,O.5\n", nullptr,
       QStringLiteral("bad.csv をｲﾝﾎﾟｰﾄできません。\n3 行 5 列: 数値として読めません: 「O.5」")},
      {"square.csv", ",A,B\nA,0.5,0.5\nB,0,1,0\n", formats_text::kMatrixDescription,
       QStringLiteral("square.csv をｲﾝﾎﾟｰﾄできません。\n3 行 1 列: 行列が正方ではありません: "
                      "この行の値は 3 個ですが、状態は 2 です")},
      {"chain.tra", "2 1\n0 1 1\n", nullptr,  // with a bad .lab beside it
       QStringLiteral("chain.tra をｲﾝﾎﾟｰﾄできません。\n.lab ﾌｧｲﾙ: 2 行 4 列: "
                      "ﾗﾍﾞﾙ 「1」 は宣言されていません")},
      {"notes.txt", "A,B,0.5\n", formats_text::kJsonDescription,
       QStringLiteral("notes.txt をｲﾝﾎﾟｰﾄできません。\n1 行 1 列: JSON の構文が正しくありません: "
                      "値として読めません")},
      {"missing.json",
       {},
       nullptr,
       QStringLiteral("missing.json をｲﾝﾎﾟｰﾄできません。\nﾌｧｲﾙが見つかりません。")},
  };
  WriteFile(TempPath(QStringLiteral("chain.lab")), "0=\"init\"\n0: 1\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = TempPath(QString::fromUtf8(c.name));
    if (!c.bytes.isNull()) WriteFile(path, c.bytes);
    m_prompts.errors.clear();
    m_prompts.fileNames = {{path, c.filter ? Text(c.filter) : QString()}};
    Trigger(frame, ID_FILE_IMPORT);  // not modified: no save prompt
    ASSERT_EQ(m_prompts.errors.size(), 1);
    EXPECT_EQ(m_prompts.errors[0].toStdString(), c.message.toStdString());
    EXPECT_EQ(doc.SaveToBuffer(), before);
    EXPECT_EQ(doc.GetPathName(), good);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.CanUndo());
  }
}

TEST_F(AppTest, TheChosenFilterDecidesHowACsvIsRead) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  // Three lines of three numbers: a 3 x 3 matrix by its contents, an edge
  // list between states "0" and "1" when the edge list's filter says so.
  const QString path = TempPath(QStringLiteral("ambiguous.csv"));
  WriteFile(path, "0,1,0\n1,0,0\n0,0,1\n");
  m_prompts.fileNames = {{path, {}}};
  Trigger(frame, ID_FILE_IMPORT);
  ASSERT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join('\n').toStdString();
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 3);

  m_prompts.answers = {Answer::No};
  m_prompts.fileNames = {{path, Text(formats_text::kEdgesDescription)}};
  Trigger(frame, ID_FILE_IMPORT);
  ASSERT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join('\n').toStdString();
  EXPECT_EQ(doc.GetNetwork().NodeCount(), 2);
  // The filter chosen is offered first the next time.
  m_prompts.answers = {Answer::No};
  Trigger(frame, ID_FILE_IMPORT);
  EXPECT_EQ(m_prompts.fileDialogs.back().filter, Text(formats_text::kEdgesDescription));
}

// Observed sequences, offered after the chain formats, are fitted into a
// chain; a state never left is named in a warning; a bad file is refused
// with its place, and the document stays as it was.
TEST_F(AppTest, ImportFitsObservedSequences) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  const QString path = TempPath(QStringLiteral("weather.csv"));
  WriteFile(path, "sun,sun,rain,sun\nsun,sun,\"grey sky\"\nrain,sun\n");
  m_prompts.fileNames = {{path, Text(formats_text::kSequencesDescription)}};
  Trigger(frame, ID_FILE_IMPORT);
  const auto& dialog = m_prompts.fileDialogs.back();
  EXPECT_EQ(dialog.filters[dialog.filters.size() - 2], Text(formats_text::kSequencesDescription));
  ASSERT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join('\n').toStdString();
  ASSERT_EQ(m_prompts.warnings.size(), 1);
  EXPECT_NE(m_prompts.warnings[0].indexOf(QStringLiteral("「grey sky」")), -1)
      << m_prompts.warnings[0].toStdString();
  std::map<std::pair<std::string, std::string>, double> arcs;
  for (const ArcEntry& a : doc.GetNetwork().Arcs())
    arcs[{a.m_from->m_node.m_name, a.m_to->m_node.m_name}] = a.m_arc.m_prob;
  const std::map<std::pair<std::string, std::string>, double> expected = {
      {{"sun", "rain"}, 0.25}, {{"sun", "grey sky"}, 0.25}, {{"rain", "sun"}, 1.0}};
  EXPECT_EQ(arcs, expected);
  EXPECT_EQ(doc.GetNetwork().Nodes().begin()->m_node.m_kind, NODE_INITIAL);

  const QByteArray before = doc.SaveToBuffer();
  const QString bad = TempPath(QStringLiteral("bad.txt"));
  WriteFile(bad, "a,b\nb,,a\n");
  m_prompts.answers = {Answer::No};
  m_prompts.fileNames = {{bad, Text(formats_text::kSequencesDescription)}};
  Trigger(frame, ID_FILE_IMPORT);
  ASSERT_EQ(m_prompts.errors.size(), 1);
  EXPECT_NE(m_prompts.errors[0].indexOf(QStringLiteral("2 行 3 列")), -1)
      << m_prompts.errors[0].toStdString();
  EXPECT_EQ(doc.SaveToBuffer(), before);
}

TEST_F(AppTest, ExportWritesTheFormatOfTheFilterOrOfTheExtension) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  const NodeHandle a = doc.AddState({10, 10});
  const NodeHandle b = doc.AddState({80, 10});
  doc.SetNodeProperties(a, "A", true);
  doc.SetNodeProperties(b, "B", false);
  doc.BeginArc();
  doc.SetArcProperties(doc.FinishArc(a, b), 0, "0.5");
  ASSERT_TRUE(doc.OnSaveDocument(TempPath(QStringLiteral("two.net")), nullptr));
  doc.SetPathName(TempPath(QStringLiteral("two.net")));
  const QByteArray saved = doc.SaveToBuffer();

  // What each format writes of this document, straight from the table.
  const auto expected = [&](const char* name) {
    const ChainToExport chain{doc.GetNetwork(), doc.Settings(), doc.GetZoom(),
                              frame.GetMainWindowRect()};
    return FindChainFormat(QString::fromLatin1(name))->write(chain).files;
  };
  const struct {
    const char* what;
    QString typed;
    const char* filter;  // null: the one offered first
    QString written;
    const char* format;
  } cases[] = {
      {"the first filter, its extension added", TempPath(QStringLiteral("out")), nullptr,
       TempPath(QStringLiteral("out.csv")), "edges"},
      {"the matrix filter", TempPath(QStringLiteral("m.csv")), formats_text::kMatrixDescription,
       TempPath(QStringLiteral("m.csv")), "matrix"},
      {"an extension of another format wins", TempPath(QStringLiteral("x.json")),
       formats_text::kEdgesDescription, TempPath(QStringLiteral("x.json")), "json"},
      {"an unknown extension keeps the filter's format", TempPath(QStringLiteral("e.txt")),
       formats_text::kDotDescription, TempPath(QStringLiteral("e.txt")), "dot"},
      {"PRISM writes its labels beside", TempPath(QStringLiteral("p")),
       formats_text::kPrismDescription, TempPath(QStringLiteral("p.tra")), "prism"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_prompts.fileNames = {{c.typed, c.filter ? Text(c.filter) : QString()}};
    Trigger(frame, ID_FILE_EXPORT);
    EXPECT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join('\n').toStdString();
    const auto files = expected(c.format);
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(ReadFile(c.written), files[0].bytes);
    if (files.size() > 1) {
      EXPECT_EQ(ReadFile(TempPath(QStringLiteral("p.") + files[1].extension)), files[1].bytes);
    }
    EXPECT_TRUE(m_prompts.fileDialogs.back().save);
  }
  // The dialog starts beside the document, named after it, and offers the
  // filter chosen last.
  EXPECT_EQ(m_prompts.fileDialogs.front().start, TempPath(QStringLiteral("two.csv")));
  Trigger(frame, ID_FILE_EXPORT);
  EXPECT_EQ(m_prompts.fileDialogs.back().filter, Text(formats_text::kPrismDescription));
  EXPECT_EQ(m_prompts.fileDialogs.back().start, TempPath(QStringLiteral("two.tra")));
  // Exporting changes nothing of the document.
  EXPECT_EQ(doc.SaveToBuffer(), saved);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetPathName(), TempPath(QStringLiteral("two.net")));
}

TEST_F(AppTest, ExportShowsWarningsAndReportsRefusalsAndFailures) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  const NodeHandle a = doc.AddState({10, 10});
  const NodeHandle b = doc.AddState({80, 10});
  doc.SetNodeProperties(a, "A", false);
  doc.BeginArc();
  doc.SetArcProperties(doc.FinishArc(a, b), 0, "1.5");  // a row over 1

  m_prompts.fileNames = {{TempPath(QStringLiteral("over.csv")), {}}};
  Trigger(frame, ID_FILE_EXPORT);
  EXPECT_TRUE(m_prompts.errors.isEmpty());
  ASSERT_EQ(m_prompts.warnings.size(), 1);
  EXPECT_TRUE(m_prompts.warnings[0].contains(QStringLiteral("「A」")))
      << m_prompts.warnings[0].toStdString();
  EXPECT_TRUE(QFileInfo::exists(TempPath(QStringLiteral("over.csv"))));

  // A folder that is not there.
  m_prompts.fileNames = {{TempPath(QStringLiteral("no/such/folder/x.json")), {}}};
  Trigger(frame, ID_FILE_EXPORT);
  ASSERT_EQ(m_prompts.errors.size(), 1);
  EXPECT_TRUE(m_prompts.errors[0].startsWith(QStringLiteral("ﾌｧｲﾙに保存できません。")));

  // A matrix too large to write points to the edge list, and writes nothing.
  CDocumentContents large;
  CNetNode state;
  for (int i = 0; i < 5001; ++i) large.net.AddNode(state);
  doc.NewFromContents(large);
  m_prompts.fileNames = {
      {TempPath(QStringLiteral("big.csv")), Text(formats_text::kMatrixDescription)}};
  Trigger(frame, ID_FILE_EXPORT);
  ASSERT_EQ(m_prompts.errors.size(), 2);
  EXPECT_TRUE(m_prompts.errors[1].contains(QStringLiteral("edges")))
      << m_prompts.errors[1].toStdString();
  EXPECT_FALSE(QFileInfo::exists(TempPath(QStringLiteral("big.csv"))));
}

TEST_F(AppTest, ThePlotIsHiddenUntilTheViewMenuShowsIt) {
  CMainFrame& frame = Start();
  CPlotPanel* plot = frame.GetPlotPanel();
  ASSERT_TRUE(plot);
  EXPECT_TRUE(plot->isHidden());
  EXPECT_FALSE(frame.GetAction(ID_VIEW_PLOT)->isChecked());
  Trigger(frame, ID_VIEW_PLOT);
  EXPECT_FALSE(plot->isHidden());
  EXPECT_TRUE(frame.GetAction(ID_VIEW_PLOT)->isChecked());
  EXPECT_EQ(frame.dockWidgetArea(plot), Qt::BottomDockWidgetArea);
  // The dock's own close button hides it, and the menu follows.
  plot->close();
  EXPECT_TRUE(plot->isHidden());
  EXPECT_FALSE(frame.GetAction(ID_VIEW_PLOT)->isChecked());
}

// Runs the event loop until the document's results are in.
bool AwaitResults(CWendrelDoc& doc) {
  QElapsedTimer timer;
  timer.start();
  while (doc.IsComputing() && timer.elapsed() < 10000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  return !doc.IsComputing();
}

// Edges of a path of `states` states that goes both ways.
QByteArray PathEdges(int states) {
  QByteArray csv = "from,to,probability\n";
  for (int i = 0; i + 1 < states; ++i)
    csv += QByteArray("s%1,s%2,0.5\ns%2,s%1,0.25\n")
               .replace("%1", QByteArray::number(i))
               .replace("%2", QByteArray::number(i + 1));
  return csv;
}

TEST_F(AppTest, ImportKeepsTheWindowAsItIsAndSetsOnlyTheDrawingArea) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  frame.resize(710, 560);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QSize window = frame.size();
  const QByteArray far =
      R"({"format": "wendrel-network", "version": 1, "zoom": 1, "window": [0, 0, 1500, 1200],
          "settings": {"background": "", "width": 3100, "height": 2600, "variables": "",
                       "default_probability": "0.1", "show_arc_info": 1, "show_node_info": 1},
          "nodes": [{"kind": 1, "x": 40, "y": 40, "name": "near"},
                    {"kind": 0, "x": 3000, "y": 2500, "name": "far"}],
          "arcs": [{"from": 0, "to": 1, "probability": 0.5, "variable": "", "color": 0}]})";
  const struct {
    const char* what;
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"three states", "small.csv", kEdges},
      {"four hundred states", "path.csv", PathEdges(400)},
      {"a file with a window of its own", "far.json", far},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = TempPath(QString::fromLatin1(c.name));
    WriteFile(path, c.bytes);
    m_prompts.answers = {Answer::No};
    m_prompts.fileNames = {{path, {}}};
    Trigger(frame, ID_FILE_IMPORT);
    ASSERT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join('\n').toStdString();
    ASSERT_TRUE(AwaitResults(doc));
    EXPECT_EQ(frame.size(), window);
    // The drawing area holds every state, and the view scrolls over it.
    int64_t right = 0, bottom = 0;
    for (const NodeEntry& e : doc.GetNetwork().Nodes()) {
      right = std::max<int64_t>(right, e.m_node.m_pos.x + 10);
      bottom = std::max<int64_t>(bottom, e.m_node.m_pos.y + 10);
    }
    EXPECT_LE(right, int64_t{doc.Settings().m_width});
    EXPECT_LE(bottom, int64_t{doc.Settings().m_height});
    CWendrelView& view = *frame.GetView();
    const QSize scaled = doc.GetScaledSize();
    EXPECT_EQ(view.horizontalScrollBar()->maximum(),
              std::max(0, scaled.width() - view.viewport()->width()));
    EXPECT_EQ(view.verticalScrollBar()->maximum(),
              std::max(0, scaled.height() - view.viewport()->height()));
  }
  EXPECT_GT(frame.GetView()->horizontalScrollBar()->maximum(), 2000);

  // A maximised window stays so.
  frame.showMaximized();
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const QSize maximised = frame.size();
  m_prompts.answers = {Answer::No};
  m_prompts.fileNames = {{TempPath(QStringLiteral("small.csv")), {}}};
  Trigger(frame, ID_FILE_IMPORT);
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_TRUE(frame.isMaximized());
  EXPECT_EQ(frame.size(), maximised);
}

// The texts of the drawing as the label font lays them out, and the
// states' circles, from the drawing calls.
struct DrawnTexts {
  std::vector<std::pair<QRect, std::string>> texts;
  std::vector<QRect> circles;
};
DrawnTexts Drawn(const CNetwork& net) {
  RecordingDc dc;
  NetworkDrawing drawing;
  drawing.m_network = &net;
  DrawNetwork(dc, drawing);
  const QFontMetrics metrics(CQtDrawContext::LabelFont());
  DrawnTexts drawn;
  for (const std::string& call : dc.calls) {
    int a, b, c, d, used = 0;
    if (std::sscanf(call.c_str(), "text %d,%d %n", &a, &b, &used) == 2 && used > 0) {
      const std::string text = call.substr(static_cast<size_t>(used));
      const int width = metrics.horizontalAdvance(QString::fromStdString(text));
      drawn.texts.push_back({QRect(a, b, width, metrics.height()), text});
    } else if (std::sscanf(call.c_str(), "ellipse %d,%d,%d,%d", &a, &b, &c, &d) == 4) {
      drawn.circles.push_back(QRect(QPoint(a, b), QPoint(c - 1, d - 1)));
    }
  }
  return drawn;
}

TEST_F(AppTest, ImportedSmallChainsHaveNoLabelOverAnother) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      // Gambler's ruin: one up with 0.4, one down with 0.6, both ends absorbing.
      {"ruin.csv",
       ",0,1,2,3,4,5\n0,1,0,0,0,0,0\n1,0.6,0,0.4,0,0,0\n2,0,0.6,0,0.4,0,0\n"
       "3,0,0,0.6,0,0.4,0\n4,0,0,0,0.6,0,0.4\n5,0,0,0,0,0,1\n"},
      {"three.dot",
       "digraph { a -> b [label=\"0.5\"]; b -> c [label=\"0.25\"]; c -> a [label=\"1\"];"
       " a -> c [label=\"0.5\"]; }\n"},
      {"small.csv", "0.5,0.5,0\n0.2,0.3,0.5\n0,0.9,0.1\n"},
      {"full.csv",
       "0.10,0.23,0.16,0.25,0.26\n0.05,0.01,0.59,0.18,0.17\n0.29,0.14,0.24,0.14,0.19\n"
       "0.05,0.22,0.30,0.18,0.25\n0.28,0.03,0.32,0.25,0.12\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = TempPath(QString::fromLatin1(c.name));
    WriteFile(path, c.bytes);
    m_prompts.answers = {Answer::No};
    m_prompts.fileNames = {{path, {}}};
    Trigger(frame, ID_FILE_IMPORT);
    ASSERT_TRUE(m_prompts.errors.isEmpty()) << m_prompts.errors.join('\n').toStdString();
    ASSERT_TRUE(AwaitResults(doc));
    const DrawnTexts drawn = Drawn(doc.GetNetwork());
    ASSERT_GE(drawn.texts.size(), 3u);
    for (size_t i = 0; i < drawn.texts.size(); ++i) {
      const auto& [box, text] = drawn.texts[i];
      for (size_t j = i + 1; j < drawn.texts.size(); ++j)
        EXPECT_FALSE(box.intersects(drawn.texts[j].first))
            << "\"" << text << "\" and \"" << drawn.texts[j].second << "\"";
      for (const QRect& circle : drawn.circles)
        EXPECT_FALSE(box.intersects(circle)) << "\"" << text << "\" over the state at "
                                             << circle.center().x() << "," << circle.center().y();
      // Inside the drawing area.
      EXPECT_TRUE(QRect(0, 0, static_cast<int>(doc.Settings().m_width),
                        static_cast<int>(doc.Settings().m_height))
                      .contains(box))
          << text;
    }
  }
}

}  // namespace
