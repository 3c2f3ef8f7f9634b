// The English interface: every text of the main window, its menus, bars,
// dialogs and docks is English when the English translation is chosen, with
// access letters that choose one item each; and the rule that chooses it
// from the user's languages.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QXmlStreamReader>

#include <functional>
#include <set>

#include "analysis_panel.h"
#include "analysis_table_model.h"
#include "app_test_support.h"
#include "command_ids.h"
#include "plot_panel.h"
#include "study_panel.h"
#include "ui_language.h"
#include "ui_text.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

// Kana (full- and half-width), kanji and the full-width forms, and the
// punctuation that goes with them.
bool IsJapanese(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

bool HasJapanese(const QString& text) {
  for (char32_t c : text.toUcs4())
    if (IsJapanese(c)) return true;
  return false;
}

// The access letter of a text ("Save &As...\tCtrl+S" -> 'a'), or 0.
QChar AccessLetter(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return QChar();
}

// Records every text it is shown and the access letters of each group of
// texts that share a keyboard (a menu, a dialog), failing on Japanese text or
// a letter used twice in one group.
class TextCheck {
 public:
  void Text(const QString& where, const QString& text) {
    ++m_count;
    EXPECT_FALSE(HasJapanese(text)) << where.toStdString() << ": " << text.toStdString();
  }
  void Letters(const QString& group, const QStringList& texts) {
    QSet<QChar> seen;
    for (const QString& text : texts) {
      const QChar letter = AccessLetter(text);
      if (letter.isNull()) continue;
      EXPECT_FALSE(seen.contains(letter))
          << group.toStdString() << ": '" << QString(letter).toStdString() << "' in "
          << texts.join(QStringLiteral(" | ")).toStdString();
      seen.insert(letter);
    }
  }
  int Count() const { return m_count; }

 private:
  int m_count = 0;
};

void CheckMenu(TextCheck& check, const QMenu& menu, const QString& path) {
  QStringList texts;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    const QString where = path + QLatin1Char('|') + action->text();
    check.Text(where, action->text());
    check.Text(where + QStringLiteral(" (prompt)"), action->statusTip());
    check.Text(where + QStringLiteral(" (tip)"), action->toolTip());
    texts.append(action->text());
    if (action->menu()) CheckMenu(check, *action->menu(), where);
  }
  check.Letters(path, texts);
}

// The texts a dialog shows: its title, and the text and tip of every label,
// button and group box in it. Each label and check box shows its whole text.
void CheckDialog(TextCheck& check, QDialog& dialog) {
  const QString name = QString::fromLatin1(dialog.metaObject()->className());
  dialog.show();
  check.Text(name, dialog.windowTitle());
  QStringList texts;
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    const QString where = name + QLatin1Char('/') + QString::fromLatin1(w->metaObject()->className());
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      text = label->text();
      // The link sizes itself to its address, which no translation touches.
      if (!label->wordWrap() && !label->inherits("CLinkStatic"))
        EXPECT_GE(label->width(), label->sizeHint().width()) << "cut: " << text.toStdString();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      text = button->text();
      if (qobject_cast<QCheckBox*>(w))
        EXPECT_GE(button->width(), button->sizeHint().width()) << "cut: " << text.toStdString();
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      text = group->title();
    }
    check.Text(where, text);
    check.Text(where + QStringLiteral(" (tip)"), w->toolTip());
    texts.append(text);
  }
  check.Letters(name, texts);
  dialog.hide();
}

class EnglishTest : public AppTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SetUiLanguage(UiLanguage::English));
    AppTest::SetUp();
  }
  void TearDown() override {
    AppTest::TearDown();
    SetUiLanguage(UiLanguage::Japanese);
  }
  // A small chain: A (initial) <-> B, and a comment.
  CMainFrame& StartWithChain() {
    CMainFrame& frame = Start();
    frame.resize(900, 700);
    frame.show();
    CWendrelDoc& doc = m_app->GetDocument();
    a = doc.AddState({60, 60});
    doc.SetNodeProperties(a, "A", true);
    b = doc.AddState({200, 60});
    doc.SetNodeProperties(b, "B", false);
    doc.AddComment({60, 150}, "note");
    doc.BeginArc();
    doc.FinishArc(a, b);
    doc.BeginArc();
    doc.FinishArc(b, a);
    doc.ClearSelection();
    return frame;
  }
  NodeHandle a, b;
};

TEST_F(EnglishTest, MenusBarsAndTitleAreEnglishWithOneItemPerAccessLetter) {
  CMainFrame& frame = StartWithChain();
  TextCheck check;
  QStringList titles;
  for (const QAction* top : frame.menuBar()->actions()) {
    check.Text(QStringLiteral("menu bar"), top->text());
    titles.append(top->text());
    CheckMenu(check, *top->menu(), top->text());
  }
  check.Letters(QStringLiteral("menu bar"), titles);
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Help"}));

  for (const QAction* action : frame.GetToolBar()->actions()) {
    check.Text(QStringLiteral("toolbar tip"), action->toolTip());
    check.Text(QStringLiteral("toolbar prompt"), action->statusTip());
  }
  check.Text(QStringLiteral("toolbar"), frame.GetToolBar()->windowTitle());
  EXPECT_EQ(frame.GetToolBar()->actions().front()->toolTip(), QStringLiteral("New File"));

  check.Text(QStringLiteral("title"), frame.windowTitle());
  for (const QLabel* pane : frame.statusBar()->findChildren<QLabel*>()) {
    check.Text(QStringLiteral("status pane"), pane->text());
    check.Text(QStringLiteral("status pane name"), pane->accessibleName());
  }
  // The message pane: the counts, one selected state, one selected arc.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  CWendrelDoc& doc = m_app->GetDocument();
  CWendrelView& view = *frame.GetView();
  const auto message = [&] {
    view.viewport()->repaint();
    return frame.statusBar()->currentMessage();
  };
  EXPECT_EQ(message().toStdString(), "States 2  Transitions 2");
  doc.SelectNode(a, false);
  check.Text(QStringLiteral("status: state"), message());
  EXPECT_TRUE(message().startsWith(QStringLiteral("State A: probability "))) << message().toStdString();
  doc.ClearSelection();
  doc.SelectArc(doc.GetNetwork().FindArc(a, b), false);
  check.Text(QStringLiteral("status: arc"), message());
  EXPECT_TRUE(message().startsWith(QStringLiteral("Transition probability ")));
  EXPECT_GT(check.Count(), 100);
}

TEST_F(EnglishTest, DialogsAreEnglishWithWholeTextsAndOneControlPerAccessLetter) {
  CMainFrame& frame = StartWithChain();
  TextCheck check;
  m_prompts.dialogRunner = [&](QDialog& dialog) {
    CheckDialog(check, dialog);
    return QDialog::Rejected;
  };
  for (int id : {ID_OPTIONS, ID_APP_ABOUT, ID_ZOOM_FREE}) EXPECT_TRUE(frame.ExecuteCommand(id));
  CWendrelDoc& doc = m_app->GetDocument();
  CWendrelView& view = *frame.GetView();
  doc.SelectNode(a, false);
  view.OnLButtonDblClk();
  doc.ClearSelection();
  doc.SelectArc(doc.GetNetwork().FindArc(a, b), false);
  view.OnLButtonDblClk();
  EXPECT_EQ(m_prompts.dialogClasses,
            (QStringList{"COptionDlgEditor", "CAboutDlg", "CInputDlg", "CNodeDlg", "CArcDlg"}));
  EXPECT_GT(check.Count(), 40);
}

TEST_F(EnglishTest, DocksAreEnglish) {
  CMainFrame& frame = StartWithChain();
  frame.GetAction(ID_VIEW_ANALYSIS)->trigger();
  frame.GetAction(ID_VIEW_PLOT)->trigger();
  frame.GetAction(ID_VIEW_STUDY)->trigger();
  CAnalysisPanel& analysis = *frame.GetAnalysisPanel();
  CPlotPanel& plot = *frame.GetPlotPanel();
  CStudyPanel& study = *frame.GetStudyPanel();
  ASSERT_TRUE(QTest::qWaitFor([&] { return analysis.IsCurrent(); }, 20000));
  analysis.SetTarget(b);
  ASSERT_TRUE(QTest::qWaitFor([&] { return analysis.IsCurrent(); }, 20000));

  TextCheck check;
  for (QDockWidget* dock : {static_cast<QDockWidget*>(&analysis), static_cast<QDockWidget*>(&plot),
                            static_cast<QDockWidget*>(&study)}) {
    check.Text(QStringLiteral("dock title"), dock->windowTitle());
    for (QWidget* w : dock->findChildren<QWidget*>()) {
      if (auto* label = qobject_cast<QLabel*>(w)) check.Text(QStringLiteral("dock label"), label->text());
      if (auto* button = qobject_cast<QAbstractButton*>(w))
        check.Text(QStringLiteral("dock button"), button->text());
      check.Text(QStringLiteral("dock tip"), w->toolTip());
      if (auto* combo = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < combo->count(); ++i)
          check.Text(QStringLiteral("dock list item"), combo->itemText(i));
    }
    for (const QAction* action : dock->findChildren<QAction*>())
      check.Text(QStringLiteral("dock action"), action->text());
  }
  const CAnalysisTableModel& model = analysis.StatesModel();
  ASSERT_GT(model.columnCount(), 8);
  for (int column = 0; column < model.columnCount(); ++column) {
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)})
      check.Text(QStringLiteral("table heading"),
                 model.headerData(column, Qt::Horizontal, role).toString());
    for (int row = 0; row < model.rowCount(); ++row)
      check.Text(QStringLiteral("table cell"), model.data(model.index(row, column)).toString());
  }
  EXPECT_EQ(analysis.windowTitle(), QStringLiteral("Analysis"));
  EXPECT_EQ(plot.windowTitle(), QStringLiteral("Probability over Steps"));
  EXPECT_EQ(study.windowTitle(), QStringLiteral("Parameter Study"));
}

// The translation itself: each entry keeps the places of its text, its line
// breaks and its shortcut, has an access letter where the text has one, and
// holds no Japanese.
TEST(EnglishTranslation, KeepsPlacesBreaksShortcutsAndAccessLettersOfEveryText) {
  QFile file(QStringLiteral(WENDREL_TRANSLATION_FILE));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QString source;
  int entries = 0;
  const QRegularExpression places(QStringLiteral("%\\d"));
  const auto placesOf = [&](const QString& s) {
    QStringList found;
    for (const QRegularExpressionMatch& m : places.globalMatch(s)) found.append(m.captured());
    found.sort();
    return found;
  };
  const auto shortcut = [](const QString& s) {
    const qsizetype tab = s.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : s.mid(tab);
  };
  while (xml.readNext() != QXmlStreamReader::EndDocument && !xml.hasError()) {
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("source")) {
      source = xml.readElementText();
    } else if (xml.name() == QLatin1String("translation")) {
      EXPECT_TRUE(xml.attributes().value(QLatin1String("type")).isEmpty()) << source.toStdString();
      const QString english = xml.readElementText();
      SCOPED_TRACE(source.toStdString() + " -> " + english.toStdString());
      ++entries;
      EXPECT_FALSE(english.isEmpty());
      EXPECT_FALSE(HasJapanese(english));
      EXPECT_EQ(placesOf(english), placesOf(source));
      EXPECT_EQ(english.count(QLatin1Char('\n')), source.count(QLatin1Char('\n')));
      EXPECT_EQ(shortcut(english), shortcut(source));
      if (!AccessLetter(source).isNull()) EXPECT_FALSE(AccessLetter(english).isNull());
      // The translation built into the program is this file's.
      ASSERT_TRUE(SetUiLanguage(UiLanguage::English));
      EXPECT_EQ(Text(source.toUtf8().constData()), english) << "the built translation";
      SetUiLanguage(UiLanguage::Japanese);
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_GT(entries, 250);
}

struct LanguageCase {
  QStringList uiLanguages;
  const char* messagesLocale;
  UiLanguage expected;
};

TEST(UiLanguageRule, TheFirstOfJapaneseAndEnglishDecidesUnlessMessagesAreInTheCLocale) {
  using L = UiLanguage;
  const LanguageCase cases[] = {
      {{"en-US", "en"}, "en_US.UTF-8", L::English},
      {{"en-GB"}, "en_GB.UTF-8", L::English},
      {{"ja-JP", "ja"}, "ja_JP.UTF-8", L::Japanese},
      {{"en", "ja"}, "ja_JP.UTF-8", L::English},    // LANGUAGE=en:ja
      {{"ja", "en"}, "en_US.UTF-8", L::Japanese},   // LANGUAGE=ja:en
      {{"de-DE", "de", "en"}, "de_DE.UTF-8", L::English},
      {{"de-DE", "de"}, "de_DE.UTF-8", L::Japanese},  // neither: as before
      {{"fr", "ja", "en"}, "fr_FR.UTF-8", L::Japanese},
      {{"en_US"}, "en_US", L::English},
      {{"EN-us"}, "en_US.UTF-8", L::English},
      {{"eng"}, "en_US.UTF-8", L::Japanese},  // not the language "en"
      {{"en-US"}, "C", L::Japanese},          // LANGUAGE=en under the C locale
      {{"en-US"}, "C.UTF-8", L::Japanese},
      {{"en-US"}, "POSIX", L::Japanese},
      {{"en-US"}, "", L::Japanese},  // no locale set at all
      {{"C"}, "C.UTF-8", L::Japanese},
      {{}, "en_US.UTF-8", L::Japanese},
  };
  for (const LanguageCase& c : cases) {
    EXPECT_EQ(ChooseUiLanguage(c.uiLanguages, c.messagesLocale), c.expected)
        << c.uiLanguages.join(QLatin1Char(':')).toStdString() << " / " << c.messagesLocale;
  }
}

}  // namespace
