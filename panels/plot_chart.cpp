#include "plot_chart.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsSceneResizeEvent>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

#include "plot_legend.h"
#include "texts_plot.h"
#include "ui_text.h"

namespace {

// Ten colours far apart.
constexpr QRgb kCurveColors[] = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd,
                                 0x8c564b, 0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf};
constexpr Qt::PenStyle kCurveStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                         Qt::DashDotDotLine};

// Between the chart's edge and the legend, and between the plot and it.
constexpr qreal kEdge = 8;
constexpr qreal kLegendGap = 10;

void Apply(QValueAxis* axis, const AxisScale& scale) {
  // The axis makes its ticks at each change: a range of a million steps
  // with the interval of three would make a million of them. A few fixed
  // ticks while the range and the interval change.
  axis->setTickType(QValueAxis::TicksFixed);
  axis->setRange(scale.low, scale.high);
  axis->setTickAnchor(0);
  axis->setTickInterval(scale.interval);
  axis->setLabelFormat(scale.format);
  axis->setTickType(QValueAxis::TicksDynamic);
}

}  // namespace

QPen CPlotChart::CurvePen(size_t index) {
  constexpr size_t colors = std::size(kCurveColors);
  constexpr size_t styles = std::size(kCurveStyles);
  QPen pen(QColor::fromRgb(kCurveColors[index % colors]));
  pen.setStyle(kCurveStyles[index / colors % styles]);
  pen.setWidthF(index < colors * styles ? 1.5 : 3.0);
  return pen;
}

CPlotChart::CPlotChart() {
  legend()->hide();
  setMargins(QMargins(4, 4, 4, 4));
  m_axisX = new QValueAxis(this);
  m_axisX->setTitleText(Text(plot_text::kAxisSteps));
  m_axisY = new QValueAxis(this);
  m_axisY->setTitleText(Text(plot_text::kAxisProbability));
  addAxis(m_axisX, Qt::AlignBottom);
  addAxis(m_axisY, Qt::AlignLeft);
  m_legend = new CPlotLegend(this);
  m_legend->SetFont(m_axisX->labelsFont());
  m_legend->SetTextColor(m_axisX->labelsBrush().color());
  connect(this, &QChart::plotAreaChanged, this, [this] { PlaceLegend(); });
  Arrange(size());
}

CPlotChart::~CPlotChart() = default;

void CPlotChart::SetCurves(std::vector<PlotCurve> curves, int32_t steps) {
  removeAllSeries();
  m_curves = std::move(curves);
  m_steps = steps;
  m_lowest = std::numeric_limits<double>::infinity();
  m_highest = -m_lowest;
  std::vector<CPlotLegend::Entry> entries;
  for (const PlotCurve& curve : m_curves) {
    for (const QPointF& p : curve.points) {
      m_lowest = std::min(m_lowest, p.y());
      m_highest = std::max(m_highest, p.y());
    }
    auto* series = new QLineSeries;
    series->setName(curve.name);
    series->setPen(curve.pen);
    series->replace(curve.points);
    addSeries(series);
    series->attachAxis(m_axisX);
    series->attachAxis(m_axisY);
    entries.push_back({curve.name, curve.pen});
  }
  m_legend->SetEntries(std::move(entries));
  Arrange(size());
  PlaceLegend();
}

std::unique_ptr<CPlotChart> CPlotChart::Copy() const {
  auto copy = std::make_unique<CPlotChart>();
  copy->SetCurves(m_curves, m_steps);
  return copy;
}

void CPlotChart::resizeEvent(QGraphicsSceneResizeEvent* event) {
  Arrange(event->newSize());
  QChart::resizeEvent(event);
}

void CPlotChart::Arrange(const QSizeF& size) {
  const qreal legendWidth = m_legend->Arrange(size.width(), size.height() - 2 * kEdge);
  const int right = legendWidth > 0 ? static_cast<int>(std::ceil(legendWidth + kLegendGap)) : 0;
  setMargins(QMargins(4, 4, 4 + right, 4));

  // Room for the tick labels, estimated from the chart's size rather than
  // from the plot area, which the labels themselves change.
  const QFontMetricsF metrics(m_axisX->labelsFont());
  const QFontMetricsF titles(m_axisX->titleFont());
  const qreal plotWidth =
      size.width() - right - 3 * titles.height() - 6 * metrics.averageCharWidth();
  const qreal plotHeight = size.height() - 3 * titles.height() - 2 * metrics.height();
  const qreal stepLabel = metrics.horizontalAdvance(QString::number(std::max(m_steps, 1)));
  const qreal xSpacing = std::max(stepLabel + 3 * metrics.averageCharWidth(), 6 * metrics.height());
  const qreal ySpacing = 2.2 * metrics.height();
  m_scaleX = StepScale(m_steps, static_cast<int>(plotWidth / xSpacing));
  m_scaleY = ValueScale(m_lowest, m_highest, static_cast<int>(plotHeight / ySpacing));
  Apply(m_axisX, m_scaleX);
  Apply(m_axisY, m_scaleY);
}

void CPlotChart::PlaceLegend() {
  const QRectF area = plotArea();
  const qreal lowest = std::max(kEdge, size().height() - kEdge - m_legend->Height());
  m_legend->setPos(area.right() + kLegendGap, std::clamp(area.top(), kEdge, lowest));
}

CPlotPicture::CPlotPicture(const CPlotChart& chart, QSize size) : m_size(size) {
  m_chart = chart.Copy().release();
  m_scene.addItem(m_chart);
  m_chart->setPos(0, 0);
  m_chart->resize(QSizeF(size));
  // The chart lays itself out when asked to by posted events: ask now, a few
  // times, since new ticks may move the plot area once more.
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents(m_chart, QEvent::LayoutRequest);
    if (QGraphicsLayout* layout = m_chart->layout()) layout->activate();
  }
  m_scene.setSceneRect(Rect());
}
