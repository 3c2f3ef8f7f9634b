/*
 * Sends a dialog's warning to the hook when one is set, and otherwise to a modal message box.
 */
#include "message_box.h"

#include <QMessageBox>

#include "texts_dialogs.h"
#include "ui_text.h"

namespace {

DialogWarningHook& Hook() {
  // Built on first use, so it is ready even for a call made during static initialisation.
  static DialogWarningHook hook;
  return hook;
}

}  // namespace

void ShowDialogWarning(QWidget* parent, const QString& text) {
  if (Hook()) {
    Hook()(parent, text);
    return;
  }
  QMessageBox box(QMessageBox::Warning, Text(texts::kAppTitle), text, QMessageBox::Ok,
                  parent);
  box.exec();
}

void SetDialogWarningHook(DialogWarningHook hook) {
  Hook() = std::move(hook);
}
