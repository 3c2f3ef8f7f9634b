/*
 * Turns bytes written by Signal into onWake calls on the notifier's thread; several signals may
 * merge into one call, since Drain takes all waiting bytes.
 */
#include "worker_wake.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <QSocketNotifier>

CWorkerWake::Pipe::Pipe() {
  // Non-blocking, so that Signal returns when the pipe is full and Drain's loop ends when it is
  // empty.
  if (pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) m_fds[0] = m_fds[1] = -1;
}

CWorkerWake::Pipe::~Pipe() {
  for (int fd : m_fds)
    if (fd >= 0) close(fd);
}

void CWorkerWake::Pipe::Signal() const {
  if (m_fds[1] < 0) return;
  const char byte = 1;
  // A full pipe already holds news enough.
  while (write(m_fds[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

CWorkerWake::CWorkerWake(std::function<void()> onWake, QObject* parent)
    : QObject(parent), m_onWake(std::move(onWake)) {}

CWorkerWake::~CWorkerWake() {
  // The notifier goes while the descriptor it watches is still open.
  m_notifier.reset();
}

bool CWorkerWake::Open() {
  if (m_notifier) return true;
  auto pipe = std::make_shared<Pipe>();
  if (!pipe->Valid()) return false;
  m_pipe = std::move(pipe);
  m_notifier = std::make_unique<QSocketNotifier>(m_pipe->ReadEnd(), QSocketNotifier::Read);
  connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
    // Drained first: a byte sent while m_onWake runs then stays and activates the notifier again.
    Drain();
    m_onWake();
  });
  return true;
}

void CWorkerWake::Drain() {
  char buffer[64];
  while (read(m_pipe->ReadEnd(), buffer, sizeof buffer) > 0) {
  }
}
