/*
 * Builds the About box: a picture, the version, a line of text and a link to the home page, placed
 * at fixed positions in dialog units. The constructor puts a standard text in the version label,
 * and showEvent replaces it with m_versionText, so that member must be set before the dialog is
 * shown. The picture is the application's window icon, or a small drawing made here when there is
 * none.
 */
#include "about_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>

#include "dialog_units.h"
#include "ui_text.h"
#include "texts_dialogs.h"

#ifndef WENDREL_HOMEPAGE
#error "WENDREL_HOMEPAGE must name the project's home page"
#endif

namespace {


// Three states in a ring of transitions, drawn on a 32-unit grid.
QPixmap DrawChainPicture(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  const QColor ink(0, 0, 160);
  const QPointF states[] = {{16, 7}, {26.5, 25}, {5.5, 25}};
  constexpr double kRadius = 4.5;
  // Each arrow runs from rim to rim. For the bottom one, from (26.5, 25) to (5.5, 25), the unit
  // vector is (-1, 0), so it starts at x = 22 and its tip is at x = 10. The line ends at 12,
  // inside the head, whose base lies at x = 14 from y = 23 to 27.
  for (int i = 0; i < 3; ++i) {
    const QPointF from = states[i];
    const QPointF to = states[(i + 1) % 3];
    const QLineF centres(from, to);
    const QPointF unit = (to - from) / centres.length();
    const QPointF start = from + unit * kRadius;
    const QPointF tip = to - unit * kRadius;
    const QPointF normal(-unit.y(), unit.x());
    p.setPen(QPen(ink, 1.4));
    p.drawLine(start, tip - unit * 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const QPointF head[] = {tip, tip - unit * 4.0 + normal * 2.0, tip - unit * 4.0 - normal * 2.0};
    p.drawPolygon(head, 3);
  }
  p.setPen(QPen(ink, 1.4));
  p.setBrush(QColor(255, 255, 210));
  for (const QPointF& c : states) p.drawEllipse(c, kRadius, kRadius);
  return pixmap;
}

}  // namespace

QString CAboutDlg::HomePage() {
  return QStringLiteral(WENDREL_HOMEPAGE);
}

QPixmap CAboutDlg::IconPixmap(int size) {
  const QIcon icon = QApplication::windowIcon();
  // An icon can be non-null and still offer no sizes, so both are asked before it is used.
  if (!icon.isNull() && !icon.availableSizes().isEmpty()) return icon.pixmap(size, size);
  return DrawChainPicture(size);
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  const CDialogUnits du(DialogFont());
  du.SetUp(this, 199, 57);
  setWindowTitle(Text(texts::kAboutCaption));

  auto* ok = new QPushButton(Text(texts::kOk), this);
  ok->setGeometry(du.Rect(160, 7, 32, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  const QRect iconArea = du.Rect(9, 11, 20, 20);
  constexpr int kIconSize = 32;
  auto* icon = new QLabel(this);
  icon->setPixmap(IconPixmap(kIconSize));
  // Only the corner comes from dialog units. The size is in pixels, to match the pixmap, which
  // would otherwise be cut off or leave a gap as the font changes.
  icon->setGeometry(iconArea.x(), iconArea.y(), kIconSize, kIconSize);

  m_versionLabel = new QLabel(Text(texts::kAboutVersion), this);
  m_versionLabel->setTextFormat(Qt::PlainText);
  m_versionLabel->setGeometry(du.Rect(36, 10, 119, 8));
  auto* line = new QLabel(Text(texts::kAboutLine), this);
  line->setGeometry(du.Rect(36, 25, 119, 8));

  // The link is a member, not made with new. It is destroyed before the QDialog base and then
  // leaves its parent's list of children, so the parent does not delete it again.
  m_link.setParent(this);
  m_link.setText(HomePage());
  m_link.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_link.setGeometry(du.Rect(10, 41, 180, 8));
  m_link.Attach();
}

void CAboutDlg::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, as when a minimized window is restored;
  // only a show by the program takes over the text.
  if (!event->spontaneous()) m_versionLabel->setText(m_versionText);
  QDialog::showEvent(event);
}
