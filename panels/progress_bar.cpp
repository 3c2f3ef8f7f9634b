#include "progress_bar.h"

CProgressBar::CProgressBar(QWidget* parent) : QProgressBar(parent) {
  m_soon.setSingleShot(true);
  m_soon.setInterval(0);
  connect(&m_soon, &QTimer::timeout, this, [this] { setValue(m_wanted); });
}

void CProgressBar::SetValueSoon(int value) {
  m_wanted = value;
  if (!m_soon.isActive()) m_soon.start();
}
