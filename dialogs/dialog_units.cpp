#include "dialog_units.h"

#include "texts_dialogs.h"
#include "ui_language.h"
#include "ui_text.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>

namespace {

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

bool HoldsOneLineText(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return !label->wordWrap();
  return qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

void FitChildren(QWidget* parent) {
  const QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  constexpr int kGap = 2;
  for (QWidget* w : children) {
    if (qobject_cast<QGroupBox*>(w)) FitChildren(w);
    if (!HoldsOneLineText(w)) continue;
    const QRect g = w->geometry();
    const int need = w->sizeHint().width();
    if (need <= g.width()) continue;
    int room = parent->contentsRect().right() - g.left();
    for (const QWidget* other : children) {
      const QRect o = other->geometry();
      if (other == w || o.left() <= g.left() || o.bottom() < g.top() || o.top() > g.bottom())
        continue;
      room = std::min(room, o.left() - kGap - g.left());
    }
    if (room > g.width()) w->resize(std::min(need, room), g.height());
  }
}

}  // namespace

void FitTextsToRoom(QWidget* dialog) {
  if (CurrentUiLanguage() == UiLanguage::English) FitChildren(dialog);
}

QFont DialogFont() {
  QFont font;
  font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                    QStringLiteral("Noto Sans CJK JP")});
  font.setPointSize(9);
  return font;
}

CDialogUnits::CDialogUnits(const QFont& font) : m_font(font) {
  const QFontMetrics metrics(font);
  static const QString alphabet =
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The average width of the 52 Latin letters, rounded.
  m_baseX = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
  // The layouts were made for Japanese texts, which say in a few wide
  // characters what English says in many narrow ones: English dialogs are
  // half as wide again, so that their texts fit.
  if (CurrentUiLanguage() == UiLanguage::English) m_baseX = MulDiv(m_baseX, 3, 2);
  m_baseY = metrics.height();
  if (m_baseX < 1) m_baseX = 1;
  if (m_baseY < 1) m_baseY = 1;
}

int CDialogUnits::X(int units) const {
  return MulDiv(units, m_baseX, 4);
}

int CDialogUnits::Y(int units) const {
  return MulDiv(units, m_baseY, 8);
}

QRect CDialogUnits::Rect(int x, int y, int w, int h) const {
  return QRect(X(x), Y(y), X(w), Y(h));
}

QSize CDialogUnits::Size(int w, int h) const {
  return QSize(X(w), Y(h));
}

void CDialogUnits::SetUp(QWidget* dialog, int w, int h) const {
  dialog->setFont(m_font);
  dialog->setFixedSize(Size(w, h));
}

void AddOkCancel(QDialog* dialog, const QRect& ok, const QRect& cancel) {
  auto* okButton = new QPushButton(Text(texts::kOk), dialog);
  okButton->setGeometry(ok);
  okButton->setDefault(true);
  auto* cancelButton = new QPushButton(Text(texts::kCancel), dialog);
  cancelButton->setGeometry(cancel);
  // accept() is virtual: a dialog's own check on OK runs through this too.
  QObject::connect(okButton, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
}
