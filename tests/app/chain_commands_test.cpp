// Import and export from the File menu, and the plot's item in the View menu.
#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <string>

#include "app_test_support.h"
#include "chain_formats.h"
#include "command_ids.h"
#include "network.h"
#include "network_file.h"
#include "plot_panel.h"
#include "texts_app.h"
#include "texts_formats.h"
#include "wendrel_doc.h"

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

}  // namespace
