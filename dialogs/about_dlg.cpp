#include "about_dlg.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShowEvent>

#include "dialog_units.h"
#include "texts_dialogs.h"

#ifndef WENDREL_HOMEPAGE
#error "WENDREL_HOMEPAGE must name the project's home page"
#endif

namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Two states joined by transitions, one looping on itself.
QPixmap DrawChainPicture(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 32.0, size / 32.0);
  p.setPen(QPen(QColor(0, 0, 160), 1.6));
  p.setBrush(QColor(255, 255, 210));
  p.drawEllipse(QRectF(2, 14, 11, 11));
  p.drawEllipse(QRectF(19, 14, 11, 11));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(6.5, 8, 19, 14), 30 * 16, 120 * 16);
  p.drawArc(QRectF(6.5, 17, 19, 14), 210 * 16, 120 * 16);
  p.drawEllipse(QRectF(21, 3, 7, 11));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 160));
  QPainterPath head;
  head.moveTo(23.5, 11.5);
  head.lineTo(19, 8.5);
  head.lineTo(19.5, 13);
  head.closeSubpath();
  p.drawPath(head);
  return pixmap;
}

}  // namespace

QString CAboutDlg::HomePage() {
  return QStringLiteral(WENDREL_HOMEPAGE);
}

QPixmap CAboutDlg::IconPixmap(int size) {
  const QIcon icon = QApplication::windowIcon();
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
  icon->setGeometry(iconArea.x(), iconArea.y(), kIconSize, kIconSize);

  m_versionLabel = new QLabel(Text(texts::kAboutVersion), this);
  m_versionLabel->setTextFormat(Qt::PlainText);
  m_versionLabel->setGeometry(du.Rect(36, 10, 119, 8));
  auto* line = new QLabel(Text(texts::kAboutLine), this);
  line->setGeometry(du.Rect(36, 25, 119, 8));

  m_link.setParent(this);
  m_link.setText(HomePage());
  m_link.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_link.setGeometry(du.Rect(10, 41, 180, 8));
  m_link.Attach();
}

void CAboutDlg::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) m_versionLabel->setText(m_versionText);
  QDialog::showEvent(event);
}
