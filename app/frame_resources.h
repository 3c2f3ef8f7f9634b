#pragma once

#include <Qt>

#include "command_ids.h"

// The toolbar in button order; a null picture is a separator. The pictures
// are in the picture resource under ":/toolbar/".
struct ToolBarButton {
  int id;
  const char* picture;
};
inline constexpr ToolBarButton kToolBarButtons[] = {
    {ID_FILE_NEW, "file_new.svg"},
    {ID_FILE_OPEN, "file_open.svg"},
    {ID_FILE_SAVE, "file_save.svg"},
    {0, nullptr},
    {ID_EDIT_CUT, "edit_cut.svg"},
    {ID_EDIT_COPY, "edit_copy.svg"},
    {ID_EDIT_PASTE, "edit_paste.svg"},
    {0, nullptr},
    {ID_FILE_PRINT, "file_print.svg"},
    {ID_FILE_PRINT_PREVIEW, "file_print_preview.svg"},
    {ID_HELP_FILE, "help_file.svg"},
    {ID_APP_ABOUT, "app_about.svg"},
    {0, nullptr},
    {ID_OPTIONS, "options.svg"},
    {ID_MODE_SELECT, "mode_select.svg"},
    {ID_MODE_NODE, "mode_node.svg"},
    {ID_MODE_ARC, "mode_arc.svg"},
    {ID_MODE_COMMENT, "mode_comment.svg"},
    {0, nullptr},
    {ID_ZOOM_IN, "zoom_in.svg"},
    {ID_ZOOM_OUT, "zoom_out.svg"},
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
