#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QDockWidget>
#include <QTimer>

#include "analysis_runner.h"
#include "network.h"
#include "state_rows.h"

class CAnalysisTableModel;
class CInvalidStatesModel;
class CWendrelDoc;
class QLabel;
class CProgressBar;
class QPushButton;
class QTableView;

// The analysis of the chain in a dock window: the flags, a table of the
// states and, for a target state, the hitting probabilities and passage
// times. It follows every edit, undo and redo of the document while it is
// shown (a hidden panel computes nothing); a large chain is analysed on a
// worker thread, the previous table shown greyed meanwhile, and the next
// edit cancels that run. Rows and the view's selection follow each other.
class CAnalysisPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit CAnalysisPanel(CWendrelDoc& doc, QWidget* parent = nullptr);
  ~CAnalysisPanel() override;

  // Makes `node` (a state of the live network) the target; a null handle
  // clears it. The target is remembered by its creation number, so that a
  // state that an edit removes and undo brings back is the target again.
  void SetTarget(NodeHandle node);
  // The target's row among the live states, or none.
  std::optional<int> TargetRow() const;

  // Copies rows of the table as CSV: the selected ones, or every row when
  // `all` or when none is selected. False (with a message in the panel) when
  // the table is too large for the clipboard.
  bool CopyStates(bool all);

  // Whether the table shows the analysis of the live chain: no run pending.
  bool IsCurrent() const;
  CAnalysisRunner& Runner() { return m_runner; }
  // Stops the analysis under way (Esc): the table of before stays, greyed
  // and marked as stale, until the next change analyses the chain again.
  void StopRun();
  const CAnalysisTableModel& StatesModel() const { return *m_model; }
  QTableView* StatesView() const { return m_table; }
  QTableView* InvalidView() const { return m_invalidTable; }

  void setVisible(bool visible) override;

 private:
  // What the shown analysis was made from: the network's contents as its
  // change log knows them, and the target.
  struct Key {
    uint64_t identity = 0;
    uint64_t logEnd = 0;
    uint64_t target = 0;
    bool operator==(const Key&) const = default;
  };

  void BuildWidgets();
  // Analyses again when the chain or the target changed since the last time.
  void Refresh();
  // Takes the chain out of the network as it is now and starts its analysis.
  void TakeOutChain(const Key& key);
  // Only names changed: the rows take them.
  void RefreshNames();
  // `failure` says why there is no analysis; empty for the usual reason
  // (not memory enough).
  void AnalysisArrived(uint64_t generation, std::shared_ptr<const ChainAnalysis> analysis,
                       const QString& failure = QString());
  void ShowInvalid(const std::shared_ptr<const MarkovChain>& chain);
  void ShowSummary();
  void ShowTarget();
  void ShowMessage(const QString& text);
  // Greys the summary and the table while they are of another chain.
  void ShowStale(bool stale);
  // Empties the summary and the tables (they were of another document).
  void ClearContents();
  void SelectionFromDocument();
  void SelectionFromTable();
  // Selects the live state with creation number `seq`, if it is there.
  void SelectState(uint64_t seq);
  void ShowStatesMenu(const QPoint& pos);
  bool CopyRows(QTableView* table, bool all);

  CWendrelDoc& m_doc;
  CAnalysisRunner m_runner;
  CAnalysisTableModel* m_model = nullptr;
  CInvalidStatesModel* m_invalidModel = nullptr;
  QLabel* m_counts = nullptr;
  QLabel* m_flags = nullptr;
  QLabel* m_targetName = nullptr;
  QPushButton* m_targetFromSelection = nullptr;
  QPushButton* m_clearTarget = nullptr;
  QWidget* m_progressRow = nullptr;
  CProgressBar* m_progress = nullptr;
  QLabel* m_message = nullptr;
  QTableView* m_table = nullptr;
  QTableView* m_invalidTable = nullptr;

  // The states of the live network and its chain, as of the last refresh.
  std::shared_ptr<const StateRows> m_live;
  std::shared_ptr<const MarkovChain> m_liveChain;
  uint64_t m_targetSeq = 0;  // 0: no target
  std::optional<Key> m_key;  // of the last refresh
  // Each analysis started gets the next number; only the latest counts.
  uint64_t m_generation = 0;
  // The chain and states of the analysis under way.
  std::shared_ptr<const MarkovChain> m_pendingChain;
  std::shared_ptr<const StateRows> m_pendingRows;
  // A large network's chain is taken out on a later turn of the event loop
  // (a timer: posted calls would be handled in one batch with the change's).
  QTimer m_takeOut;
  // Set while the panel itself changes a selection, so that the other side
  // does not echo it back.
  bool m_syncing = false;
};
