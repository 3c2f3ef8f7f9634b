// Zoom commands, their limits, the scroll range and the free-zoom dialog.
#include <QApplication>
#include <QCoreApplication>
#include <QScrollBar>

#include "command_ids.h"
#include "input_dlg.h"
#include "view_fixture.h"

namespace {

using ZoomTest = ViewFixture;

TEST_F(ZoomTest, SeventeenStepsUpAndTwentyThreeDownFromOne) {
  for (int i = 1; i <= 17; ++i) {
    const double before = doc.GetZoom();
    EXPECT_TRUE(view->OnCommand(ID_ZOOM_IN));
    ASSERT_EQ(doc.GetZoom(), before * 1.25) << "step " << i;
  }
  EXPECT_EQ(doc.GetScaledSize(), QSize(26645, 17763));
  const double top = doc.GetZoom();
  view->OnCommand(ID_ZOOM_IN);  // 33306 wide: refused
  EXPECT_EQ(doc.GetZoom(), top);

  doc.SetZoom(1.0);
  for (int i = 1; i <= 23; ++i) {
    const double before = doc.GetZoom();
    view->OnCommand(ID_ZOOM_OUT);
    ASSERT_EQ(doc.GetZoom(), before * 0.8) << "step " << i;
  }
  EXPECT_EQ(doc.GetScaledSize(), QSize(3, 2));
  const double bottom = doc.GetZoom();
  view->OnCommand(ID_ZOOM_OUT);  // 1 high: refused
  EXPECT_EQ(doc.GetZoom(), bottom);

  EXPECT_TRUE(messages.empty()) << "the step commands refuse silently";
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(ZoomTest, UpThenDownGivesBackExactlyOne) {
  view->OnZoomIn();
  view->OnZoomOut();
  EXPECT_EQ(doc.GetZoom(), 1.0);
}

TEST_F(ZoomTest, FreeZoomReadsTheTextAsAtofAndChecksBothLimits) {
  struct Case {
    const char* text;
    bool accepted;
    QSize scaled;
  };
  const Case cases[] = {
      {"0.004", false, {}}, {"0.005", true, {3, 2}},   {"54.61", true, {32766, 21844}},
      {"54.62", false, {}}, {"2x", true, {1200, 800}}, {"  1.5", true, {900, 600}},
      {"abc", false, {}},   {"", false, {}},           {"-2", false, {}},
      {"nan", false, {}},   {"1e400", false, {}},      {"0", false, {}},
  };
  for (const Case& c : cases) {
    doc.SetZoom(1.0);
    messages.clear();
    QString offered;
    answer = [&](QDialog& dialog) {
      auto& input = dynamic_cast<CInputDlg&>(dialog);
      EXPECT_EQ(input.m_caption, QStringLiteral("倍率設定"));
      EXPECT_EQ(input.m_prompt, QStringLiteral("倍率"));
      offered = input.m_text;
      input.m_text = QString::fromUtf8(c.text);
      return int(QDialog::Accepted);
    };
    view->OnCommand(ID_ZOOM_FREE);
    EXPECT_EQ(offered, QStringLiteral("1"));
    if (c.accepted) {
      EXPECT_EQ(doc.GetScaledSize(), c.scaled) << c.text;
      EXPECT_TRUE(messages.empty()) << c.text;
    } else {
      EXPECT_EQ(doc.GetZoom(), 1.0) << c.text;
      EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("倍率が無効です")}) << c.text;
    }
  }
  EXPECT_FALSE(doc.IsModified());
  EXPECT_FALSE(doc.CanUndo());
}

TEST_F(ZoomTest, FreeZoomOffersTheFactorAsPercentGAndCancelKeepsIt) {
  view->OnZoomIn();
  QString offered;
  answer = [&](QDialog& dialog) {
    offered = dynamic_cast<CInputDlg&>(dialog).m_text;
    dynamic_cast<CInputDlg&>(dialog).m_text = QStringLiteral("3");
    return int(QDialog::Rejected);
  };
  view->OnZoomFree();
  EXPECT_EQ(offered, QStringLiteral("1.25"));
  EXPECT_EQ(doc.GetZoom(), 1.25);
}

TEST_F(ZoomTest, ScrollRangeIsTheScaledSizeWithTenthAndHundredthSteps) {
  view->resize(320, 240);
  doc.SetZoom(2.0);
  view->ApplyScrollSizes();
  QScrollBar* h = view->horizontalScrollBar();
  QScrollBar* v = view->verticalScrollBar();
  EXPECT_EQ(h->maximum(), 1200 - view->viewport()->width());
  EXPECT_EQ(v->maximum(), 800 - view->viewport()->height());
  EXPECT_EQ(h->pageStep(), 120);
  EXPECT_EQ(h->singleStep(), 12);
  EXPECT_EQ(v->pageStep(), 80);
  EXPECT_EQ(v->singleStep(), 8);

  // Scrolled, a device point maps to the unit drawn under it.
  h->setValue(101);
  v->setValue(51);
  EXPECT_EQ(view->DeviceToLogical({0, 0}), (CPoint{50, 25}));
  EXPECT_EQ(view->DeviceToLogical({1, 1}), (CPoint{51, 26}));

  // Zooming out keeps the position as far as the new range allows.
  view->OnZoomOut();
  EXPECT_LE(h->value(), h->maximum());
}

TEST_F(ZoomTest, LargerWindowShowsTheAreaTopLeftWithoutScrollBars) {
  view->resize(900, 700);
  view->ApplyScrollSizes();
  QCoreApplication::processEvents();
  EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(view->verticalScrollBar()->isVisible());
  EXPECT_EQ(view->DeviceToLogical({0, 0}), (CPoint{0, 0}));
  EXPECT_EQ(view->DeviceToLogical({599, 399}), (CPoint{599, 399}));
}

}  // namespace

#include <QLineEdit>
#include "next_modal.h"

namespace {

TEST_F(ZoomTest, FreeZoomThroughTheRealModalDialog) {
  view->SetDialogRunner({});
  QString title;
  OnNextModal<QDialog>([&](QDialog* modal) {
    title = modal->windowTitle();
    auto* edit = modal->findChild<QLineEdit*>();
    if (!edit) {
      ADD_FAILURE() << "no text field in " << title.toStdString();
      modal->reject();
      return;
    }
    edit->setText(QStringLiteral("2.5"));
    modal->accept();
  });
  view->OnCommand(ID_ZOOM_FREE);
  EXPECT_EQ(title, QStringLiteral("倍率設定"));
  EXPECT_EQ(doc.GetZoom(), 2.5);
}

}  // namespace
