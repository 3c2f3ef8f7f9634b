#pragma once

#include <QFont>
#include <QLabel>
#include <cstdint>

// A text label that behaves as a web link: blue and underlined, in the
// highlight colour while the mouse is over it, the address as its tool tip,
// and the address opened in the web browser when clicked.
class CLinkStatic : public QLabel {
  Q_OBJECT

 public:
  explicit CLinkStatic(QWidget* parent = nullptr);

  int m_hovering = 0;
  uint32_t m_normalColor = 0x00E00000;  // 0x00BBGGRR: blue 224
  uint32_t m_hoverColor;                // the highlight colour at construction
  QString m_address;
  QFont m_underlineFont;

  // Makes the label a link: takes its text as the address when none is set,
  // underlines the font, fits the size to the text and sets the tool tip.
  // Call once, after the text and the position are set.
  void Attach();

  // Keeps the top-left corner (or the centre or right side, by alignment) and
  // makes the label exactly as large as its underlined text.
  void FitToText();

  void OnClicked();

  // Opens a web address in the desktop's browser; false when the address is
  // not a web address or nothing could open it.
  static bool OpenAddress(const QString& address);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void SetHovering(bool hovering);
  void ApplyColor();
  bool m_pressed = false;
};
