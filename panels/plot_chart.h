#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <QChart>
#include <QGraphicsScene>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QString>

#include "plot_axes.h"

class CPlotLegend;
class QValueAxis;

// A curve of the plot: its name, its line and its points (step, value).
struct PlotCurve {
  QString name;
  QPen pen;
  QList<QPointF> points;
};

// The chart of the plot: the curves over the steps 0..N, ticks at whole
// steps on the x-axis and at clean values on the y-axis (which stays within
// [0, 1] for probabilities), as many as the size has room for, and the
// legend beside the plot.
class CPlotChart : public QChart {
  Q_OBJECT

 public:
  CPlotChart();
  ~CPlotChart() override;

  void SetCurves(std::vector<PlotCurve> curves, int32_t steps);
  const std::vector<PlotCurve>& Curves() const { return m_curves; }
  // A chart that shows the same curves (its size is the caller's).
  std::unique_ptr<CPlotChart> Copy() const;

  QValueAxis* AxisX() const { return m_axisX; }
  QValueAxis* AxisY() const { return m_axisY; }
  CPlotLegend* Legend() const { return m_legend; }
  const AxisScale& ScaleX() const { return m_scaleX; }
  const AxisScale& ScaleY() const { return m_scaleY; }

  // The line of the curve at `index`: ten colours far apart, solid, then
  // dashed, dotted, dash-dotted and dash-dot-dotted, then all of them again
  // thicker; no two curves of the plot look alike.
  static QPen CurvePen(size_t index);

 protected:
  void resizeEvent(QGraphicsSceneResizeEvent* event) override;

 private:
  // The legend, the room it takes and the ticks, for the chart at `size`.
  void Arrange(const QSizeF& size);
  void PlaceLegend();

  std::vector<PlotCurve> m_curves;
  int32_t m_steps = 1;
  double m_lowest = std::numeric_limits<double>::infinity();
  double m_highest = -std::numeric_limits<double>::infinity();
  QValueAxis* m_axisX = nullptr;
  QValueAxis* m_axisY = nullptr;
  CPlotLegend* m_legend = nullptr;
  AxisScale m_scaleX, m_scaleY;
};

// A copy of a chart laid out at a size of its own in a scene of its own: a
// picture of any size without touching the dock.
class CPlotPicture {
 public:
  CPlotPicture(const CPlotChart& chart, QSize size);

  QGraphicsScene& Scene() { return m_scene; }
  const CPlotChart& Chart() const { return *m_chart; }
  QSize Size() const { return m_size; }
  // The chart's rectangle in the scene.
  QRectF Rect() const { return QRectF(QPointF(0, 0), QSizeF(m_size)); }

 private:
  QGraphicsScene m_scene;
  CPlotChart* m_chart = nullptr;  // owned by the scene
  QSize m_size;
};
