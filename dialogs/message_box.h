#pragma once

#include <QString>
#include <functional>

class QWidget;

// Shows a dialog's error message: warning icon, the application title as
// caption, an OK button; returns when the user has closed it.
void ShowDialogWarning(QWidget* parent, const QString& text);

// Replaces the message box for the whole process (an empty function restores
// the real one). Tests use it to read messages without a modal loop.
using DialogWarningHook = std::function<void(QWidget* parent, const QString& text)>;
void SetDialogWarningHook(DialogWarningHook hook);
