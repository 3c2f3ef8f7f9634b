#include "color_button.h"

#include "color_ref.h"

#include <QColorDialog>
#include <QPainter>

CColorButton::CColorButton(QWidget* parent)
    : QPushButton(parent), m_buttonColor(FromQColor(palette().color(QPalette::Button))) {
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, &CColorButton::OnClicked);
}

uint32_t CColorButton::PressedColor(uint32_t color) {
  if (color == 0) return 0x303030;
  return (color >> 1) & 0x7F7F7F;
}

QColor CColorButton::ToQColor(uint32_t color) {
  return ColorFromRef(color);
}

uint32_t CColorButton::FromQColor(const QColor& color) {
  return RefFromColor(color);
}

void CColorButton::OnClicked() {
  // The colour dialog's custom colours belong to the process, so they stay
  // for the whole run.
  const QColor chosen = QColorDialog::getColor(ToQColor(m_buttonColor), window());
  if (!chosen.isValid()) return;
  m_buttonColor = FromQColor(chosen);
  update();
}

void CColorButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect all = rect();
  // A thin sunken edge around the swatch, as a static edge draws it.
  const QPalette& pal = palette();
  painter.setPen(pal.color(QPalette::Dark));
  painter.drawLine(all.topLeft(), all.topRight());
  painter.drawLine(all.topLeft(), all.bottomLeft());
  painter.setPen(pal.color(QPalette::Light));
  painter.drawLine(all.bottomLeft(), all.bottomRight());
  painter.drawLine(all.topRight(), all.bottomRight());
  const uint32_t color = isDown() ? PressedColor(m_buttonColor) : m_buttonColor;
  painter.fillRect(all.adjusted(1, 1, -1, -1), ToQColor(color));
}
