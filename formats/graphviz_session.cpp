#include "graphviz_session.h"

#include <cgraph.h>

namespace {

std::mutex g_graphvizMutex;
std::string g_messages;  // guarded by g_graphvizMutex

int Gather(char* message) {
  g_messages += message;
  return 0;
}

locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return c;
}

}  // namespace

GraphvizSession::GraphvizSession()
    : m_lock(g_graphvizMutex), m_previousLocale(uselocale(CLocale())) {
  g_messages.clear();
  agseterrf(Gather);
  agreseterrors();
}

GraphvizSession::~GraphvizSession() {
  agseterrf(nullptr);
  g_messages.clear();
  uselocale(m_previousLocale);
}

const std::string& GraphvizSession::Messages() const {
  return g_messages;
}
