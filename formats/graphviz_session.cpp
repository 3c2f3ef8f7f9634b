#include "graphviz_session.h"

#include <cgraph.h>

namespace {

std::mutex g_graphvizMutex;
std::string g_messages;  // guarded by g_graphvizMutex

int Gather(char* message) {
  g_messages += message;
  return 0;
}

}  // namespace

GraphvizSession::GraphvizSession() : m_lock(g_graphvizMutex) {
  g_messages.clear();
  agseterrf(Gather);
  agreseterrors();
}

GraphvizSession::~GraphvizSession() {
  agseterrf(nullptr);
  g_messages.clear();
}

const std::string& GraphvizSession::Messages() const {
  return g_messages;
}
