#pragma once

#include <Qt>

#include "command_ids.h"

// The toolbar in button order; 0 is a separator. Each button's picture is
// named after its command in the picture resource (":/toolbar/<id>.svg").
inline constexpr int kToolBarButtons[] = {
    ID_FILE_NEW,
    ID_FILE_OPEN,
    ID_FILE_SAVE,
    0,
    ID_EDIT_CUT,
    ID_EDIT_COPY,
    ID_EDIT_PASTE,
    0,
    ID_FILE_PRINT,
    ID_FILE_PRINT_PREVIEW,
    ID_HELP_FILE,
    ID_APP_ABOUT,
    0,
    ID_OPTIONS,
    ID_MODE_SELECT,
    ID_MODE_NODE,
    ID_MODE_ARC,
    ID_MODE_COMMENT,
    0,
    ID_ZOOM_IN,
    ID_ZOOM_OUT,
};

// Keyboard accelerators. A character entry matches the typed character
// (so "+" works with or without Shift and on the keypad); a key entry matches
// the key with exactly the given modifiers.
struct Accelerator {
  char character;  // 0 for a key entry
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int id;
  bool onlyInView;  // active only while the view has the keyboard focus
};
inline constexpr Accelerator kAccelerators[] = {
    {'+', Qt::Key_unknown, Qt::NoModifier, ID_ZOOM_IN, false},
    {'-', Qt::Key_unknown, Qt::NoModifier, ID_ZOOM_OUT, false},
    {0, Qt::Key_A, Qt::ControlModifier, ID_EDIT_SELECT_ALL, false},
    {0, Qt::Key_C, Qt::ControlModifier, ID_EDIT_COPY, false},
    {0, Qt::Key_N, Qt::ControlModifier, ID_FILE_NEW, false},
    {0, Qt::Key_O, Qt::ControlModifier, ID_FILE_OPEN, false},
    {0, Qt::Key_P, Qt::ControlModifier, ID_FILE_PRINT, false},
    {0, Qt::Key_S, Qt::ControlModifier, ID_FILE_SAVE, false},
    {0, Qt::Key_V, Qt::ControlModifier, ID_EDIT_PASTE, false},
    {0, Qt::Key_Tab, Qt::NoModifier, ID_NEXT_MODE, true},
    {0, Qt::Key_X, Qt::ControlModifier, ID_EDIT_CUT, false},
    {0, Qt::Key_Y, Qt::ControlModifier, ID_EDIT_REDO, false},
    {0, Qt::Key_Z, Qt::ControlModifier, ID_EDIT_UNDO, false},
};

// The window's size when the program starts.
inline constexpr int kInitialFrameWidth = 620;
inline constexpr int kInitialFrameHeight = 500;
