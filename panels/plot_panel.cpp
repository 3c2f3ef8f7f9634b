#include "plot_panel.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QVBoxLayout>

#include "file_access.h"
#include "plot_decimation.h"
#include "plot_image_dialog.h"
#include "plot_legend.h"
#include "plot_svg.h"
#include "texts_doc.h"
#include "texts_plot.h"
#include "ui_text.h"
#include "trace_csv.h"
#include "wendrel_doc.h"

namespace {

QString CannotSave(const QString& reason) {
  QString message = Text(TEXT_DOC_CANNOT_SAVE);
  if (!reason.isEmpty()) message += QStringLiteral(" (%1)").arg(reason);
  return message;
}

// The dock's contents: tall enough at first for the legend of ten curves.
class PlotBody : public QWidget {
 public:
  QSize sizeHint() const override { return QSize(560, 280); }
};

// The plot's texts in an SVG: the y-axis labels end at the axis, the
// legend's names start beside their lines, the rest are centred.
SvgAnchorRule PlotAnchors(const CPlotChart& chart) {
  const QRectF plot = chart.mapRectToScene(chart.plotArea());
  return [plot](const QGraphicsItem& item) {
    if (item.data(CPlotLegend::kLeftAlignedKey).toBool()) return SvgTextAnchor::Start;
    const QRectF box = item.sceneBoundingRect();
    const bool turned = item.sceneTransform().type() > QTransform::TxScale;
    if (!turned && box.right() <= plot.left() && box.bottom() > plot.top() - box.height())
      return SvgTextAnchor::End;
    return SvgTextAnchor::Middle;
  };
}

}  // namespace

CPlotPanel::CPlotPanel(CWendrelDoc& doc, QWidget* parent)
    : QDockWidget(Text(plot_text::kTitle), parent), m_doc(doc) {
  setObjectName(QStringLiteral("plotPanel"));

  m_chart = new CPlotChart;
  m_view = new QChartView(m_chart);  // owns the chart
  m_view->setObjectName(QStringLiteral("plotView"));
  m_view->setRenderHint(QPainter::Antialiasing);
  m_view->setMinimumSize(240, 160);
  m_view->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_view, &QWidget::customContextMenuRequested, this, &CPlotPanel::ShowContextMenu);
  m_status = new QLabel;
  m_status->setObjectName(QStringLiteral("plotStatus"));
  m_status->hide();

  auto* body = new PlotBody;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(m_view, 1);
  layout->addWidget(m_status);
  setWidget(body);

  m_refreshTimer.setSingleShot(true);
  m_refreshTimer.setInterval(0);
  connect(&m_refreshTimer, &QTimer::timeout, this, &CPlotPanel::Refresh);
  connect(&m_runner, &CTraceRunner::finished, this, &CPlotPanel::Arrived);
  connect(&m_runner, &CTraceRunner::runningChanged, this, &CPlotPanel::UpdateStatus);
  connect(&m_runner, &CTraceRunner::progress, this, &CPlotPanel::UpdateStatus);
  // What the curves depend on: the chain, the names, the steps, the
  // selection. Positions and the document's own results do not count.
  for (auto signal :
       {&CWendrelDoc::structureChanged, &CWendrelDoc::valuesChanged, &CWendrelDoc::selectionChanged,
        &CWendrelDoc::settingsChanged, &CWendrelDoc::documentReset})
    connect(&m_doc, signal, this, &CPlotPanel::Invalidate);
  // Curves of another file are of no use even for a moment.
  connect(&m_doc, &CWendrelDoc::documentReset, this, [this] {
    m_states.clear();
    m_wanted = 0;
    m_outOfMemory = false;
    ShowCurves();
    UpdateStatus();
  });
}

CPlotPanel::~CPlotPanel() = default;

void CPlotPanel::SetPrompts(SaveNamePrompt askName, ErrorSink showError) {
  m_askName = std::move(askName);
  m_showError = std::move(showError);
}

bool CPlotPanel::IsCurrent() const {
  return !m_stale && !m_runner.IsRunning();
}

QString CPlotPanel::DisplayName(const PlotState& state) {
  if (!state.name.empty()) return QString::fromStdString(state.name);
  return Text(plot_text::kUnnamedState).arg(state.position);
}

void CPlotPanel::showEvent(QShowEvent* event) {
  QDockWidget::showEvent(event);
  if (m_stale) m_refreshTimer.start();
}

void CPlotPanel::hideEvent(QHideEvent* event) {
  QDockWidget::hideEvent(event);
  // Nobody looks: a run under way goes, and the next showing starts again.
  if (m_runner.IsRunning() || m_refreshTimer.isActive()) {
    m_refreshTimer.stop();
    m_runner.Cancel();
    m_stale = true;
  }
}

void CPlotPanel::StopRun() {
  if (!m_runner.IsRunning() && !m_refreshTimer.isActive()) return;
  m_refreshTimer.stop();
  m_runner.Cancel();
  m_stale = true;
  m_stopped = true;
  UpdateStatus();
}

void CPlotPanel::Invalidate() {
  m_stale = true;
  m_stopped = false;
  m_runner.Cancel();
  // The curves stay until new ones come; the rows behind them (128 MB at
  // a million steps) are of no more use, since nothing stale is saved.
  m_result.reset();
  if (isVisible()) m_refreshTimer.start();
  UpdateStatus();
}

void CPlotPanel::Refresh() {
  if (!isVisible()) return;  // the next showing refreshes
  m_stale = false;
  const int32_t steps = std::max(m_doc.Settings().m_iterations, 0);
  const size_t rows = static_cast<size_t>(steps) + 1;
  const size_t limit = std::clamp<size_t>(kMaxValues / rows, 1, kMaxCurves);
  m_pendingStates = ChoosePlotStates(m_doc.GetNetwork(), m_doc.SelectedNodes(), kDefaultStates,
                                     limit, &m_pendingWanted);
  std::vector<uint32_t> positions;
  positions.reserve(m_pendingStates.size());
  for (const PlotState& s : m_pendingStates) positions.push_back(s.position);
  m_runner.Start(m_doc.PrepareJob(), steps, std::move(positions), ++m_key);
  UpdateStatus();
}

void CPlotPanel::Arrived(uint64_t key, std::shared_ptr<const TraceResult> result) {
  if (key != m_key) return;
  m_outOfMemory = !result;
  m_result = std::move(result);
  m_states = std::move(m_pendingStates);
  m_wanted = m_pendingWanted;
  ShowCurves();
  UpdateStatus();
}

void CPlotPanel::ShowCurves() {
  std::vector<PlotCurve> curves;
  int32_t steps = 1;
  if (m_result) {
    const size_t columns = m_result->Columns();
    const size_t rows = static_cast<size_t>(m_result->steps) + 1;
    steps = m_result->steps;
    for (size_t c = 0; c < columns; ++c)
      curves.push_back({DisplayName(m_states[c]), CPlotChart::CurvePen(c),
                        DecimateCurve(m_result->values.data() + c, columns, rows, kDrawnRuns)});
  }
  m_chart->SetCurves(std::move(curves), steps);
}

QString CPlotPanel::StatusText() const {
  return m_status->isHidden() ? QString() : m_status->text();
}

void CPlotPanel::UpdateStatus() {
  QString text;
  if (m_runner.IsRunning()) {
    const int total = std::max(m_runner.StepsTotal(), 1);
    text = Text(plot_text::kComputing) +
           QStringLiteral(" %1%").arg(static_cast<int>(100.0 * m_runner.StepsDone() / total));
  } else if (m_stopped) {
    text = Text(plot_text::kStopped);
  } else if (m_stale && m_refreshTimer.isActive()) {
    // The run starts with the next turn of the event loop.
    text = Text(plot_text::kComputing);
  } else if (m_outOfMemory) {
    text = Text(plot_text::kOutOfMemory);
  } else if (m_result && m_states.empty()) {
    text = Text(plot_text::kNoStates);
  } else if (m_wanted > m_states.size()) {
    text = Text(plot_text::kFirstOfSelected).arg(m_wanted).arg(m_states.size());
  }
  m_status->setText(text);
  m_status->setVisible(!text.isEmpty());
}

QMenu* CPlotPanel::CreateContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  // Only what the document shows now is saved: not the curves of before a
  // change whose run is still under way.
  const bool ready = m_result && IsCurrent();
  const auto add = [&](const char* text, std::function<void()> save) {
    QAction* action = menu->addAction(Text(text));
    action->setEnabled(ready);
    connect(action, &QAction::triggered, this, std::move(save));
  };
  add(plot_text::kSavePng, [this] {
    const std::optional<QSize> size = AskImageSize();
    if (!size) return;
    SaveWithPrompt(
        Text(plot_text::kPngFilter), QStringLiteral("png"),
        [this, size](const QString& path, QString* error) { return SavePng(path, *size, error); });
  });
  add(plot_text::kSaveSvg, [this] {
    SaveWithPrompt(Text(plot_text::kSvgFilter), QStringLiteral("svg"),
                   [this](const QString& path, QString* error) { return SaveSvg(path, error); });
  });
  add(plot_text::kSaveCsv, [this] {
    SaveWithPrompt(Text(plot_text::kCsvFilter), QStringLiteral("csv"),
                   [this](const QString& path, QString* error) { return SaveCsv(path, error); });
  });
  return menu;
}

std::optional<QSize> CPlotPanel::AskImageSize() {
  CPlotImageSizeDialog dialog(DefaultImageSize(), this);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.ChosenSize();
}

QSize CPlotPanel::DefaultImageSize() const {
  return m_view->size()
      .boundedTo(QSize(CPlotImageSizeDialog::kLargest, CPlotImageSizeDialog::kLargest))
      .expandedTo(QSize(CPlotImageSizeDialog::kSmallest, CPlotImageSizeDialog::kSmallest));
}

void CPlotPanel::ShowContextMenu(const QPoint& at) {
  std::unique_ptr<QMenu> menu(CreateContextMenu(this));
  menu->exec(m_view->mapToGlobal(at));
}

QString CPlotPanel::SuggestedPath(const QString& extension) const {
  const QString path = m_doc.GetPathName();
  const QString base = QFileInfo(m_doc.GetTitle()).completeBaseName();
  const QDir dir = path.isEmpty() ? QDir::current() : QFileInfo(path).absoluteDir();
  return dir.filePath(base + QLatin1Char('.') + extension);
}

void CPlotPanel::SaveWithPrompt(const QString& filter, const QString& extension,
                                const std::function<bool(const QString&, QString*)>& save) {
  const QString caption = Text(plot_text::kSaveCaption);
  const QString suggestion = SuggestedPath(extension);
  QString path = m_askName ? m_askName(caption, suggestion, filter)
                           : QFileDialog::getSaveFileName(this, caption, suggestion, filter);
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + extension;
  QString error;
  // A million steps make a CSV of some 200 MB: a second or two.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool saved = save(path, &error);
  QApplication::restoreOverrideCursor();
  if (saved) return;
  if (m_showError)
    m_showError(error);
  else
    QMessageBox::warning(this, windowTitle(), error);
}

bool CPlotPanel::SavePng(const QString& path, QString* error) const {
  return SavePng(path, DefaultImageSize(), error);
}

bool CPlotPanel::SavePng(const QString& path, QSize size, QString* error) const {
  QByteArray bytes;
  if (!RenderPng(size, &bytes, error)) return false;
  QString reason;
  if (WriteWholeFile(path, bytes, &reason)) return true;
  *error = CannotSave(reason);
  return false;
}

bool CPlotPanel::RenderPng(QSize size, QByteArray* png, QString* error) const {
  // A copy of the chart laid out at that size, so that the dock stays as it is.
  CPlotPicture picture(*m_chart, size);
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) {
    *error = CannotSave(Text(TEXT_DOC_OUT_OF_MEMORY));
    return false;
  }
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  picture.Scene().render(&painter, QRectF(image.rect()), picture.Rect(), Qt::IgnoreAspectRatio);
  painter.end();
  QBuffer buffer(png);
  buffer.open(QIODevice::WriteOnly);
  if (image.save(&buffer, "PNG")) return true;
  *error = CannotSave(QString());
  return false;
}

bool CPlotPanel::SaveSvg(const QString& path, QString* error) const {
  const QSize size = DefaultImageSize();
  CPlotPicture picture(*m_chart, size);
  QByteArray bytes;
  if (!SceneToSvg(picture.Scene(), picture.Rect(), size, windowTitle(),
                  PlotAnchors(picture.Chart()), &bytes)) {
    *error = CannotSave(QString());
    return false;
  }
  QString reason;
  if (WriteWholeFile(path, bytes, &reason)) return true;
  *error = CannotSave(reason);
  return false;
}

bool CPlotPanel::SaveCsv(const QString& path, QString* error) const {
  if (!m_result) {
    *error = CannotSave(QString());
    return false;
  }
  std::vector<std::string> names;
  for (const PlotState& s : m_states) names.push_back(s.name);
  const size_t columns = m_result->Columns();
  // The text a megabyte at a time, handed to `put`; false when `put` failed.
  const auto produce = [&](const std::function<bool(const QByteArray&)>& put) {
    QByteArray out = TraceCsvHeader(names);
    for (int32_t k = 0; k <= m_result->steps; ++k) {
      AppendTraceCsvRow(out, k,
                        std::span<const double>(
                            m_result->values.data() + static_cast<size_t>(k) * columns, columns));
      if (out.size() >= (1 << 20) || k == m_result->steps) {
        if (!put(out)) return false;
        out.clear();
      }
    }
    return true;
  };
  // Written as it is formatted, so that a million steps need not be held
  // twice; only where no temporary file can be made beside the file is it
  // gathered first, for the careful write that keeps the old file.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly)) {
    if (produce([&](const QByteArray& part) { return file.write(part) == part.size(); }) &&
        file.commit())
      return true;
    *error = CannotSave(file.errorString());
    file.cancelWriting();
    return false;
  }
  QByteArray whole;
  produce([&](const QByteArray& part) {
    whole += part;
    return true;
  });
  QString reason;
  if (WriteWholeFile(path, whole, &reason)) return true;
  *error = CannotSave(reason);
  return false;
}
