#pragma once

#include "geometry.h"

// What the document needs from the window system, implemented by the
// application's main window. Without a host (tests, the command-line tool)
// nothing is repainted and the window rectangle is the one last read.
class IDocumentHost {
 public:
  virtual ~IDocumentHost() = default;
  // Repaint every view of the document.
  virtual void UpdateAllViews() = 0;
  // A new or cleared document: the view's initial update, title refresh.
  virtual void InitialUpdateFrame() = 0;
  // The main window's rectangle on screen (left, top, right, bottom).
  virtual CRect GetMainWindowRect() const = 0;
  // Resize the main window, keeping its position.
  virtual void ResizeMainWindow(int width, int height) = 0;
};
