#pragma once

#include "geometry.h"

// What the document needs from the window system, implemented by the
// application's main window: the window rectangle that files keep. Without a
// host (tests, the command-line tool) the rectangle is the one last read.
class IDocumentHost {
 public:
  virtual ~IDocumentHost() = default;
  // The main window's rectangle on screen (left, top, right, bottom).
  virtual CRect GetMainWindowRect() const = 0;
  // Resize the main window, keeping its position.
  virtual void ResizeMainWindow(int width, int height) = 0;
};
