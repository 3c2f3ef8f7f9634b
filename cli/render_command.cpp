// wendrel-cli render: the drawing of a network file as a picture, painted
// by the same code as the editor's view.
#include <cmath>
#include <cstdio>
#include <memory>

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

namespace {

enum class Format { Png, Svg, Pdf };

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
  scene.m_drawing.m_network = &doc.GetNetwork();
  scene.m_drawing.m_showNodeInfo = doc.Settings().m_showNodeInfo != 0;
  scene.m_drawing.m_showArcInfo = doc.Settings().m_showArcInfo != 0;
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
  QStringList files;
  QString zoomText;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--zoom")) {
      if (++i == args.size()) return UsageError("render", "--zoom needs a factor");
      zoomText = args[i];
    } else if (args[i].startsWith(QLatin1String("--zoom="))) {
      zoomText = args[i].mid(7);
    } else if (args[i].startsWith(QLatin1Char('-')) && args[i].size() > 1) {
      return UsageError("render", QStringLiteral("unknown option '%1'").arg(args[i]));
    } else {
      files << args[i];
    }
  }
  if (files.size() != 2) return UsageError("render", "give the network file and the picture file");
  Format format;
  if (!FormatFor(files[1], &format))
    return UsageError("render", "the picture file must end in .png, .svg or .pdf");
  double zoom = 1.0;
  if (!zoomText.isNull()) {
    const std::string text = zoomText.toStdString();
    if (ReadNumberC(text, &zoom) != text.size() || text.empty())
      return UsageError("render", QStringLiteral("--zoom takes a number, not '%1'").arg(zoomText));
  }

  CWendrelDoc doc;
  if (!OpenDocument(doc, files[0])) return CLI_EXIT_FILE;
  doc.SetZoom(zoom);  // the file's own zoom is the editor's, not the picture's
  // The same limits as the editor's zoom: 2 to 32767 pixels per side.
  const QSize docSize = doc.GetDocSize();
  const double w = std::trunc(docSize.width() * doc.GetZoom());
  const double h = std::trunc(docSize.height() * doc.GetZoom());
  if (!(w >= 2 && w <= 32767 && h >= 2 && h <= 32767))
    return UsageError("render", QStringLiteral("the picture would be %1 x %2 pixels; each side "
                                               "must be 2 to 32767")
                                    .arg(w)
                                    .arg(h));
  GuiApp app;
  doc.LoadBackground();
  if (!Write(format, files[1], doc, QSize(int(w), int(h)))) {
    PrintFileError(files[1], QStringLiteral("cannot write the picture"));
    return CLI_EXIT_FILE;
  }
  return CLI_EXIT_OK;
}
