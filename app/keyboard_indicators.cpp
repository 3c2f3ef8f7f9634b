#include "keyboard_indicators.h"

#include <QGuiApplication>

#if defined(WENDREL_HAVE_X11)
#include <QtGui/qguiapplication_platform.h>
// Xlib's macros (Bool, Status, None, ...) clash with Qt's names: keep them
// below every Qt header.
#include <X11/XKBlib.h>

namespace {

// Indicator numbers of the four lights by name, looked up once; -1 when the
// keyboard map has no such light.
struct IndicatorIndexes {
  int kana = -1, caps = -1, num = -1, scroll = -1;
};

int IndicatorIndex(Display* display, const char* name) {
  const Atom atom = XInternAtom(display, name, True);
  if (atom == 0) return -1;
  int index = -1;
  if (!XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr)) return -1;
  return index;
}

bool LightOn(unsigned state, int index) {
  return index >= 0 && index < 32 && (state & (1u << index)) != 0;
}

}  // namespace

std::optional<KeyboardLocks> ReadKeyboardLocks() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return std::nullopt;
  static Display* indexedDisplay = nullptr;
  static IndicatorIndexes indexes;
  if (indexedDisplay != display) {
    indexes = {IndicatorIndex(display, "Kana"), IndicatorIndex(display, "Caps Lock"),
               IndicatorIndex(display, "Num Lock"), IndicatorIndex(display, "Scroll Lock")};
    indexedDisplay = display;
  }
  unsigned state = 0;
  if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success) return std::nullopt;
  return KeyboardLocks{LightOn(state, indexes.kana), LightOn(state, indexes.caps),
                       LightOn(state, indexes.num), LightOn(state, indexes.scroll)};
}

#else

std::optional<KeyboardLocks> ReadKeyboardLocks() {
  return std::nullopt;
}

#endif
