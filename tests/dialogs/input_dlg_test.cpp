#include "input_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "dialog_test_util.h"

namespace {

TEST(InputDlg, OkTakesTheTextCancelKeepsIt) {
  struct Case {
    const char* initial;
    const char* typed;
    Qt::Key key;  // Return presses OK, Escape Cancel
    int result;
    const char* text;
  };
  const std::string longText(300, 'w');
  const Case cases[] = {
      {"1.5", "2", Qt::Key_Return, QDialog::Accepted, "2"},  // the initial text was selected
      {"abc", "", Qt::Key_Return, QDialog::Accepted, "abc"},
      {"abc", "xyz", Qt::Key_Escape, QDialog::Rejected, "abc"},
      {"", "", Qt::Key_Return, QDialog::Accepted, ""},
      {"", longText.c_str(), Qt::Key_Return, QDialog::Accepted, longText.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initial);
    CInputDlg dlg(Text("倍率設定"), Text("倍率"), Text(c.initial));
    ASSERT_TRUE(ShowActive(&dlg));
    EXPECT_EQ(dlg.windowTitle(), Text("倍率設定"));
    EXPECT_FALSE(dlg.findChildren<QLabel*>().isEmpty());
    EXPECT_EQ(dlg.findChildren<QLabel*>().front()->text(), Text("倍率"));
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText(), Text(c.initial));
    QTest::keyClicks(edit, Text(c.typed));
    QTest::keyClick(edit, c.key);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), c.result);
    EXPECT_EQ(dlg.m_text, Text(c.text));
  }
}

TEST(InputDlg, MembersSetAfterConstructionAreShown) {
  CInputDlg dlg(Text("a"), Text("b"), Text("c"));
  dlg.m_caption = Text("コメント");
  dlg.m_prompt = Text("コメント入力");
  dlg.m_text = Text("日本語");
  ASSERT_TRUE(ShowActive(&dlg));
  EXPECT_EQ(dlg.windowTitle(), Text("コメント"));
  EXPECT_EQ(dlg.findChildren<QLabel*>().front()->text(), Text("コメント入力"));
  EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), Text("日本語"));
}

}  // namespace
