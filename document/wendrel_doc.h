#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include "background_job.h"
#include "document_host.h"
#include "edit_journal.h"
#include "file_version.h"
#include "net_draw.h"
#include "network.h"
#include "network_fragment.h"
#include "option_settings.h"
#include "propagate.h"

class CArchive;
class CPropagationRunner;
struct CDocumentContents;

// The open document: the live network with its edit history, the settings,
// the selection, the zoom and the background picture. It owns no widget.
//
// Every change goes through its methods, which keep the history, start the
// computation and announce what changed; any number of listeners (views,
// the main window, panels) follow the signals. Nothing here waits for
// painting.
class CWendrelDoc : public QObject {
  Q_OBJECT

 public:
  static constexpr int HISTORY_LIMIT = 20;

  explicit CWendrelDoc(QObject* parent = nullptr);
  ~CWendrelDoc() override;

  void SetHost(IDocumentHost* host) { m_host = host; }
  IDocumentHost* Host() const { return m_host; }

  // ---- What the document holds.
  const CNetwork& GetNetwork() const { return m_net; }
  // Mutable for readers that walk the lists with non-const handles; changes
  // made through it bypass the history, the computation and the signals.
  CNetwork& GetNetwork() { return m_net; }
  const COptionDlg& Settings() const { return m_settings; }
  // The options dialog edits the settings in place; ApplySettings follows.
  COptionDlg& Settings() { return m_settings; }
  double GetZoom() const { return m_zoom; }
  const std::set<NodeHandle>& SelectedNodes() const { return m_selNodes; }
  const std::set<ArcHandle>& SelectedArcs() const { return m_selArcs; }
  const QImage& Background() const { return m_background; }
  // The main window's rectangle as last read or written; zeros when new.
  const CRect& WindowRect() const { return m_windowRect; }
  // What a save writes when no window is there to ask.
  void SetWindowRect(const CRect& r) { m_windowRect = r; }
  int32_t FileVersion() const { return m_fileVersion; }

  // What a paint of the document shows besides the background picture: the
  // live network, the label switches and the selection. The screen, the
  // printer and the command-line tool all draw this.
  NetworkDrawing Drawing() const;

  // Size of the drawing area in logical units, and scaled by the zoom (each
  // product truncated toward zero, saturating at the ends of int).
  QSize GetDocSize() const;
  QSize GetScaledSize() const;
  static QSize ScaledSize(const COptionDlg& settings, double zoom);

  // ---- Edits. Each keeps the history as undo expects, recomputes when the
  // results depend on what changed, marks the document modified and
  // announces the change.
  // A state at `p`.
  NodeHandle AddState(CPoint p);
  // A comment at `p` (the top-left corner of its text), not selected.
  void AddComment(CPoint p, const std::string& text);
  // The press that starts an arc: the undo step is taken here, arc or not.
  void BeginArc();
  // The arc from `source` to `target` with the default probability text, the
  // only one selected; nothing when it is refused (no target, a comment,
  // the source itself, an arc there already).
  ArcHandle FinishArc(NodeHandle source, NodeHandle target);
  // The first movement of a drag of the selected nodes: the undo step.
  void BeginMove();
  // Moves the selected nodes by (dx, dy), kept inside the coordinate range.
  void MoveSelection(int64_t dx, int64_t dy);
  // Cut: the selected nodes with their arcs, or else the selected arcs.
  void DeleteSelection();
  // What Copy takes: the selected nodes with the arcs among them, or the
  // selected arcs with their ends, and the variables those arcs name.
  NetworkFragment CopySelection() const;
  // Adds the fragment's nodes and arcs as new ones, moved as
  // ChoosePasteShift says, in one undo step; they become the selection. The
  // variables it carries that the options lack are added to them. False,
  // with nothing changed and `error` saying why, when the options define one
  // of those variables with another value.
  bool Paste(const NetworkFragment& fragment, std::optional<CPoint> at, QString* error);
  // A comment's new text joins the most recent undo step.
  void SetCommentText(NodeHandle comment, const std::string& text);
  // A state's name and whether it is the initial state (at most one is).
  void SetNodeProperties(NodeHandle node, const std::string& name, bool initial);
  // An arc's colour and probability text (a number, or a variable's name).
  void SetArcProperties(ArcHandle arc, int32_t color, const std::string& probText);
  // After the options dialog's OK: the background, the variables bound to
  // the arcs (no undo step of their own), a new computation.
  void ApplySettings();
  void SetZoom(double zoom);

  // ---- Selection.
  void ClearSelection();
  // Adds a node (arc); without `extend` the selection holds it alone.
  void SelectNode(NodeHandle node, bool extend);
  void DeselectNode(NodeHandle node);
  void SelectArc(ArcHandle arc, bool extend);
  void DeselectArc(ArcHandle arc);
  void SelectAll();
  // The nodes become the selection (no arc), announced once however many.
  void SelectNodes(const std::vector<NodeHandle>& nodes);
  // Adds every node whose position lies in `r`.
  void SelectNodesIn(const CRect& r);

  // ---- History.
  void OnEditUndo();
  void OnEditRedo();
  bool CanUndo() const { return m_journal.CanUndo(); }
  bool CanRedo() const { return m_journal.CanRedo(); }
  int HistoryPosition() const { return m_journal.Position(); }
  int HistorySize() const { return m_journal.StepCount() + 1; }

  bool IsModified() const { return m_modified; }
  void SetModifiedFlag(bool modified = true);

  // ---- Computation.
  // Runs the propagation now, on this thread, with the settings' steps.
  void Recalculate();
  // Whether long runs go to a worker thread (the editor) or every run is
  // made at once (the command-line tool, the default). `from` is the work
  // (steps times nodes and arcs) from which a run counts as long.
  void SetBackgroundComputation(bool on, double from = kWorkerThreadFrom);
  // True while a run for the live state is under way or pending.
  bool IsComputing() const;
  // Steps done and steps asked of the run under way.
  int ComputationProgress() const;
  int ComputationSteps() const;
  // Stops the run under way; the results shown stay those of before.
  void CancelComputation();
  // Blocks until the run under way has ended and its results are written;
  // whether the records then hold the live state's results. For those that
  // cannot go on without them and have no window to keep answering (the
  // window waits for computationStateChanged instead).
  bool WaitForResults();
  // Whether the records hold the results of the live state.
  bool ResultsCurrent() const { return m_resultsCurrent; }
  // What a propagation of the live network as it is now reads: a job that
  // any thread may run while the document goes on changing (the plot of the
  // probabilities over the steps runs its own).
  std::shared_ptr<const PropagationJob> PrepareJob();

  // ---- Files.
  // Settings reset, zoom 1, history of one empty network, empty selection,
  // then documentReset.
  void DeleteContents();
  // Reloads the picture named by the settings, at its own pixel size. An
  // empty path, or one that names no readable picture, leaves none (false).
  bool LoadBackground();
  void OnNewDocument();
  // False: `error` receives the message to show (the caller shows it); the
  // document is as after New when the file was no network, and as it was
  // when the file could not be read or needed more memory than there is.
  // With `tick`, the file is read on a worker thread and `tick` is called on
  // this one every few milliseconds with the part read (0 to 1), for a
  // progress display.
  bool OnOpenDocument(const QString& path, QString* error,
                      const std::function<void(double)>& tick = nullptr);
  // Writes a temporary file beside `path` and puts it in place only when all
  // of it was written (in a folder that refuses a temporary file, the file
  // itself is written). False: `error` receives the message with its reason,
  // the previous file is intact and the document stays modified.
  bool OnSaveDocument(const QString& path, QString* error);
  // A new untitled document holding `contents` (an imported chain): modified,
  // since no file holds it yet; the variable map stays.
  void NewFromContents(CDocumentContents& contents);
  const QString& GetPathName() const { return m_pathName; }
  void SetPathName(const QString& path);
  // "無題" for a new document, the file name otherwise.
  QString GetTitle() const;

  // The file's contents: the live network, the zoom, the main window's
  // rectangle and the saved settings. Loading throws CArchiveException and
  // expects a cleared document; it ends with a computation.
  void Serialize(CArchive& ar);
  // The file's bytes read into the document (cleared first); the path name
  // and the modified flag are left alone. False: `error` receives the format
  // message and the document is cleared again.
  bool LoadFromBuffer(const QByteArray& bytes, QString* error);
  QByteArray SaveToBuffer();

 signals:
  // Nodes or arcs were added or removed (the selection may have changed too).
  void structureChanged();
  // Records changed: names, kinds, texts, probabilities, colours.
  void valuesChanged();
  // Only positions changed.
  void positionsChanged();
  void selectionChanged();
  // Settings (size, labels, background, variables, steps) changed.
  void settingsChanged();
  void zoomChanged();
  // Undo or redo moved, or a step was taken.
  void historyChanged();
  void modifiedChanged(bool modified);
  // Results were written into the live network.
  void resultsChanged();
  // A computation started or ended (IsComputing), and its progress.
  void computationStateChanged(bool computing);
  void computationProgress(int done, int total);
  // The whole contents were replaced (new or opened document).
  void documentReset();
  // The title (path) changed.
  void titleChanged();

 private:
  // The end of every edit that changed what results depend on.
  void AfterEdit();
  void PushSnapshot() { m_journal.BeginStep(HISTORY_LIMIT); }
  void StartComputation();
  void ResultsArrived(uint64_t state, std::shared_ptr<const PropagationResults> results);
  // After undo, redo or a reset: the state's own results, or a new run.
  void ShowStateResults();
  void EmitContentsChanged();
  bool ReadContents(const QByteArray& bytes);
  // The contents of a file, read apart and taken only when all was read;
  // the variable map stays.
  void TakeContents(CDocumentContents& read);
  // The main window takes the size of the rectangle read.
  void ResizeHostWindow();
  // After new contents were taken: the window's size, their computation
  // and the signals that make every listener start afresh.
  void ShowNewContents();
  bool SelectionHolds(NodeHandle node) const { return m_selNodes.contains(node); }

  IDocumentHost* m_host = nullptr;
  // The network first: the journal holds entries of it aside and must let
  // them go before it goes.
  CNetwork m_net;
  CEditJournal m_journal{m_net};
  COptionDlg m_settings;
  double m_zoom = 1.0;
  std::set<NodeHandle> m_selNodes;
  std::set<ArcHandle> m_selArcs;
  QImage m_background;  // null: no background
  CRect m_windowRect;
  int32_t m_fileVersion = WENDREL_VERSION;  // as read; never examined
  bool m_modified = false;
  bool m_resultsCurrent = true;
  QString m_pathName;
  std::unique_ptr<CPropagationRunner> m_runner;
};
