#pragma once

#include <functional>
#include <map>

#include <QMainWindow>
#include <QStringList>

#include "command_router.h"
#include "command_target.h"
#include "document_commands.h"
#include "document_host.h"

class CAnalysisPanel;
class CPlotPanel;
class CStudyPanel;
class CWendrelDoc;
class CWendrelView;
class QAction;
class QLabel;
class QMenu;
class CProgressBar;
class QToolBar;

// The one top-level window: the view, the menus, the dockable toolbar, the
// status bar and the keyboard accelerators. It routes every command to the
// view, the document, itself and the application, in that order, and keeps
// the menu items and buttons enabled and checked as their handlers say.
class CMainFrame : public QMainWindow, public IDocumentHost, public CCmdTarget {
  Q_OBJECT

 public:
  // `app` is the last command target (may be null). The frame registers
  // itself as the document's host.
  explicit CMainFrame(CWendrelDoc& doc, CCmdTarget* app = nullptr, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CWendrelView* GetView() const { return m_view; }
  CWendrelDoc& GetDocument() const { return m_doc; }
  QToolBar* GetToolBar() const { return m_toolBar; }
  CAnalysisPanel* GetAnalysisPanel() const { return m_analysisPanel; }
  CPlotPanel* GetPlotPanel() const { return m_plotPanel; }
  CStudyPanel* GetStudyPanel() const { return m_studyPanel; }
  // The action of a command; null for a command on no menu and no button.
  QAction* GetAction(int id) const;
  QMenu* GetMenu(int index) const;

  // Runs a command as the menu would; false when it is disabled or unhandled.
  bool ExecuteCommand(int id);
  // Refreshes every action's enabled and checked state.
  void UpdateCommandUI();
  // Shows the recent files in the File menu ("&1 name", ...); an empty list
  // shows the disabled placeholder.
  void SetRecentFileNames(const QStringList& names);
  // Title: the document's title, " - ", "Wendrel".
  void UpdateTitle();
  // The status bar's progress pane while a file is read: the part read, 0
  // to 1, or NaN when the part is not known (a busy bar); a negative part
  // gives the pane back to the computation.
  void ShowReadProgress(double part);

  // Asked before the window closes; false keeps it open.
  void SetCloseQuery(std::function<bool()> query) { m_closeQuery = std::move(query); }
  // Told of every command the menus, buttons and keys ask for, and whether
  // it ran (for tests and diagnostics).
  void SetCommandObserver(std::function<void(int id, bool ran)> observer) {
    m_commandObserver = std::move(observer);
  }
  // Called with a file dropped on the window.
  void SetDropHandler(std::function<void(const QString&)> handler) {
    m_dropHandler = std::move(handler);
  }

  // IDocumentHost
  CRect GetMainWindowRect() const override;
  void ResizeMainWindow(int width, int height) override;

  // CCmdTarget: showing and hiding the two bars and the panels.
  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, CCmdUI& ui) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QAction* MakeAction(int id, const QString& text);
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void CreatePanels();
  void UpdateMenuCommandUI(QMenu* menu);
  bool TranslateAccelerator(QObject* receiver, const QKeyEvent& key);
  void UpdateIndicators();
  void ShowMessageText(const QString& text);
  // The computation's pane: "計算中" and a progress bar while a run goes on.
  void ShowComputation(bool computing);
  // Stops every computation under way; false when none was.
  bool StopRuns();

  CWendrelDoc& m_doc;
  CDocumentCommands m_docCommands{m_doc};
  CWendrelView* m_view = nullptr;
  QToolBar* m_toolBar = nullptr;
  CAnalysisPanel* m_analysisPanel = nullptr;
  CPlotPanel* m_plotPanel = nullptr;
  CStudyPanel* m_studyPanel = nullptr;
  CCommandRouter m_router;
  std::map<int, QAction*> m_actions;
  QList<QAction*> m_recentActions;
  QList<QMenu*> m_menus;
  QLabel* m_indicators[4] = {};
  QLabel* m_computingLabel = nullptr;
  // The note that the labels show results of before the last change.
  QLabel* m_staleLabel = nullptr;
  CProgressBar* m_progress = nullptr;
  bool m_showingInfo = false;  // ShowMessageText is putting its text in
  std::function<bool()> m_closeQuery;
  std::function<void(const QString&)> m_dropHandler;
  std::function<void(int, bool)> m_commandObserver;
};
