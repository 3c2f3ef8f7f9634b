// Printing: one page with the whole drawing area fitted to the printable
// area, through the print dialog, the preview and the command line.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>

#include "app_test_support.h"
#include "command_ids.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

const QRgb kRed = qRgb(255, 0, 0);

bool IsRed(QRgb pixel) {
  return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}
bool IsWhite(QRgb pixel) {
  return qRed(pixel) > 230 && qGreen(pixel) > 230 && qBlue(pixel) > 230;
}

// The extent of the red pixels: the background picture that covers the
// whole 600 x 400 drawing area.
QRect RedArea(const QImage& image) {
  QRect area;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (IsRed(image.pixel(x, y))) area |= QRect(x, y, 1, 1);
  return area;
}

// A document whose background picture fills the default drawing area.
void SetRedBackground(CWendrelDoc& doc, const QString& picturePath) {
  QImage picture(600, 400, QImage::Format_RGB32);
  picture.fill(kRed);
  ASSERT_TRUE(picture.save(picturePath, "BMP"));
  doc.Settings().m_bitmapPath = picturePath.toStdString();
  ASSERT_TRUE(doc.LoadBackground());
}

// The PDF's pages as pictures at 40 dots per inch.
std::vector<QImage> RenderPdf(const QString& pdf, const QString& prefix) {
  std::vector<QImage> pages;
  if (QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"),
                                                     QStringLiteral("-png"), pdf, prefix}) != 0)
    return pages;
  for (int page = 1; page < 10; ++page) {
    QImage image(QStringLiteral("%1-%2.png").arg(prefix).arg(page));
    if (image.isNull()) break;
    pages.push_back(image.convertToFormat(QImage::Format_RGB32));
  }
  return pages;
}

// The drawing spans the width of a portrait page and is two thirds as high,
// from the top-left corner of the printable area.
void ExpectFittedToWidth(const QImage& page, const QRect& printable) {
  const QRect red = RedArea(page);
  ASSERT_FALSE(red.isEmpty());
  EXPECT_NEAR(red.left(), printable.left(), 2);
  EXPECT_NEAR(red.top(), printable.top(), 2);
  EXPECT_NEAR(red.width(), printable.width(), 3);
  EXPECT_NEAR(red.height(), printable.width() * 2.0 / 3.0, 3);
  // Below the drawing the page stays white.
  EXPECT_TRUE(IsWhite(page.pixel(printable.center().x(), red.bottom() + 6)));
}

class PrintTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
      GTEST_SKIP() << "pdftoppm (poppler-utils) is needed to look at printed pages";
  }

  // A saved network with the red background and the given zoom.
  QString SaveNetwork(double zoom) {
    CWendrelDoc doc;
    SetRedBackground(doc, TempPath(QStringLiteral("red.bmp")));
    doc.SetZoom(zoom);
    const QString path = TempPath(QStringLiteral("red-%1.net").arg(zoom));
    QString error;
    EXPECT_TRUE(doc.OnSaveDocument(path, &error)) << error.toStdString();
    return path;
  }

  void UsePdf(QPrinter& printer, const QString& pdf) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
  }
};

TEST_F(PrintTest, PageOnAPortraitDeviceSpansTheWidthWhateverTheZoomAndScroll) {
  CMainFrame& frame = Start();
  frame.show();
  CWendrelDoc& doc = m_app->GetDocument();
  SetRedBackground(doc, TempPath(QStringLiteral("red.bmp")));
  for (double zoom : {1.0, 0.5, 3.0}) {
    SCOPED_TRACE(zoom);
    doc.SetZoom(zoom);
    frame.GetView()->ApplyScrollSizes();
    frame.GetView()->horizontalScrollBar()->setValue(
        frame.GetView()->horizontalScrollBar()->maximum());
    QImage page(850, 1100, QImage::Format_RGB32);  // a letter page at 100 dots per inch
    page.fill(Qt::white);
    {
      QPainter painter(&page);
      frame.GetView()->PaintForPrinter(painter, page.rect());
    }
    ExpectFittedToWidth(page, page.rect());
  }
}

TEST_F(PrintTest, CommandLinePrintsOnePageToPdfTheSameAtEveryZoom) {
  for (double zoom : {1.0, 2.5}) {
    SCOPED_TRACE(zoom);
    const QString network = SaveNetwork(zoom);
    const QString pdf = TempPath(QStringLiteral("out-%1.pdf").arg(zoom));
    m_prompts = ScriptedPrompts();
    m_app = std::make_unique<CWendrelApp>(&m_prompts, NewSettings());
    EXPECT_FALSE(m_app->InitInstance({QStringLiteral("-p"), network, QStringLiteral("-pdf"), pdf}));
    EXPECT_EQ(m_app->GetExitCode(), 0);
    EXPECT_TRUE(m_prompts.errors.isEmpty());
    EXPECT_EQ(m_app->GetMainFrame(), nullptr);

    const std::vector<QImage> pages = RenderPdf(pdf, TempPath(QStringLiteral("page-%1").arg(zoom)));
    ASSERT_EQ(pages.size(), 1u);
    // A4 at 40 dots per inch; the printable area starts at the printer's margins.
    QPrinter reference(QPrinter::HighResolution);
    UsePdf(reference, pdf);
    const QRectF inches = reference.pageLayout().paintRect(QPageLayout::Inch);
    const QRect printable(qRound(inches.left() * 40), qRound(inches.top() * 40),
                          qRound(inches.width() * 40), qRound(inches.height() * 40));
    ExpectFittedToWidth(pages[0], printable);
  }
}

TEST_F(PrintTest, PrintDialogCancelledPrintsNothingAndAcceptedPrintsOnePage) {
  CMainFrame& frame = Start();
  CWendrelDoc& doc = m_app->GetDocument();
  SetRedBackground(doc, TempPath(QStringLiteral("red.bmp")));
  struct Case {
    const char* what;
    int answer;
    bool printed;
  } cases[] = {
      {"cancelled", QDialog::Rejected, false},
      {"accepted, asking for pages 2 to 3", QDialog::Accepted, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString pdf = TempPath(QString::fromLatin1(c.what).left(8) + QStringLiteral(".pdf"));
    UsePdf(m_app->GetPrinter(), pdf);
    m_prompts.dialogRunner = [&](QDialog& dialog) {
      auto* print = qobject_cast<QPrintDialog*>(&dialog);
      EXPECT_NE(print, nullptr);
      if (print) {
        print->printer()->setPrintRange(QPrinter::PageRange);
        print->printer()->setFromTo(2, 3);
      }
      return c.answer;
    };
    const bool modified = doc.IsModified();
    const double zoom = doc.GetZoom();

    frame.ExecuteCommand(ID_FILE_PRINT);

    EXPECT_EQ(m_prompts.dialogClasses.last(), QStringLiteral("QPrintDialog"));
    EXPECT_EQ(QFileInfo::exists(pdf), c.printed);
    EXPECT_EQ(doc.IsModified(), modified);
    EXPECT_EQ(doc.GetZoom(), zoom);
    EXPECT_TRUE(m_prompts.errors.isEmpty());
    if (c.printed) {
      EXPECT_EQ(RenderPdf(pdf, TempPath(QStringLiteral("dialog"))).size(), 1u);
    }
  }
}

TEST_F(PrintTest, PreviewShowsOnePage) {
  CMainFrame& frame = Start();
  SetRedBackground(m_app->GetDocument(), TempPath(QStringLiteral("red.bmp")));
  int pages = -1;
  m_prompts.dialogRunner = [&](QDialog& dialog) {
    auto* widget = dialog.findChild<QPrintPreviewWidget*>();
    EXPECT_NE(widget, nullptr);
    if (widget) {
      widget->updatePreview();
      pages = widget->pageCount();
    }
    return QDialog::Accepted;
  };
  UsePdf(m_app->GetPrinter(), TempPath(QStringLiteral("preview.pdf")));
  frame.ExecuteCommand(ID_FILE_PRINT_PREVIEW);
  EXPECT_EQ(m_prompts.dialogClasses, QStringList{QStringLiteral("QPrintPreviewDialog")});
  EXPECT_EQ(pages, 1);
  EXPECT_FALSE(QFileInfo::exists(TempPath(QStringLiteral("preview.pdf"))));
}

TEST_F(AppTest, CommandLinePrintingWithoutItsPrinterEndsWithAnErrorStatus) {
  // Writes a valid network file to print.
  const QString network = TempPath(QStringLiteral("empty.net"));
  {
    CWendrelDoc doc;
    QString error;
    ASSERT_TRUE(doc.OnSaveDocument(network, &error)) << error.toStdString();
  }
  struct Case {
    QStringList arguments;
    QString message;
  };
  std::vector<Case> cases = {
      {{QStringLiteral("-pt"), network, QStringLiteral("no printer has this name 7f3a"),
        QStringLiteral("driver"), QStringLiteral("port")},
       QStringLiteral("ﾌﾟﾘﾝﾀ \"no printer has this name 7f3a\" が見つかりません。")}};
  // Without any printer, "-p" must say so rather than wait; with one, it
  // would print for real, so that case runs only where there is none.
  if (QPrinterInfo::availablePrinters().isEmpty())
    cases.push_back(
        {{QStringLiteral("-p"), network}, QStringLiteral("使用できるﾌﾟﾘﾝﾀがありません。")});
  for (const Case& c : cases) {
    // Started from a desktop the user sees the message in a box; without a
    // display it goes to the error stream alone.
    for (bool display : {true, false}) {
      SCOPED_TRACE(c.arguments.join(' ').toStdString() + (display ? "" : ", no display"));
      m_prompts = ScriptedPrompts();
      m_prompts.reachable = display;
      m_app = std::make_unique<CWendrelApp>(&m_prompts, NewSettings());
      EXPECT_FALSE(m_app->InitInstance(c.arguments));
      EXPECT_EQ(m_app->GetExitCode(), 1);
      EXPECT_TRUE(m_prompts.dialogClasses.isEmpty());
      EXPECT_EQ(m_prompts.errors, display ? QStringList{c.message} : QStringList());
      EXPECT_EQ(m_app->GetMainFrame(), nullptr);
    }
  }
}

// "-pdf FILE" says where "-p" prints; without "-p", or without its file, it
// is refused instead of being ignored.
TEST_F(AppTest, APdfFileWithoutPrintingIsRefused) {
  const QString network = TempPath(QStringLiteral("empty.net"));
  {
    CWendrelDoc doc;
    ASSERT_TRUE(doc.OnSaveDocument(network, nullptr));
  }
  const QString pdf = TempPath(QStringLiteral("out.pdf"));
  const QStringList commandLines[] = {
      {QStringLiteral("-pdf"), pdf},
      {network, QStringLiteral("-pdf"), pdf},
      {QStringLiteral("-p"), network, QStringLiteral("-pdf")},
      {QStringLiteral("-pt"), network, QStringLiteral("printer"), QStringLiteral("driver"),
       QStringLiteral("port"), QStringLiteral("-pdf"), pdf},
  };
  for (const QStringList& arguments : commandLines) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    m_prompts = ScriptedPrompts();
    m_app = std::make_unique<CWendrelApp>(&m_prompts, NewSettings());
    EXPECT_FALSE(m_app->InitInstance(arguments));
    EXPECT_EQ(m_app->GetExitCode(), 1);
    EXPECT_EQ(m_prompts.errors,
              QStringList{
                  QStringLiteral("-pdf には出力するPDFﾌｧｲﾙ名を付け、-p と共に指定してください。")});
    EXPECT_EQ(m_app->GetMainFrame(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(pdf));
  }
}

// A print job is named after the document: its title, which is also what the
// print dialog proposes as the name of a file to print to.
TEST_F(PrintTest, AJobIsNamedAfterTheDocument) {
  CMainFrame& frame = Start();
  const QString path = SaveNetwork(1.0);
  ASSERT_TRUE(m_app->OpenDocumentFile(path));
  QStringList names;
  m_prompts.dialogRunner = [&](QDialog& dialog) {
    if (auto* print = qobject_cast<QPrintDialog*>(&dialog))
      names.append(print->printer()->docName());
    if (auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog))
      names.append(preview->printer()->docName());
    return int(QDialog::Rejected);
  };
  frame.ExecuteCommand(ID_FILE_PRINT);
  frame.ExecuteCommand(ID_FILE_PRINT_PREVIEW);
  EXPECT_EQ(names, (QStringList{QStringLiteral("red-1.net"), QStringLiteral("red-1.net")}));
  // The command line's job too: the PDF carries the title.
  m_app.reset();
  m_prompts = ScriptedPrompts();
  m_app = std::make_unique<CWendrelApp>(&m_prompts, NewSettings());
  const QString pdf = TempPath(QStringLiteral("named.pdf"));
  EXPECT_FALSE(m_app->InitInstance({QStringLiteral("-p"), path, QStringLiteral("-pdf"), pdf}));
  EXPECT_EQ(m_app->GetExitCode(), 0);
  EXPECT_EQ(m_app->GetPrinter().docName(), QStringLiteral("red-1.net"));
}

}  // namespace
