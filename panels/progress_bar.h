#pragma once

#include <QProgressBar>
#include <QTimer>

// A progress bar whose value follows on the next turn of the event loop.
// QProgressBar repaints at once when its value changes, and a repaint at
// once paints everything else the window has left to paint (after an edit of
// a large network, the whole drawing) inside the caller's own work: the
// window would not answer for the sum of both.
class CProgressBar : public QProgressBar {
 public:
  explicit CProgressBar(QWidget* parent = nullptr);
  // The last value asked for is set once, soon; earlier ones are dropped.
  void SetValueSoon(int value);

 private:
  int m_wanted = 0;
  // A timer rather than a posted call: posted calls are handled in one batch
  // with the others, so the repaint would still follow other work without
  // the event loop turning in between.
  QTimer m_soon;
};
