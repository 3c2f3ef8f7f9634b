#pragma once

#include <QDialog>
#include <QSize>

class QSpinBox;

// Asks the size in pixels of a picture of the plot, starting from a
// suggestion (the dock's size), within limits a picture can be made in.
class CPlotImageSizeDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kSmallest = 100;
  // 8000 x 8000 pixels take 256 MB while the picture is made.
  static constexpr int kLargest = 8000;

  explicit CPlotImageSizeDialog(QSize suggestion, QWidget* parent = nullptr);

  QSize ChosenSize() const;
  QSpinBox* WidthBox() const { return m_width; }
  QSpinBox* HeightBox() const { return m_height; }

 private:
  QSpinBox* m_width = nullptr;
  QSpinBox* m_height = nullptr;
};
