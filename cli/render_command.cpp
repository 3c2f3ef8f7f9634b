// wendrel-cli render: the drawing of a network file as a picture, painted
// by the same code as the editor's view.
#include <cstdio>
#include <memory>

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "commands.h"
#include "network_painter.h"
#include "variables.h"
#include "view_mapping.h"
#include "wendrel_doc.h"
#include "zoom_limits.h"

namespace {

enum class Format { Png, Svg, Pdf };

// A raster picture is held whole in memory at four bytes a pixel while it is
// drawn and compressed: beyond this many pixels (512 MiB) a vector format
// serves better.
constexpr qint64 kMaxRasterPixels = qint64{1} << 27;

bool FormatFor(const QString& path, Format* format) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("png"))
    *format = Format::Png;
  else if (ext == QLatin1String("svg"))
    *format = Format::Svg;
  else if (ext == QLatin1String("pdf"))
    *format = Format::Pdf;
  else
    return false;
  return true;
}

// Painting needs a GUI application; pictures need no display, so the
// offscreen platform serves unless the caller chose another.
struct GuiApp {
  GuiApp() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries this tool's own one-line errors; the
    // platform's notes about its environment would only confuse them.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
      if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "wendrel-cli: %s\n", msg.toLocal8Bit().constData());
    });
    if (!QGuiApplication::instance()) m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
  }
  int m_argc = 1;
  char m_name[12] = "wendrel-cli";
  char* m_argv[2] = {m_name, nullptr};
  std::unique_ptr<QGuiApplication> m_app;
};

void Paint(QPainter& painter, CWendrelDoc& doc, QSize scaled) {
  painter.setTransform(CViewMapping::ForScreen(doc.GetDocSize(), scaled, {0, 0}).Transform());
  NetworkScene scene;
  scene.m_drawing = doc.Drawing();  // a file just read has nothing selected
  scene.m_background = &doc.Background();
  PaintNetwork(painter, scene);
}

bool Write(Format format, const QString& out, CWendrelDoc& doc, QSize scaled) {
  switch (format) {
    case Format::Png: {
      QImage image(scaled, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      Paint(painter, doc, scaled);
      painter.end();
      return image.save(out, "PNG");
    }
    case Format::Svg: {
      QSvgGenerator svg;
      svg.setFileName(out);
      svg.setSize(scaled);
      svg.setResolution(96);  // one pixel of the drawing per CSS pixel
      svg.setViewBox(QRect(QPoint(0, 0), scaled));
      svg.setTitle(QFileInfo(doc.GetPathName()).fileName());
      QPainter painter;
      if (!painter.begin(&svg)) return false;
      Paint(painter, doc, scaled);
      return painter.end();
    }
    case Format::Pdf: {
      // One page the size of the drawing, one device unit per point.
      QPdfWriter pdf(out);
      pdf.setResolution(72);
      pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(scaled), QPageSize::Point),
                                    QPageLayout::Portrait, QMarginsF()));
      QPainter painter;
      if (!painter.begin(&pdf)) return false;
      Paint(painter, doc, scaled);
      return painter.end();
    }
  }
  return false;
}

}  // namespace

int RunRender(const QStringList& args) {
  QCommandLineParser parser;
  const QCommandLineOption zoomOption(QStringLiteral("zoom"), QString(), QStringLiteral("Z"));
  parser.addOption(zoomOption);
  int status = CLI_EXIT_OK;
  if (!ParseArguments(parser, "render", args, &status)) return status;
  const QStringList files = parser.positionalArguments();
  if (files.size() != 2) return UsageError("render", "give the network file and the picture file");
  Format format;
  if (!FormatFor(files[1], &format))
    return UsageError("render", "the picture file must end in .png, .svg or .pdf");
  double zoom = 1.0;
  if (parser.isSet(zoomOption)) {
    const QString zoomText = parser.value(zoomOption);
    const std::string text = zoomText.toStdString();
    if (ReadNumberC(text, &zoom) != text.size() || text.empty())
      return UsageError("render", QStringLiteral("--zoom takes a number, not '%1'").arg(zoomText));
  }

  CWendrelDoc doc;
  if (!OpenDocument(doc, files[0])) return CLI_EXIT_FILE;
  doc.SetZoom(zoom);  // the file's own zoom is the editor's, not the picture's
  // The same limits as the editor's zoom.
  const ScaledExtent scaled = ScaleDocSize(doc.Settings().m_width, doc.Settings().m_height, zoom);
  const QString size =
      QStringLiteral("%1 x %2 pixels")
          .arg(QString::number(scaled.width, 'f', 0), QString::number(scaled.height, 'f', 0));
  if (!WithinZoomLimits(scaled, ZoomLimit::Both))
    return UsageError("render",
                      QStringLiteral("the picture would be %1; each side must be %2 to %3")
                          .arg(size)
                          .arg(kMinScaledSide)
                          .arg(kMaxScaledSide));
  if (format == Format::Png && scaled.width * scaled.height > kMaxRasterPixels)
    return UsageError("render", QStringLiteral("the picture would be %1, more than the %2 a PNG "
                                               "may have; write .svg or .pdf, or give a smaller "
                                               "--zoom")
                                    .arg(size)
                                    .arg(kMaxRasterPixels));
  GuiApp app;
  doc.LoadBackground();
  const QSize pixels(static_cast<int>(scaled.width), static_cast<int>(scaled.height));
  if (!Write(format, files[1], doc, pixels)) {
    PrintFileError(files[1], QStringLiteral("cannot write the picture"));
    return CLI_EXIT_FILE;
  }
  return CLI_EXIT_OK;
}
