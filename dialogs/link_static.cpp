/*
 * Turns a label into a clickable web link. Attach() completes the set-up once text and position
 * are known, and it stores the underlined font that FitToText() measures with. Enter and leave
 * events change the colour through SetHovering(). A left press followed by a release inside the
 * label reaches OnClicked(), which hands m_address to OpenAddress().
 */
#include "link_static.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QUrl>

#include "color_button.h"

CLinkStatic::CLinkStatic(QWidget* parent)
    : QLabel(parent), m_hoverColor(CColorButton::FromQColor(palette().color(QPalette::Highlight))) {
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  ApplyColor();
}

void CLinkStatic::Attach() {
  if (m_address.isEmpty()) m_address = text();
  m_underlineFont = font();
  m_underlineFont.setUnderline(true);
  setFont(m_underlineFont);
  FitToText();
  setToolTip(m_address);
}

void CLinkStatic::FitToText() {
  QRect r = geometry();
  const QFontMetrics metrics(m_underlineFont);
  const int cx = metrics.horizontalAdvance(text());
  const int cy = metrics.height();
  const Qt::Alignment align = alignment();
  if (align & Qt::AlignVCenter) {
    // Half the spare height comes off each side: a label 20 pixels high with text of 14 loses 3
    // above and 3 below. When the text is the larger, d is negative and the label grows around its
    // centre.
    const int d = (r.height() - cy) / 2;
    r.adjust(0, d, 0, -d);
  } else {
    r.setHeight(cy);
  }
  if (align & Qt::AlignHCenter) {
    const int d = (r.width() - cx) / 2;
    r.adjust(d, 0, -d, 0);
  } else if (align & Qt::AlignRight) {
    // QRect::right() is left + width - 1, hence the + 1. With right at 99 and a text 40 wide, left
    // becomes 60 and the right edge stays where it was.
    r.setLeft(r.right() + 1 - cx);
  } else {
    r.setWidth(cx);
  }
  setGeometry(r);
}

void CLinkStatic::OnClicked() {
  OpenAddress(m_address);
}

bool CLinkStatic::OpenAddress(const QString& address) {
  // The address goes to the desktop as a URL, never into a command line, and
  // only a web address is opened.
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  return QDesktopServices::openUrl(url);
}

void CLinkStatic::SetHovering(bool hovering) {
  if ((m_hovering != 0) == hovering) return;
  m_hovering = hovering ? 1 : 0;
  ApplyColor();
  repaint();
}

void CLinkStatic::ApplyColor() {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText,
               CColorButton::ToQColor(m_hovering ? m_hoverColor : m_normalColor));
  setPalette(pal);
}

void CLinkStatic::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  SetHovering(true);
}

void CLinkStatic::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  SetHovering(false);
}

void CLinkStatic::mousePressEvent(QMouseEvent* event) {
  m_pressed = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void CLinkStatic::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = m_pressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
  // Cleared before the click is handled, so that a further click needs a press of its own.
  m_pressed = false;
  QLabel::mouseReleaseEvent(event);
  if (click) OnClicked();
}
