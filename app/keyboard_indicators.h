#pragma once

#include <optional>

// The keyboard's lock states as the window system reports them.
struct KeyboardLocks {
  bool kana = false;
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

// Empty when the window system does not tell (the offscreen platform,
// Wayland): the status bar then leaves its indicators blank rather than guess.
std::optional<KeyboardLocks> ReadKeyboardLocks();
