#include "worker_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <QSocketNotifier>

CWorkerWake::CWorkerWake(std::function<void()> onWake, QObject* parent)
    : QObject(parent), m_onWake(std::move(onWake)) {}

CWorkerWake::~CWorkerWake() {
  m_notifier.reset();
  for (int fd : m_pipe)
    if (fd >= 0) close(fd);
}

bool CWorkerWake::Open() {
  if (m_notifier) return true;
  if (m_pipe[0] < 0 && pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
    Drain();
    m_onWake();
  });
  return true;
}

void CWorkerWake::Signal() const {
  if (m_pipe[1] < 0) return;
  const char byte = 1;
  // A full pipe already holds news enough.
  while (write(m_pipe[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

void CWorkerWake::Drain() {
  char buffer[64];
  while (read(m_pipe[0], buffer, sizeof buffer) > 0) {
  }
}
