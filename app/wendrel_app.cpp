#include "wendrel_app.h"

#include <cstdio>

#include <QDir>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QSettings>

#include "about_dlg.h"
#include "file_access.h"
#include "network_file.h"
#include "wendrel_view.h"

#include "clipboard_commands.h"
#include "command_ids.h"
#include "file_version.h"
#include "main_frame.h"
#include "recovery_copy.h"
#include "texts_app.h"
#include "ui_text.h"

namespace {

const QString kSettingsGroup = QStringLiteral("Settings");
const QString kPreviewPagesKey = QStringLiteral("PreviewPages");


bool IsRecentFileCommand(int id) {
  return id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST;
}

}  // namespace

CWendrelApp::CWendrelApp(IUserPrompts* prompts, std::unique_ptr<QSettings> settings)
    : m_prompts(prompts ? prompts : &m_dialogPrompts),
      m_settings(std::move(settings)),
      m_recoveryFolder(RecoveryFolder()) {
  if (!m_settings)
    m_settings =
        std::make_unique<QSettings>(Text(app_text::kOrganization), Text(app_text::kAppName));
}

CWendrelApp::~CWendrelApp() {
  // The frame is the document's host: it goes first, after the commands
  // that use its view.
  m_recovery.reset();
  m_clipboard.reset();
  m_frame.reset();
}

bool CWendrelApp::InitInstance(const QStringList& arguments) {
  // A save past the file-size limit then fails with its reason instead of
  // ending the program with every unsaved edit.
  IgnoreFileSizeLimitSignal();
  m_recentFiles.ReadList(*m_settings);
  m_previewPages =
      m_settings->value(kSettingsGroup + QLatin1Char('/') + kPreviewPagesKey, 0).toInt();

  const CCommandLineInfo info = CCommandLineInfo::Parse(arguments);
  for (const QString& ignored : info.m_ignored)
    std::fprintf(stderr, "wendrel: unknown option %s ignored\n", qPrintable(ignored));
  if (!ProcessShellCommand(info)) {
    m_frame.reset();
    return false;
  }
  m_frame->show();
  m_frame->activateWindow();
  // Printing and the like run unattended; a start that opens a window asks.
  if (info.m_shellCommand == CCommandLineInfo::FileNew ||
      info.m_shellCommand == CCommandLineInfo::FileDDE ||
      info.m_shellCommand == CCommandLineInfo::FileOpen)
    OfferRecovery();
  return true;
}

void CWendrelApp::OfferRecovery() {
  // Nobody could answer without a display: the copies wait for a start that
  // can ask.
  if (!m_recovery || m_recoveryFolder.isEmpty() || !m_prompts->CanReachUser()) return;
  CLeftoverCopies leftovers(m_recoveryFolder);
  LeftoverCopy copy;
  CLeftoverCopies::Unreadable unreadable;
  while (leftovers.Next(&copy, &unreadable)) {
    if (copy.metaPath.isEmpty()) {
      m_prompts->ShowError(DialogParent(), Text(app_text::kRecoveryUnreadable)
                                               .arg(QDir::toNativeSeparators(unreadable.path),
                                                    unreadable.reason));
      continue;
    }
    CDocumentContents contents;
    QString error;
    if (!ReadDocumentFile(copy.dataPath, contents, &error)) {
      const QString aside = CLeftoverCopies::MoveAside(copy);
      m_prompts->ShowError(DialogParent(), Text(app_text::kRecoveryUnreadable)
                                               .arg(QDir::toNativeSeparators(aside), error));
      continue;
    }
    const QString name = copy.record.path.isEmpty()
                             ? copy.record.title
                             : QDir::toNativeSeparators(copy.record.path);
    const QString time =
        copy.record.time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    switch (m_prompts->AskYesNoCancel(DialogParent(),
                                      Text(app_text::kRecoveryOffer).arg(name, time))) {
      case IUserPrompts::Answer::Yes:
        RestoreCopy(copy, contents);
        // One window holds one document: any others wait for another start.
        return;
      case IUserPrompts::Answer::No:
        CLeftoverCopies::Discard(copy);
        break;
      case IUserPrompts::Answer::Cancel:
        // Kept for another start, this one and the rest.
        return;
    }
  }
}

void CWendrelApp::RestoreCopy(const LeftoverCopy& copy, CDocumentContents& contents) {
  m_doc.NewFromContents(contents);
  // Save writes where the document came from; an untitled one stays so.
  m_doc.SetPathName(copy.record.path);
  m_recovery->Adopt(copy);
  m_frame->UpdateTitle();
  m_frame->UpdateCommandUI();
}

void CWendrelApp::CreateMainFrame() {
  if (m_frame) return;
  m_frame = std::make_unique<CMainFrame>(m_doc, this);
  m_recovery = std::make_unique<CRecoveryWriter>(m_doc, m_recoveryFolder);
  // In the window, long computations leave the interface thread.
  m_doc.SetBackgroundComputation(true);
  // A drag in the view must not outlive the document it edits.
  m_frame->SetCloseQuery([this] {
    m_frame->GetView()->EndDrag();
    if (!SaveModified()) return false;
    // Saved, or the user chose to lose the changes: no copy is kept.
    m_recovery->Discard();
    // Nothing of a run under way is wanted once the window goes.
    m_doc.CancelComputation();
    return true;
  });
  m_frame->SetDropHandler([this](const QString& path) {
    m_frame->GetView()->EndDrag();
    OpenWithPrompt(path);
  });
  m_frame->GetView()->SetDialogRunner(
      [this](QDialog& dialog) { return m_prompts->RunDialog(dialog); });
  m_clipboard =
      std::make_unique<CClipboardCommands>(m_doc, *m_prompts, [this] { return DialogParent(); });
  m_clipboard->SetView(m_frame->GetView());
  // Paste follows the clipboard, whichever program changed it.
  QObject::connect(m_clipboard.get(), &CClipboardCommands::canPasteChanged, m_frame.get(),
                   &CMainFrame::UpdateCommandUI);
  m_frame->UpdateCommandUI();
  ShowRecentFiles();
}

void CWendrelApp::ReportStartError(const char* line, const QString& message) {
  // Started from a desktop, nobody reads the error stream: the message goes
  // to a box as well whenever a window can reach the user.
  std::fprintf(stderr, "wendrel: %s\n", line);
  if (m_prompts->CanReachUser()) m_prompts->ShowError(nullptr, message);
}

bool CWendrelApp::ProcessShellCommand(const CCommandLineInfo& info) {
  // A PDF file is where "-p" prints; alone it would silently do nothing.
  if (info.m_pdfSwitch &&
      (info.m_shellCommand != CCommandLineInfo::FilePrint || info.m_pdfFile.isEmpty())) {
    ReportStartError("-pdf FILE goes with -p FILE", Text(app_text::kPdfNeedsPrint));
    m_exitCode = 1;
    return false;
  }
  switch (info.m_shellCommand) {
    case CCommandLineInfo::FileNew:
    case CCommandLineInfo::FileDDE:  // no shell conversation on this desktop: start as usual
      CreateMainFrame();
      m_doc.OnNewDocument();
      return true;
    case CCommandLineInfo::FileOpen:
      CreateMainFrame();
      // A large file takes a while: the window shows first, with the
      // progress of the reading.
      if (QFileInfo(info.m_fileName).size() > (qint64{8} << 20)) m_frame->show();
      if (!OpenDocumentFile(info.m_fileName)) {
        m_exitCode = 1;
        return false;
      }
      return true;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
      if (info.m_fileName.isEmpty()) {
        ReportStartError("no file to print", Text(app_text::kNoFileToPrint));
        m_exitCode = 2;
        return false;
      }
      CreateMainFrame();
      if (!OpenDocumentFile(info.m_fileName)) {
        m_exitCode = 1;
        return false;
      }
      m_exitCode = PrintFromCommandLine(info) ? 0 : 1;
      return false;
    case CCommandLineInfo::AppUnregister:
      Unregister();
      return false;
  }
  return false;
}

bool CWendrelApp::PrintFromCommandLine(const CCommandLineInfo& info) {
  // Printing from the command line runs unattended: a missing printer is
  // one line on the error stream, never a dialog that waits for somebody.
  QPrinter& printer = PrinterForDocument();
  if (!info.m_pdfFile.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(info.m_pdfFile);
  } else if (info.m_shellCommand == CCommandLineInfo::FilePrintTo) {
    if (QPrinterInfo::printerInfo(info.m_printerName).isNull()) {
      const QByteArray line = "no printer named \"" + info.m_printerName.toLocal8Bit() + '"';
      ReportStartError(line.constData(), Text(app_text::kNoSuchPrinter).arg(info.m_printerName));
      return false;
    }
    printer.setPrinterName(info.m_printerName);
  } else if (QPrinterInfo::defaultPrinter().isNull()) {
    ReportStartError("no printer is available", Text(app_text::kNoPrinter));
    return false;
  }
  // The page shows the probabilities: they must be there first.
  m_doc.WaitForResults();
  if (!m_frame->GetView()->PrintPage(printer)) {
    ReportStartError("the printer could not start printing", Text(app_text::kPrintFailed));
    return false;
  }
  return true;
}

QPrinter& CWendrelApp::GetPrinter() {
  if (!m_printer) m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *m_printer;
}

bool CWendrelApp::WaitForComputation() {
  if (!m_doc.IsComputing()) return true;
  QProgressDialog progress(Text(app_text::kWaitingForResults), Text(app_text::kCancel), 0,
                           std::max(m_doc.ComputationSteps(), 1), DialogParent());
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(0);
  progress.setAutoClose(false);
  // The window goes on painting while the run ends; the dialog keeps the
  // user's input from it.
  QEventLoop loop;
  QObject::connect(&m_doc, &CWendrelDoc::computationStateChanged, &loop, [&loop](bool computing) {
    if (!computing) loop.quit();
  });
  QObject::connect(&m_doc, &CWendrelDoc::computationProgress, &progress,
          [&progress](int done, int) { progress.setValue(done); });
  QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
  if (m_doc.IsComputing()) loop.exec();
  return !progress.wasCanceled() && !m_doc.IsComputing() && m_doc.ResultsCurrent();
}

QPrinter& CWendrelApp::PrinterForDocument() {
  // The job's title, and the print dialog's proposal for a file to print
  // to, follow the document's title.
  QPrinter& printer = GetPrinter();
  printer.setDocName(m_doc.GetTitle());
  return printer;
}

void CWendrelApp::OnFilePrint() {
  // The page shows the probabilities: printing waits for them.
  if (!WaitForComputation()) return;
  bool failed = false;
  if (!m_frame->GetView()->OnFilePrint(PrinterForDocument(), &failed) && failed)
    m_prompts->ShowError(DialogParent(), Text(app_text::kPrintFailed));
}

void CWendrelApp::OnFilePrintPreview() {
  if (!WaitForComputation()) return;
  m_frame->GetView()->OnFilePrintPreview(PrinterForDocument());
}

void CWendrelApp::OnFilePrintSetup() {
  // The dialog changes the printer only when it is accepted.
  QPageSetupDialog dialog(&GetPrinter(), DialogParent());
  m_prompts->RunDialog(dialog);
}

void CWendrelApp::OnAbout() {
  CAboutDlg dialog(DialogParent());
  // The C locale's decimal point, whatever the desktop's language.
  dialog.m_versionText = QString::asprintf("Wendrel Version %.2f", WENDREL_VERSION * 0.01);
  m_prompts->RunDialog(dialog);
}

void CWendrelApp::Unregister() {
  // Nothing was registered with the desktop at run time (the installed
  // desktop entry and file type belong to the package); what the program
  // itself wrote is its settings, and those go.
  m_settings->clear();
  m_settings->sync();
  m_recentFiles = CRecentFileList();
  m_prompts->ShowInformation(nullptr, Text(app_text::kUnregisterDone));
}

QWidget* CWendrelApp::DialogParent() const {
  return m_frame && m_frame->isVisible() ? m_frame.get() : nullptr;
}

void CWendrelApp::ShowRecentFiles() {
  if (!m_frame) return;
  QStringList names;
  for (int i = 0; i < m_recentFiles.GetSize(); ++i) names.append(m_recentFiles.GetDisplayName(i));
  m_frame->SetRecentFileNames(names);
}

void CWendrelApp::AddToRecentFileList(const QString& path) {
  m_recentFiles.Add(path);
  m_recentFiles.WriteList(*m_settings);
  m_settings->sync();
  ShowRecentFiles();
}

QString CWendrelApp::OpenErrorMessage(const QString& path) {
  CWendrelDoc probe;
  QString error;
  if (probe.OnOpenDocument(path, &error)) return {};
  return error;
}

bool CWendrelApp::OpenDocumentFile(const QString& path) {
  QString error;
  // In the window, the file is read on a worker thread with a progress bar;
  // the window repaints meanwhile but takes no input.
  std::function<void(double)> tick;
  if (m_frame)
    tick = [this](double part) { m_frame->ShowReadProgress(part); };
  const bool opened = m_doc.OnOpenDocument(path, &error, tick);
  if (m_frame) m_frame->ShowReadProgress(-1);
  if (!opened) {
    // The document has either kept its contents (the file could not be
    // read) or started afresh (it was no network): the title follows.
    m_prompts->ShowError(DialogParent(), error);
    if (m_frame) {
      m_frame->UpdateTitle();
      m_frame->UpdateCommandUI();
    }
    return false;
  }
  m_doc.SetPathName(QFileInfo(path).absoluteFilePath());
  m_doc.SetModifiedFlag(false);
  AddToRecentFileList(path);
  return true;
}

bool CWendrelApp::SaveModified() {
  if (!m_doc.IsModified()) return true;
  const QString name = m_doc.GetPathName().isEmpty()
                           ? m_doc.GetTitle()
                           : QDir::toNativeSeparators(m_doc.GetPathName());
  switch (m_prompts->AskYesNoCancel(DialogParent(), Text(app_text::kSavePrompt).arg(name))) {
    case IUserPrompts::Answer::Yes:
      return OnFileSave();
    case IUserPrompts::Answer::No:
      return true;
    case IUserPrompts::Answer::Cancel:
      return false;
  }
  return false;
}

bool CWendrelApp::DoSave(QString path) {
  if (path.isEmpty()) {
    const QString suggestion =
        m_doc.GetPathName().isEmpty()
            ? QDir::current().filePath(m_doc.GetTitle() + QStringLiteral(".net"))
            : m_doc.GetPathName();
    path = m_prompts->GetSaveFileName(DialogParent(), suggestion);
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".net");
  }
  QString error;
  if (!m_doc.OnSaveDocument(path, &error)) {
    m_prompts->ShowError(DialogParent(), error);
    return false;
  }
  m_doc.SetPathName(QFileInfo(path).absoluteFilePath());
  m_doc.SetModifiedFlag(false);
  if (m_frame) m_frame->UpdateTitle();
  AddToRecentFileList(path);
  return true;
}

void CWendrelApp::OnFileNew() {
  if (!SaveModified()) return;
  m_doc.OnNewDocument();
}

void CWendrelApp::OnFileOpen() {
  const QString directory = m_doc.GetPathName().isEmpty()
                                ? QDir::currentPath()
                                : QFileInfo(m_doc.GetPathName()).absolutePath();
  const QString path = m_prompts->GetOpenFileName(DialogParent(), directory);
  if (path.isEmpty()) return;
  OpenWithPrompt(path);
}

void CWendrelApp::OpenWithPrompt(const QString& path) {
  // A file that is not there cannot replace the document: say so before
  // asking to save anything.
  if (!QFileInfo(path).isFile()) {
    m_prompts->ShowError(DialogParent(), OpenErrorMessage(path));
    return;
  }
  if (!SaveModified()) return;
  OpenDocumentFile(path);
}

bool CWendrelApp::OnFileSave() {
  const QString& path = m_doc.GetPathName();
  const QFileInfo info(path);
  // A file that can no longer be written is saved under a new name.
  if (!path.isEmpty() && info.exists() && !info.isWritable()) return DoSave(QString());
  return DoSave(path);
}

bool CWendrelApp::OnFileSaveAs() {
  return DoSave(QString());
}

void CWendrelApp::OnOpenRecentFile(int index) {
  if (index < 0 || index >= m_recentFiles.GetSize()) return;
  const QString path = m_recentFiles[index];
  if (!QFileInfo(path).isFile()) {
    m_prompts->ShowError(DialogParent(), OpenErrorMessage(path));
    m_recentFiles.Remove(index);
    m_recentFiles.WriteList(*m_settings);
    ShowRecentFiles();
    return;
  }
  if (!SaveModified()) return;
  if (!OpenDocumentFile(path)) {
    const int stale = [&] {
      for (int i = 0; i < m_recentFiles.GetSize(); ++i)
        if (m_recentFiles[i] == path) return i;
      return -1;
    }();
    m_recentFiles.Remove(stale);
    m_recentFiles.WriteList(*m_settings);
    ShowRecentFiles();
  }
}

void CWendrelApp::OnAppExit() {
  if (m_frame) m_frame->close();
}

bool CWendrelApp::OnCommand(int id) {
  if (m_clipboard && m_clipboard->OnCommand(id)) return true;
  switch (id) {
    case ID_FILE_NEW:
      OnFileNew();
      return true;
    case ID_FILE_OPEN:
      OnFileOpen();
      return true;
    case ID_FILE_SAVE:
      OnFileSave();
      return true;
    case ID_FILE_SAVE_AS:
      OnFileSaveAs();
      return true;
    case ID_APP_EXIT:
      OnAppExit();
      return true;
    case ID_APP_ABOUT:
      OnAbout();
      return true;
    case ID_FILE_PRINT:
      OnFilePrint();
      return true;
    case ID_FILE_PRINT_PREVIEW:
      OnFilePrintPreview();
      return true;
    case ID_FILE_PRINT_SETUP:
      OnFilePrintSetup();
      return true;
    case ID_FILE_IMPORT:
      OnFileImport();
      return true;
    case ID_FILE_EXPORT:
      OnFileExport();
      return true;
    default:
      if (IsRecentFileCommand(id)) {
        OnOpenRecentFile(id - ID_FILE_MRU_FIRST);
        return true;
      }
      return false;
  }
}

bool CWendrelApp::OnUpdateCommand(int id, CCmdUI& ui) {
  if (m_clipboard && m_clipboard->OnUpdateCommand(id, ui)) return true;
  switch (id) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
    case ID_APP_EXIT:
    case ID_APP_ABOUT:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
    case ID_FILE_PRINT_SETUP:
    case ID_FILE_IMPORT:
    case ID_FILE_EXPORT:
      ui.enabled = true;
      return true;
    default:
      if (IsRecentFileCommand(id)) {
        ui.enabled = id - ID_FILE_MRU_FIRST < m_recentFiles.GetSize();
        return true;
      }
      return false;
  }
}
