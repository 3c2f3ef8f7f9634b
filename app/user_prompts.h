#pragma once

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// Every question and message the application layer puts to the user. The
// program uses message boxes and file dialogs; tests script the answers.
class IUserPrompts {
 public:
  enum class Answer { Yes, No, Cancel };

  virtual ~IUserPrompts() = default;
  virtual Answer AskYesNoCancel(QWidget* parent, const QString& text) = 0;
  virtual void ShowError(QWidget* parent, const QString& text) = 0;
  virtual void ShowInformation(QWidget* parent, const QString& text) = 0;
  // Something done that the user should know about (a chain whose rows are
  // no probabilities was written all the same).
  virtual void ShowWarning(QWidget* parent, const QString& text) = 0;
  // The file to open, or empty when the user cancelled.
  virtual QString GetOpenFileName(QWidget* parent, const QString& directory) = 0;
  // The file to save to, or empty when the user cancelled.
  virtual QString GetSaveFileName(QWidget* parent, const QString& suggestion) = 0;
  // A file to read (`save` false) or to write, from a dialog captioned
  // `caption` that starts at `start` and offers `filters` ("Name (*.a *.b)").
  // `*filter` holds the filter to show first and receives the one chosen.
  // Empty when the user cancelled.
  virtual QString GetFileName(QWidget* parent, bool save, const QString& caption,
                              const QString& start, const QStringList& filters,
                              QString* filter) = 0;
  // Runs a modal dialog (About, print, page set-up) and returns its result.
  virtual int RunDialog(QDialog& dialog) = 0;
  // False when no window can reach a user (no display: the offscreen
  // platform); messages then go to the error stream instead.
  virtual bool CanReachUser() const = 0;
};

// Message boxes captioned with the application's name, and file dialogs.
class CDialogPrompts : public IUserPrompts {
 public:
  Answer AskYesNoCancel(QWidget* parent, const QString& text) override;
  void ShowError(QWidget* parent, const QString& text) override;
  void ShowInformation(QWidget* parent, const QString& text) override;
  void ShowWarning(QWidget* parent, const QString& text) override;
  QString GetOpenFileName(QWidget* parent, const QString& directory) override;
  QString GetSaveFileName(QWidget* parent, const QString& suggestion) override;
  QString GetFileName(QWidget* parent, bool save, const QString& caption, const QString& start,
                      const QStringList& filters, QString* filter) override;
  int RunDialog(QDialog& dialog) override;
  bool CanReachUser() const override;
};
