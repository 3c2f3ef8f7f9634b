#include "about_dlg.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QUrl>

#include "dialog_test_util.h"
#include "link_static.h"

namespace {

// Receives the addresses that the desktop is asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  UrlCatcher() {
    QDesktopServices::setUrlHandler("https", this, "Open");
    QDesktopServices::setUrlHandler("http", this, "Open");
  }
  ~UrlCatcher() override {
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
  }
  QList<QUrl> m_opened;

 public slots:
  void Open(const QUrl& url) { m_opened.push_back(url); }
};

bool HasPixel(const QImage& image, QRgb rgb) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == rgb) return true;
  return false;
}

TEST(AboutDlg, VersionTextIsShownLiterally) {
  for (const char* version : {"Wendrel Version 1.02", "A&B Version 2"}) {
    CAboutDlg dlg;
    dlg.m_versionText = QString::fromUtf8(version);
    ASSERT_TRUE(ShowActive(&dlg));
    bool found = false;
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
      if (label->text() == dlg.m_versionText) {
        found = true;
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->buddy(), nullptr);  // so "&" is not a mnemonic
      }
    }
    EXPECT_TRUE(found) << version;
  }
}

TEST(AboutDlg, LinkShowsTheHomePageSizedToItsText) {
  CAboutDlg dlg;
  ASSERT_TRUE(ShowActive(&dlg));
  const CLinkStatic& link = dlg.m_link;
  EXPECT_EQ(link.m_address, CAboutDlg::HomePage());
  EXPECT_EQ(link.text(), CAboutDlg::HomePage());
  EXPECT_EQ(link.toolTip(), CAboutDlg::HomePage());
  EXPECT_TRUE(link.font().underline());
  const QFontMetrics metrics(link.font());
  EXPECT_EQ(link.size(), QSize(metrics.horizontalAdvance(link.text()), metrics.height()));
  // It stays where the layout put it, inside the dialog.
  EXPECT_TRUE(dlg.rect().contains(link.geometry()));
}

TEST(LinkStatic, FitToTextKeepsTheAlignedSide) {
  struct Case {
    Qt::Alignment alignment;
    bool keepsLeft;
    bool keepsRight;
  };
  const Case cases[] = {{Qt::AlignLeft | Qt::AlignTop, true, false},
                        {Qt::AlignRight | Qt::AlignTop, false, true},
                        {Qt::AlignHCenter | Qt::AlignTop, false, false}};
  for (const Case& c : cases) {
    QWidget parent;
    CLinkStatic link(&parent);
    link.setText("https://x.example/");
    link.setAlignment(c.alignment);
    const QRect before(10, 20, 400, 30);
    link.setGeometry(before);
    link.Attach();
    const QFontMetrics metrics(link.m_underlineFont);
    const int cx = metrics.horizontalAdvance(link.text());
    EXPECT_EQ(link.width(), cx);
    EXPECT_EQ(link.height(), metrics.height());
    EXPECT_EQ(link.y(), before.y());
    if (c.keepsLeft) {
      EXPECT_EQ(link.x(), before.x());
    } else if (c.keepsRight) {
      EXPECT_EQ(link.geometry().right(), before.right());
    } else {
      EXPECT_EQ(link.x(), before.x() + (before.width() - cx) / 2);
    }
  }
}

TEST(LinkStatic, BlueNormallyHighlightWhileHovered) {
  CAboutDlg dlg;
  ASSERT_TRUE(ShowActive(&dlg));
  CLinkStatic& link = dlg.m_link;
  EXPECT_EQ(link.m_normalColor, 0x00E00000u);
  const QRgb blue = qRgb(0, 0, 224) & 0xFFFFFF;
  const QRgb highlight = QApplication::palette().color(QPalette::Highlight).rgb() & 0xFFFFFF;
  ASSERT_NE(blue, highlight);

  QImage image = link.grab().toImage();
  EXPECT_TRUE(HasPixel(image, blue));
  EXPECT_FALSE(HasPixel(image, highlight));

  // The pointer moves onto the link, then away from it onto the dialog.
  QTest::mouseMove(&dlg, link.geometry().bottomRight() + QPoint(20, 0));
  QTest::mouseMove(&link, QPoint(2, 2));
  EXPECT_EQ(link.m_hovering, 1);
  image = link.grab().toImage();
  EXPECT_TRUE(HasPixel(image, highlight));
  EXPECT_FALSE(HasPixel(image, blue));

  QTest::mouseMove(&dlg, link.geometry().bottomRight() + QPoint(20, 0));
  EXPECT_EQ(link.m_hovering, 0);
  EXPECT_TRUE(HasPixel(link.grab().toImage(), blue));
}

TEST(LinkStatic, ClickOpensTheAddress) {
  UrlCatcher catcher;
  CAboutDlg dlg;
  ASSERT_TRUE(ShowActive(&dlg));
  QTest::mouseClick(&dlg.m_link, Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_EQ(catcher.m_opened.size(), 1);
  EXPECT_EQ(catcher.m_opened[0], QUrl(CAboutDlg::HomePage()));
  // A press that ends outside is no click.
  QTest::mousePress(&dlg.m_link, Qt::LeftButton, {}, QPoint(3, 3));
  QTest::mouseRelease(&dlg.m_link, Qt::LeftButton, {}, QPoint(-5, -5));
  EXPECT_EQ(catcher.m_opened.size(), 1);
}

TEST(LinkStatic, OpensWebAddressesOnly) {
  UrlCatcher catcher;
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"https://wendrel.example.org/", true},
      {"http://a.example/x?y=1", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"\"; rm -rf ~ #", false},
      {"", false},
  };
  for (const Case& c : cases) {
    catcher.m_opened.clear();
    CLinkStatic::OpenAddress(QString::fromUtf8(c.address));
    EXPECT_EQ(catcher.m_opened.size(), c.opened ? 1 : 0) << c.address;
  }
}

}  // namespace

#include "about_dlg_test.moc"
