#pragma once

#include <QPushButton>
#include <cstdint>

// A push button that shows a colour swatch and lets the user pick another
// colour with the standard colour dialog (click or space bar).
class CColorButton : public QPushButton {
  Q_OBJECT

 public:
  explicit CColorButton(QWidget* parent = nullptr);

  // 0x00BBGGRR, red in the low byte. Starts as the system's button face.
  uint32_t m_buttonColor;

  // The colour shown while the button is held down: a black swatch turns
  // dark grey, any other is halved in each channel.
  static uint32_t PressedColor(uint32_t color);

  static QColor ToQColor(uint32_t color);
  static uint32_t FromQColor(const QColor& color);

  void OnClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
};
