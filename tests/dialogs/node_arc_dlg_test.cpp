#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>

#include "arc_dlg.h"
#include "color_button.h"
#include "dialog_test_util.h"
#include "node_dlg.h"
#include "texts_dialogs.h"

namespace {

// The read-only fields follow their unlabelled captions in creation order.
QList<QLineEdit*> Edits(const QWidget* dialog) {
  return dialog->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
}

TEST(NodeDlg, TabSkipsTheShownOnlyFields) {
  CNodeDlg dlg;
  dlg.m_nodeName = "s1";
  dlg.m_probText = "0.25";
  dlg.m_meanTime = 4.0;
  ASSERT_TRUE(ShowActive(&dlg));
  const auto edits = Edits(&dlg);
  ASSERT_EQ(edits.size(), 3u);
  QLineEdit* name = edits[0];
  QLineEdit* prob = edits[1];
  QLineEdit* time = edits[2];
  EXPECT_EQ(prob->text(), "0.25");
  EXPECT_EQ(time->text(), "4");
  EXPECT_EQ(QApplication::focusWidget(), name);
  EXPECT_EQ(name->selectedText(), "s1");

  const QWidget* order[] = {name, ButtonOf(&dlg, texts::kNodeInitial), ButtonOf(&dlg, texts::kOk),
                            ButtonOf(&dlg, texts::kCancel), name};
  for (size_t i = 1; i < std::size(order); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << "tab " << i;
  }
  // Shown only: a click may put the cursor there, typing changes nothing.
  for (QLineEdit* shown : {prob, time}) {
    QTest::mouseClick(shown, Qt::LeftButton);
    QTest::keyClicks(shown, "9x");
    QTest::keyClick(shown, Qt::Key_Backspace);
  }
  EXPECT_EQ(prob->text(), "0.25");
  EXPECT_EQ(time->text(), "4");
}

TEST(NodeDlg, OkTakesTheFieldsCancelKeepsTheMembers) {
  struct Case {
    bool ok;
    double meanTime;
    const char* timeText;
  };
  const Case cases[] = {
      {true, 1.0 / 3.0, "0.333333333333333"},
      {true, 123456789012345678.0, "1.23456789012346e+17"},
      {false, 2.5, "2.5"},
  };
  for (const Case& c : cases) {
    CNodeDlg dlg;
    dlg.m_nodeName = "old";
    dlg.m_isInitial = 0;
    dlg.m_meanTime = c.meanTime;
    ASSERT_TRUE(ShowActive(&dlg));
    EXPECT_EQ(Edits(&dlg)[2]->text(), c.timeText);
    QTest::keyClicks(QApplication::focusWidget(), "new");
    // The mnemonic presses the check box (an animated click).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
    auto* initial = ButtonOf(&dlg, texts::kNodeInitial);
    EXPECT_TRUE(QTest::qWaitFor([&] { return initial->isChecked() && !initial->isDown(); }));
    QTest::keyClick(QApplication::focusWidget(), c.ok ? Qt::Key_Return : Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), c.ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(dlg.m_nodeName, c.ok ? "new" : "old");
    EXPECT_EQ(dlg.m_isInitial, c.ok ? 1 : 0);
    // The time came back from its own text.
    EXPECT_NEAR(dlg.m_meanTime, c.meanTime, c.meanTime * 1e-14);
  }
}

TEST(NodeDlg, UnreadableTimeKeepsTheDialogOpen) {
  MessageRecorder messages;
  CNodeDlg dlg;
  ASSERT_TRUE(ShowActive(&dlg));
  QLineEdit* time = Edits(&dlg)[2];
  time->setText("1.5 s");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(messages.m_messages.size(), 1u);
  EXPECT_EQ(messages.m_messages[0], Text(texts::kNeedNumber));
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), time);
  EXPECT_EQ(time->selectedText(), "1.5 s");
}

QRgb CentrePixel(CColorButton& button) {
  const QImage image = button.grab().toImage();
  return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}

TEST(ColorButton, SwatchNormalAndHeldDown) {
  struct Case {
    uint32_t color;  // 0x00BBGGRR
    QRgb shown;      // 0xRRGGBB
    QRgb held;
  };
  const Case cases[] = {
      {0x000000, 0x000000, 0x303030}, {0xFFFFFF, 0xFFFFFF, 0x7F7F7F},
      {0x0000FF, 0xFF0000, 0x7F0000}, {0x123456, 0x563412, 0x2B1A09},
      {0x010101, 0x010101, 0x000000},
  };
  QWidget host;
  host.resize(200, 100);
  CColorButton button(&host);
  button.setGeometry(20, 20, 60, 30);
  ASSERT_TRUE(ShowActive(&host));
  for (const Case& c : cases) {
    button.m_buttonColor = c.color;
    EXPECT_EQ(CentrePixel(button), c.shown) << std::hex << c.color;
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(CentrePixel(button), c.held) << std::hex << c.color;
    // Let go outside so that no colour dialog opens.
    QTest::mouseMove(&button, QPoint(-20, -20));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(CentrePixel(button), c.shown);
  }
}

TEST(ColorButton, StartsWithTheButtonFace) {
  CColorButton button;
  EXPECT_EQ(CColorButton::ToQColor(button.m_buttonColor),
            QApplication::palette().color(QPalette::Button).toRgb());
}

TEST(ColorButton, ColourDialogOpensWithTheCurrentColour) {
  struct Case {
    bool byKey;
    bool choose;
  };
  const Case cases[] = {{false, true}, {true, true}, {false, false}};
  for (const Case& c : cases) {
    QWidget host;
    CColorButton button(&host);
    button.setGeometry(10, 10, 50, 20);
    button.m_buttonColor = 0x00336699;
    ASSERT_TRUE(ShowActive(&host));
    QColor initial;
    OnNextModal<QColorDialog>([&](QColorDialog* dialog) {
      initial = dialog->currentColor();
      if (c.choose) {
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
      } else {
        dialog->reject();
      }
    });
    if (c.byKey) {
      button.setFocus();
      QTest::keyClick(&button, Qt::Key_Space);
    } else {
      QTest::mouseClick(&button, Qt::LeftButton);
    }
    EXPECT_EQ(initial, QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(button.m_buttonColor, c.choose ? 0x001E140Au : 0x00336699u);
    EXPECT_EQ(CentrePixel(button), c.choose ? 0x0A141Eu : 0x996633u);
  }
}

TEST(ArcDlg, ExchangesTextAndColour) {
  for (bool ok : {true, false}) {
    CArcDlg dlg;
    dlg.m_probText = "p";
    dlg.m_colorButton.m_buttonColor = 0x000000FF;
    ASSERT_TRUE(ShowActive(&dlg));
    auto* edit = qobject_cast<QLineEdit*>(BuddyOf(&dlg, texts::kArcProb));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->text(), "p");
    QTest::keyClicks(edit, "0.25");
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &dlg.m_colorButton);
    OnNextModal<QColorDialog>([](QColorDialog* d) {
      d->setCurrentColor(Qt::green);
      d->accept();
    });
    QTest::keyClick(&dlg.m_colorButton, Qt::Key_Space);
    EXPECT_EQ(dlg.m_colorButton.m_buttonColor, 0x0000FF00u);
    QTest::mouseClick(ButtonOf(&dlg, ok ? texts::kOk : texts::kCancel), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), ok ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(dlg.m_probText, ok ? "0.25" : "p");
  }
}

}  // namespace
