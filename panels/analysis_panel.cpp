#include "analysis_panel.h"

#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "analysis_table_model.h"
#include "progress_bar.h"
#include "table_csv.h"
#include "texts_panels.h"
#include "ui_text.h"
#include "wendrel_doc.h"

namespace {

// A copy larger than this many cells (hundreds of megabytes of text) is
// refused: the command-line tool writes such tables to a file.
constexpr int64_t kMaxCopyCells = 4'000'000;

// Nodes and arcs from which the chain is taken out on a later turn of the
// event loop than the change that asked for it (about a millisecond's work).
constexpr size_t kTakeOutLaterFrom = 20'000;
// Tables with more columns keep the default widths: sizing each to its
// contents would cost more than it helps.
constexpr int kMaxColumnsSized = 64;
// Rows looked at when a column is sized to its contents.
constexpr int kRowsMeasured = 200;
// Bounds below these are rounding, not worth a word.
constexpr double kProbabilityBoundShown = 1e-12;
constexpr double kStepsBoundShown = 1e-10;

QTableView* MakeTable(QWidget* parent, QAbstractItemModel* model) {
  auto* table = new QTableView(parent);
  table->setModel(model);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  table->verticalHeader()->hide();
  // Rows of one height: a million of them cost nothing to lay out.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  table->horizontalHeader()->setResizeContentsPrecision(kRowsMeasured);
  table->horizontalHeader()->setHighlightSections(false);
  table->setContextMenuPolicy(Qt::CustomContextMenu);
  return table;
}

void SizeColumns(QTableView* table) {
  if (table->model()->columnCount() <= kMaxColumnsSized) table->resizeColumnsToContents();
}

}  // namespace

CAnalysisPanel::CAnalysisPanel(CWendrelDoc& doc, QWidget* parent)
    : QDockWidget(Text(panel_text::kAnalysisTitle), parent), m_doc(doc) {
  setObjectName(QStringLiteral("analysisPanel"));
  BuildWidgets();

  connect(&m_runner, &CAnalysisRunner::finished, this,
          [this](uint64_t key, std::shared_ptr<const ChainAnalysis> analysis) {
            AnalysisArrived(key, std::move(analysis));
          });
  connect(&m_runner, &CAnalysisRunner::tooLarge, this,
          [this](uint64_t key, qint64 rows, qint64 columns, qint64 limit) {
            AnalysisArrived(key, nullptr,
                            Text(panel_text::kTableTooLarge).arg(rows).arg(columns).arg(limit));
          });
  connect(&m_runner, &CAnalysisRunner::runningChanged, this, [this](bool running) {
    m_progressRow->setVisible(running);
    m_progress->SetValueSoon(0);
  });
  connect(&m_runner, &CAnalysisRunner::progress, this, [this](double fraction) {
    m_progress->SetValueSoon(static_cast<int>(fraction * m_progress->maximum()));
  });

  m_takeOut.setSingleShot(true);
  m_takeOut.setInterval(0);
  connect(&m_takeOut, &QTimer::timeout, this, [this] {
    if (isHidden()) return;
    const CNetwork& now = m_doc.GetNetwork();
    const Key current{now.Identity(), now.LogEnd(), m_targetSeq};
    if (m_key != current) TakeOutChain(current);
    m_progressRow->setVisible(m_runner.IsRunning());
  });

  // What the chain is made of: nodes, arcs, probabilities, kinds, variables.
  for (auto signal :
       {&CWendrelDoc::structureChanged, &CWendrelDoc::valuesChanged, &CWendrelDoc::settingsChanged})
    connect(&m_doc, signal, this, &CAnalysisPanel::Refresh);
  connect(&m_doc, &CWendrelDoc::documentReset, this, [this] {
    // Another document: the target was a state of the one before, and
    // what the panel shows is of no use even while the new one is analysed.
    m_targetSeq = 0;
    m_key.reset();
    ClearContents();
    Refresh();
  });
  connect(&m_doc, &CWendrelDoc::selectionChanged, this, &CAnalysisPanel::SelectionFromDocument);
}

CAnalysisPanel::~CAnalysisPanel() = default;

void CAnalysisPanel::BuildWidgets() {
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);

  m_counts = new QLabel(body);
  m_counts->setObjectName(QStringLiteral("analysisCounts"));
  m_flags = new QLabel(body);
  m_flags->setObjectName(QStringLiteral("analysisFlags"));
  m_flags->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_counts);
  layout->addWidget(m_flags);

  auto* targetRow = new QHBoxLayout;
  targetRow->addWidget(new QLabel(Text(panel_text::kTargetLabel), body));
  m_targetName = new QLabel(body);
  m_targetName->setObjectName(QStringLiteral("analysisTarget"));
  targetRow->addWidget(m_targetName, 1);
  m_targetFromSelection = new QPushButton(Text(panel_text::kTargetFromSelection), body);
  m_targetFromSelection->setToolTip(Text(panel_text::kTargetFromSelectionTip));
  m_targetFromSelection->setObjectName(QStringLiteral("targetFromSelection"));
  m_clearTarget = new QPushButton(Text(panel_text::kClearTarget), body);
  m_clearTarget->setObjectName(QStringLiteral("clearTarget"));
  targetRow->addWidget(m_targetFromSelection);
  targetRow->addWidget(m_clearTarget);
  layout->addLayout(targetRow);
  connect(m_targetFromSelection, &QPushButton::clicked, this, [this] {
    if (m_doc.SelectedNodes().size() == 1) SetTarget(*m_doc.SelectedNodes().begin());
  });
  connect(m_clearTarget, &QPushButton::clicked, this, [this] { SetTarget({}); });

  m_progressRow = new QWidget(body);
  auto* progressLayout = new QHBoxLayout(m_progressRow);
  progressLayout->setContentsMargins(0, 0, 0, 0);
  progressLayout->addWidget(new QLabel(Text(panel_text::kAnalysing), m_progressRow));
  m_progress = new CProgressBar(m_progressRow);
  m_progress->setObjectName(QStringLiteral("analysisProgress"));
  m_progress->setRange(0, 1000);
  m_progress->setTextVisible(false);
  progressLayout->addWidget(m_progress, 1);
  m_progressRow->hide();
  layout->addWidget(m_progressRow);

  m_message = new QLabel(body);
  m_message->setObjectName(QStringLiteral("analysisMessage"));
  m_message->setWordWrap(true);
  m_message->hide();
  layout->addWidget(m_message);

  m_model = new CAnalysisTableModel(this);
  m_table = MakeTable(body, m_model);
  m_table->setObjectName(QStringLiteral("analysisStates"));
  layout->addWidget(m_table, 1);
  connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CAnalysisPanel::SelectionFromTable);
  connect(m_table, &QWidget::customContextMenuRequested, this, &CAnalysisPanel::ShowStatesMenu);

  m_invalidModel = new CInvalidStatesModel(this);
  m_invalidTable = MakeTable(body, m_invalidModel);
  m_invalidTable->setObjectName(QStringLiteral("analysisInvalid"));
  m_invalidTable->setSelectionMode(QAbstractItemView::SingleSelection);
  m_invalidTable->hide();
  layout->addWidget(m_invalidTable, 1);
  connect(m_invalidTable, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& index) { SelectState(m_invalidModel->SeqOfRow(index.row())); });

  // Ctrl+C in a table copies its rows; the window's own Ctrl+C (the Copy
  // command of the drawing) does not reach here.
  for (QTableView* table : {m_table, m_invalidTable}) {
    auto* copy = new QAction(Text(panel_text::kCopy), table);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this, table] { CopyRows(table, false); });
    table->addAction(copy);
  }
  connect(m_invalidTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QMenu menu(this);
    menu.addActions(m_invalidTable->actions());
    menu.exec(m_invalidTable->viewport()->mapToGlobal(pos));
  });

  setWidget(body);
  ShowTarget();
}

void CAnalysisPanel::setVisible(bool visible) {
  QDockWidget::setVisible(visible);
  if (!isHidden()) {
    Refresh();
    SelectionFromDocument();
  } else if (m_runner.IsRunning()) {
    // A hidden panel computes nothing; shown again, it starts afresh.
    m_runner.Cancel();
    m_key.reset();
  }
}

// ---------------------------------------------------------------------------
// Following the document

void CAnalysisPanel::Refresh() {
  if (isHidden()) return;
  CNetwork& net = m_doc.GetNetwork();
  const Key key{net.Identity(), net.LogEnd(), m_targetSeq};
  if (m_key == key) {
    RefreshNames();
    return;
  }
  if (static_cast<size_t>(net.NodeCount() + net.ArcCount()) < kTakeOutLaterFrom) {
    TakeOutChain(key);
    return;
  }
  // Taking a large chain out costs about what the edit's own repaint does:
  // it waits for the next turn of the event loop, so that the window shows
  // the edit first and answers in between. Until then the rows of before may
  // name states that are gone, and a result of before is of no use.
  m_key.reset();
  m_live.reset();
  ++m_generation;
  m_runner.Cancel();
  ShowStale(true);
  m_progressRow->setVisible(true);
  if (!m_takeOut.isActive()) m_takeOut.start();
}

void CAnalysisPanel::TakeOutChain(const Key& key) {
  CNetwork& net = m_doc.GetNetwork();
  m_key = key;
  m_live = std::make_shared<const StateRows>(ReadStateRows(net));
  m_liveChain = std::make_shared<const MarkovChain>(ExtractChain(net));
  ShowTarget();
  ShowMessage({});
  ++m_generation;
  if (!m_liveChain->IsValid()) {
    m_runner.Cancel();
    ShowInvalid(m_liveChain);
    return;
  }
  std::optional<int32_t> target;
  if (const std::optional<int> row = TargetRow()) target = *row;
  m_pendingChain = m_liveChain;
  m_pendingRows = m_live;
  // A small chain is done before Start returns; a large one shows the table
  // of before, greyed, until its own arrives.
  m_runner.Start(m_liveChain, target, m_generation);
  if (m_runner.IsRunning()) ShowStale(true);
}

void CAnalysisPanel::ShowStale(bool stale) {
  m_model->SetStale(stale);
  m_counts->setEnabled(!stale);
  m_flags->setEnabled(!stale);
}

void CAnalysisPanel::ClearContents() {
  m_syncing = true;
  m_model->Clear();
  m_invalidModel->Clear();
  m_syncing = false;
  m_invalidTable->hide();
  m_table->show();
  m_counts->clear();
  m_flags->clear();
  ShowMessage({});
}

void CAnalysisPanel::StopRun() {
  if (!m_runner.IsRunning()) return;
  m_runner.Cancel();
  // The next refresh analyses again, whatever changed or not.
  m_key.reset();
  ShowStale(true);
  ShowMessage(Text(panel_text::kAnalysisStopped));
}

void CAnalysisPanel::RefreshNames() {
  if (!m_live) return;
  // The structure is as it was, so the handles of the live rows are valid.
  const StateRows& rows = *m_live;
  bool renamed = false;
  for (int i = 0; i < rows.Count() && !renamed; ++i)
    renamed =
        rows.handles[static_cast<size_t>(i)]->m_node.m_name != rows.names[static_cast<size_t>(i)];
  if (!renamed) return;
  auto renamedRows = std::make_shared<StateRows>(rows);
  for (int i = 0; i < rows.Count(); ++i)
    renamedRows->names[static_cast<size_t>(i)] =
        rows.handles[static_cast<size_t>(i)]->m_node.m_name;
  const std::shared_ptr<const StateRows> old = m_live;
  m_live = renamedRows;
  if (m_pendingRows == old) m_pendingRows = m_live;
  if (m_model->Rows() == old) m_model->SetRows(m_live);
  if (!m_invalidTable->isHidden()) m_invalidModel->SetContents(m_liveChain, m_live);
  ShowTarget();
}

void CAnalysisPanel::AnalysisArrived(uint64_t generation,
                                     std::shared_ptr<const ChainAnalysis> analysis,
                                     const QString& failure) {
  if (generation != m_generation) return;
  m_syncing = true;
  m_invalidModel->Clear();
  m_invalidTable->hide();
  m_table->show();
  ShowStale(false);
  if (analysis) {
    m_model->SetContents(m_pendingChain, std::move(analysis), m_pendingRows);
    SizeColumns(m_table);
  } else {
    m_model->Clear();
    ShowMessage(failure.isEmpty() ? Text(panel_text::kFailed) : failure);
  }
  m_pendingChain.reset();
  m_pendingRows.reset();
  m_syncing = false;
  ShowSummary();
  SelectionFromDocument();
}

void CAnalysisPanel::ShowInvalid(const std::shared_ptr<const MarkovChain>& chain) {
  ShowStale(false);
  m_syncing = true;
  m_model->Clear();
  m_invalidModel->SetContents(chain, m_live);
  m_syncing = false;
  m_table->hide();
  m_invalidTable->show();
  SizeColumns(m_invalidTable);
  m_counts->setText(Text(panel_text::kInvalid).arg(chain->Invalid().size()));
  m_flags->clear();
}

void CAnalysisPanel::ShowSummary() {
  const MarkovChain* chain = m_model->Chain();
  const ChainAnalysis* a = m_model->Analysis();
  if (!chain || !a) {
    m_counts->clear();
    m_flags->clear();
    return;
  }
  if (chain->StateCount() == 0) {
    m_counts->setText(Text(panel_text::kNoStates));
    m_flags->clear();
    return;
  }
  QString counts = Text(panel_text::kCounts)
                       .arg(chain->StateCount())
                       .arg(a->classes.size())
                       .arg(a->closedClasses.size());
  if (chain->IgnoredArcs() > 0) counts += Text(panel_text::kIgnoredArcs).arg(chain->IgnoredArcs());
  if (!chain->Normalized().empty())
    counts += Text(panel_text::kNormalized).arg(chain->Normalized().size());
  m_counts->setText(counts);
  const auto flag = [](const char* name, bool on) {
    return Text(panel_text::kFlag).arg(Text(name), Text(on ? panel_text::kYes : panel_text::kNo));
  };
  QString flags = flag(panel_text::kIrreducible, a->irreducible) + QStringLiteral("   ") +
                  flag(panel_text::kAperiodic, a->aperiodic) + QStringLiteral("   ") +
                  flag(panel_text::kAbsorbing, a->absorbing);
  if (a->bound.probability > kProbabilityBoundShown || a->bound.steps > kStepsBoundShown)
    flags += QStringLiteral("   ") + Text(panel_text::kErrorBound)
                                         .arg(FormatNumber(a->bound.probability))
                                         .arg(FormatNumber(a->bound.steps));
  m_flags->setText(flags);
}

void CAnalysisPanel::ShowMessage(const QString& text) {
  m_message->setText(text);
  m_message->setVisible(!text.isEmpty());
}

// ---------------------------------------------------------------------------
// The target

void CAnalysisPanel::SetTarget(NodeHandle node) {
  const uint64_t seq = node && IsStateKind(node->m_node.m_kind) ? node->m_seq : 0;
  if (seq == m_targetSeq) return;
  m_targetSeq = seq;
  ShowTarget();
  Refresh();
}

std::optional<int> CAnalysisPanel::TargetRow() const {
  if (m_targetSeq == 0 || !m_live) return std::nullopt;
  const int row = m_live->Find(m_targetSeq);
  if (row < 0) return std::nullopt;
  return row;
}

void CAnalysisPanel::ShowTarget() {
  const std::optional<int> row = TargetRow();
  if (row && m_liveChain && *row < m_liveChain->StateCount()) {
    m_targetName->setText(
        Text(panel_text::kStateLabel)
            .arg(m_liveChain->NodeIndex(*row))
            .arg(QString::fromStdString(m_live->names[static_cast<size_t>(*row)])));
  } else {
    m_targetName->setText(Text(panel_text::kNoTarget));
  }
  m_clearTarget->setEnabled(m_targetSeq != 0);
  const auto& selected = m_doc.SelectedNodes();
  m_targetFromSelection->setEnabled(selected.size() == 1 && IsStateKind((*selected.begin())->m_node.m_kind));
}

// ---------------------------------------------------------------------------
// Selection, both ways

void CAnalysisPanel::SelectionFromDocument() {
  ShowTarget();
  if (m_syncing || isHidden()) return;
  std::vector<int> rows;
  for (NodeHandle node : m_doc.SelectedNodes())
    if (const int row = m_model->RowOfSeq(node->m_seq); row >= 0) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  QItemSelection selection;
  const int lastColumn = std::max(m_model->columnCount() - 1, 0);
  for (size_t i = 0; i < rows.size();) {
    size_t j = i + 1;
    while (j < rows.size() && rows[j] == rows[j - 1] + 1) ++j;
    selection.select(m_model->index(rows[i], 0), m_model->index(rows[j - 1], lastColumn));
    i = j;
  }
  m_syncing = true;
  m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  m_syncing = false;
  if (!rows.empty()) m_table->scrollTo(m_model->index(rows.front(), 0));
}

void CAnalysisPanel::SelectionFromTable() {
  if (m_syncing || !m_live) return;
  std::vector<NodeHandle> nodes;
  for (const QItemSelectionRange& range : m_table->selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row)
      // The rows may be those of a chain before the last edit: find the
      // state by its creation number among the live ones.
      if (const int live = m_live->Find(m_model->SeqOfRow(row)); live >= 0)
        nodes.push_back(m_live->handles[static_cast<size_t>(live)]);
  m_syncing = true;
  m_doc.SelectNodes(nodes);
  m_syncing = false;
}

void CAnalysisPanel::SelectState(uint64_t seq) {
  if (!m_live) return;
  const int live = m_live->Find(seq);
  if (live >= 0) m_doc.SelectNodes({m_live->handles[static_cast<size_t>(live)]});
}

// ---------------------------------------------------------------------------
// Menu and copies

void CAnalysisPanel::ShowStatesMenu(const QPoint& pos) {
  const QModelIndex index = m_table->indexAt(pos);
  QMenu menu(this);
  QAction* setTarget = menu.addAction(Text(panel_text::kSetTarget));
  setTarget->setEnabled(index.isValid() && m_live &&
                        m_live->Find(m_model->SeqOfRow(index.row())) >= 0);
  QAction* clearTarget = menu.addAction(Text(panel_text::kClearTargetItem));
  clearTarget->setEnabled(m_targetSeq != 0);
  menu.addSeparator();
  menu.addActions(m_table->actions());
  QAction* copyAll = menu.addAction(Text(panel_text::kCopyAll));
  const uint64_t seq = index.isValid() ? m_model->SeqOfRow(index.row()) : 0;
  // An edit may come while the menu is open; the row is found again after.
  connect(&m_doc, &CWendrelDoc::structureChanged, &menu, &QMenu::close);
  QAction* chosen = menu.exec(m_table->viewport()->mapToGlobal(pos));
  if (chosen == setTarget) {
    if (const int live = m_live->Find(seq); live >= 0)
      SetTarget(m_live->handles[static_cast<size_t>(live)]);
  } else if (chosen == clearTarget) {
    SetTarget({});
  } else if (chosen == copyAll) {
    CopyStates(true);
  }
}

bool CAnalysisPanel::CopyStates(bool all) {
  return CopyRows(m_table, all);
}

bool CAnalysisPanel::CopyRows(QTableView* table, bool all) {
  const QAbstractItemModel& model = *table->model();
  std::vector<int> rows;
  if (!all)
    for (const QItemSelectionRange& range : table->selectionModel()->selection())
      for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  if (rows.empty()) {
    rows.resize(static_cast<size_t>(model.rowCount()));
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  if (static_cast<int64_t>(rows.size() + 1) * model.columnCount() > kMaxCopyCells) {
    ShowMessage(Text(panel_text::kTooLargeToCopy));
    return false;
  }
  const QByteArray csv = TableCsv(model, rows, CAnalysisTableModel::kValueRole);
  auto* mime = new QMimeData;
  mime->setData(QStringLiteral("text/csv"), csv);
  mime->setText(QString::fromUtf8(csv));
  QGuiApplication::clipboard()->setMimeData(mime);
  return true;
}

bool CAnalysisPanel::IsCurrent() const {
  if (!m_key || m_runner.IsRunning()) return false;
  const CNetwork& net = m_doc.GetNetwork();
  return *m_key == Key{net.Identity(), net.LogEnd(), m_targetSeq};
}
