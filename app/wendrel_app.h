#pragma once

#include <memory>

#include <QSettings>
#include <QString>
#include <QStringList>

#include "command_line.h"
#include "command_target.h"
#include "recent_file_list.h"
#include "user_prompts.h"
#include "wendrel_doc.h"

class CClipboardCommands;
class CMainFrame;
class CRecoveryWriter;
struct CDocumentContents;
struct LeftoverCopy;
class QPrinter;
struct ChainFormat;
struct ImportResult;

// The application: one document, one main window with its one view, for the
// whole run. It carries out the command line and the file commands (New,
// Open, Save, Save As, the recent files, Exit), asks to save a modified
// document before it is replaced or the program ends, and keeps the recent
// files in the user's settings.
class CWendrelApp : public CCmdTarget {
 public:
  // Null prompts: message boxes and file dialogs. Null settings: the user's
  // settings "Halvex"/"Wendrel".
  explicit CWendrelApp(IUserPrompts* prompts = nullptr,
                       std::unique_ptr<QSettings> settings = nullptr);
  ~CWendrelApp() override;

  // Reads the settings and carries out the command line (arguments without
  // the program's name). False: the program ends now with GetExitCode().
  bool InitInstance(const QStringList& arguments);
  int GetExitCode() const { return m_exitCode; }

  CWendrelDoc& GetDocument() { return m_doc; }
  CMainFrame* GetMainFrame() const { return m_frame.get(); }
  CClipboardCommands* GetClipboardCommands() const { return m_clipboard.get(); }
  // The window's recovery copy; null before the window is made.
  CRecoveryWriter* GetRecoveryWriter() const { return m_recovery.get(); }
  // Where recovery copies are kept (RecoveryFolder() unless set before
  // InitInstance; empty: none are kept).
  void SetRecoveryFolder(const QString& folder) { m_recoveryFolder = folder; }
  const QString& GetRecoveryFolder() const { return m_recoveryFolder; }
  const CRecentFileList& GetRecentFileList() const { return m_recentFiles; }
  void AddToRecentFileList(const QString& path);
  int GetPreviewPages() const { return m_previewPages; }

  void OnFileNew();
  void OnFileOpen();
  bool OnFileSave();
  bool OnFileSaveAs();
  void OnOpenRecentFile(int index);
  void OnAppExit();
  void OnAbout();
  void OnFilePrint();
  void OnFilePrintPreview();
  void OnFilePrintSetup();
  // A chain in another format, read into a new untitled document after the
  // save prompt; the live network written in another format.
  void OnFileImport();
  void OnFileExport();
  // The printer kept for the run: the default one until Print Setup or the
  // print dialog chooses another.
  QPrinter& GetPrinter();
  // Opens a file (a dropped one, say) after asking to save changes.
  void OpenWithPrompt(const QString& path);

  // Asks whether to save a modified document: true to go on (saved or
  // discarded), false when the user cancelled or the save failed.
  bool SaveModified();
  // Reads the file into the document; shows the document's error when it
  // cannot.
  bool OpenDocumentFile(const QString& path);

  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, CCmdUI& ui) override;

 private:
  void CreateMainFrame();
  bool ProcessShellCommand(const CCommandLineInfo& info);
  bool DoSave(QString path);
  void Unregister();
  // Prints the open document without a dialog, as the command line asks.
  bool PrintFromCommandLine(const CCommandLineInfo& info);
  // The printer, its job named after the document.
  QPrinter& PrinterForDocument();
  // A failure of the command line: one line on the error stream, and the
  // message in a box when a window can reach the user.
  void ReportStartError(const char* line, const QString& message);
  void ShowRecentFiles();
  // Offers, one by one, the copies of unsaved documents that programs no
  // longer running left behind; at most one is restored into the window.
  void OfferRecovery();
  // The copy's document in the window, modified, with its own path and
  // title.
  void RestoreCopy(const LeftoverCopy& copy, CDocumentContents& contents);
  // Waits, showing progress, for a computation under way; false when the
  // user stopped waiting.
  bool WaitForComputation();
  QWidget* DialogParent() const;
  // The document's message for a file that cannot be opened, found without
  // touching the open document.
  static QString OpenErrorMessage(const QString& path);

  // The chain of `path` read on a worker thread, the window showing that it
  // is busy meanwhile.
  ImportResult ReadChainFile(const QString& path, const ChainFormat* format);

  CDialogPrompts m_dialogPrompts;
  IUserPrompts* m_prompts;
  std::unique_ptr<QSettings> m_settings;
  CRecentFileList m_recentFiles;
  int m_previewPages = 0;
  int m_exitCode = 0;
  CWendrelDoc m_doc;
  std::unique_ptr<QPrinter> m_printer;
  std::unique_ptr<CMainFrame> m_frame;
  // Copy, Cut and Paste, with the window; it goes before the window does.
  std::unique_ptr<CClipboardCommands> m_clipboard;
  QString m_recoveryFolder;
  // The window's recovery copy; it goes before the document does.
  std::unique_ptr<CRecoveryWriter> m_recovery;
  // The filters last chosen for import and export, offered first next time.
  QString m_importFilter;
  QString m_exportFilter;
};
