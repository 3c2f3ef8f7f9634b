#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>
#include <QString>
#include <QWidget>

// The values of a study over two variables as a heat map: one cell per
// point, coloured from the lowest value (dark blue) to the highest (yellow),
// points without a value in grey, a colour scale beside it and a cross at
// the variables' current values. Hovering shows a point's values; a
// double-click hands its number on.
class CStudyHeatMap : public QWidget {
  Q_OBJECT

 public:
  explicit CStudyHeatMap(QWidget* parent = nullptr);

  // `values` holds one value per point, the second variable running
  // fastest (xs.size() * ys.size() of them).
  void SetData(QString xName, QString yName, std::vector<double> xs, std::vector<double> ys,
               std::vector<std::optional<double>> values, std::optional<QPointF> current);
  void Clear();
  bool HasData() const { return !m_xs.empty(); }

  // The map as a picture of `size`, drawn as the widget draws itself.
  void Paint(QPainter& painter, QRect area) const;
  // The point under `pos` (widget coordinates), or -1.
  int64_t PointAt(QPoint pos) const;
  // Where the cell of a point is drawn (its centre), for the tests' clicks.
  QPoint CellCentre(int64_t point) const;
  // The colour a value takes on the scale.
  QColor ColourOf(double value) const;
  static QColor NoValueColour() { return QColor(200, 200, 200); }

  QSize sizeHint() const override { return QSize(480, 320); }

 signals:
  void pointDoubleClicked(qint64 point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The cells' rectangle within `area`.
  QRect CellArea(QRect area) const;
  void MakeImage();

  QString m_xName, m_yName;
  std::vector<double> m_xs, m_ys;
  std::vector<std::optional<double>> m_values;
  std::optional<QPointF> m_current;
  double m_lowest = 0.0, m_highest = 1.0;
  QImage m_image;  // one pixel per point, the y-axis upwards
};
