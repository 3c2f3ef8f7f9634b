#pragma once

#include <locale.h>

#include <mutex>
#include <string>

// Graphviz keeps global state (its error handler, its parser): one caller at
// a time, on any thread. A session holds the lock and gathers the messages
// Graphviz reports meanwhile instead of letting it print them. Graphviz
// reads and prints numbers with the C library's functions, which follow the
// locale: meanwhile the calling thread's numbers are those of the C locale,
// whatever the desktop's (a decimal comma would make "0.5" read as 0).
class GraphvizSession {
 public:
  GraphvizSession();
  ~GraphvizSession();
  GraphvizSession(const GraphvizSession&) = delete;
  GraphvizSession& operator=(const GraphvizSession&) = delete;

  // Every message since the session began, as Graphviz wrote it.
  const std::string& Messages() const;

 private:
  std::unique_lock<std::mutex> m_lock;
  locale_t m_previousLocale;
};
