#include "analysis_table_model.h"

#include <cmath>

#include <QGuiApplication>
#include <QPalette>

#include "state_rows.h"
#include "texts_panels.h"
#include "ui_text.h"

namespace {

QVariant Optional(const std::optional<double>& v) {
  return v ? QVariant(*v) : QVariant();
}

QString InvalidReasonText(InvalidReason reason) {
  switch (reason) {
    case InvalidReason::NotFinite:
      return Text(panel_text::kReasonNotFinite);
    case InvalidReason::Negative:
      return Text(panel_text::kReasonNegative);
    case InvalidReason::OverOne:
      return Text(panel_text::kReasonOverOne);
  }
  return {};
}

// What the display role shows for a value of kValueRole.
QVariant Shown(const QVariant& value) {
  if (!value.isValid()) return Text(panel_text::kNone);
  if (value.typeId() == QMetaType::Double) {
    const double v = value.toDouble();
    if (std::isinf(v)) return Text(panel_text::kOverflow);
    if (std::isnan(v)) return Text(panel_text::kInaccurate);
    return FormatNumber(v);
  }
  return value;
}

bool IsNumber(const QVariant& value) {
  return value.typeId() != QMetaType::QString;
}

}  // namespace

QString FormatNumber(double value) {
  return QString::number(value, 'g', 6);
}

// ---------------------------------------------------------------------------
// The table of states

CAnalysisTableModel::CAnalysisTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CAnalysisTableModel::SetContents(std::shared_ptr<const MarkovChain> chain,
                                      std::shared_ptr<const ChainAnalysis> analysis,
                                      std::shared_ptr<const StateRows> rows) {
  beginResetModel();
  m_chain = std::move(chain);
  m_analysis = std::move(analysis);
  m_rows = std::move(rows);
  m_stale = false;
  endResetModel();
}

void CAnalysisTableModel::Clear() {
  SetContents(nullptr, nullptr, nullptr);
}

void CAnalysisTableModel::SetRows(std::shared_ptr<const StateRows> rows) {
  m_rows = std::move(rows);
  if (rowCount() > 0) emit dataChanged(index(0, kName), index(rowCount() - 1, kName));
}

void CAnalysisTableModel::SetStale(bool stale) {
  if (stale == m_stale) return;
  m_stale = stale;
  if (rowCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

int CAnalysisTableModel::AbsorptionColumns() const {
  return m_analysis ? static_cast<int>(m_analysis->closedClasses.size()) : 0;
}

int CAnalysisTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !m_analysis ? 0 : m_rows->Count();
}

int CAnalysisTableModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !m_analysis) return 0;
  return kFirstAbsorption + AbsorptionColumns() + 1 + (m_analysis->target ? 2 : 0) + 2;
}

QVariant CAnalysisTableModel::Value(int row, int column) const {
  const ChainAnalysis& a = *m_analysis;
  const size_t s = static_cast<size_t>(row);
  const int cls = a.classOf[s];
  switch (column) {
    case kIndex:
      return m_chain->NodeIndex(row);
    case kName:
      return QString::fromStdString(m_rows->names[s]);
    case kClass:
      return cls;
    case kKind:
      return Text(a.classes[static_cast<size_t>(cls)].closed ? panel_text::kClosed
                                                             : panel_text::kTransient);
    case kPeriod:
      return a.classes[static_cast<size_t>(cls)].period;
    case kStationary:
      return Optional(a.stationary[s]);
    case kLimit:
      return a.limit[s];
    default:
      break;
  }
  const int k = column - kFirstAbsorption;
  const int closed = AbsorptionColumns();
  if (k < closed) return a.Absorption(row, k);
  if (k == closed) return a.stepsToAbsorption[s];
  int after = k - closed - 1;
  if (a.target) {
    if (after == 0) return a.target->hitting[s];
    if (after == 1) return Optional(a.target->passage[s]);
    after -= 2;
  }
  if (after == 0) return Optional(a.recurrence[s]);
  return a.absorptionVariance[s];
}

QVariant CAnalysisTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !m_analysis) return {};
  const int row = index.row(), column = index.column();
  switch (role) {
    case kValueRole:
      return Value(row, column);
    case Qt::DisplayRole: {
      // A class without a cycle has period 0: shown as having none.
      if (column == kPeriod && Value(row, column).toInt() == 0) return Text(panel_text::kNone);
      return Shown(Value(row, column));
    }
    case Qt::TextAlignmentRole:
      if (column == kName || column == kKind) return int(Qt::AlignLeft | Qt::AlignVCenter);
      return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
      if (m_stale) return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
      return {};
    default:
      return {};
  }
}

QVariant CAnalysisTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || !m_analysis) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const bool tip = role == Qt::ToolTipRole;
  switch (section) {
    case kIndex:
      return Text(tip ? panel_text::kTipIndex : panel_text::kColumnIndex);
    case kName:
      return tip ? QVariant() : Text(panel_text::kColumnName);
    case kClass:
      return Text(tip ? panel_text::kTipClass : panel_text::kColumnClass);
    case kKind:
      return Text(tip ? panel_text::kTipKind : panel_text::kColumnKind);
    case kPeriod:
      return Text(tip ? panel_text::kTipPeriod : panel_text::kColumnPeriod);
    case kStationary:
      return Text(tip ? panel_text::kTipStationary : panel_text::kColumnStationary);
    case kLimit:
      return Text(tip ? panel_text::kTipLimit : panel_text::kColumnLimit);
    default:
      break;
  }
  const int k = section - kFirstAbsorption;
  const int closed = AbsorptionColumns();
  if (k < closed) {
    const int cls = m_analysis->closedClasses[static_cast<size_t>(k)];
    return Text(tip ? panel_text::kTipAbsorption : panel_text::kColumnAbsorption).arg(cls);
  }
  if (k == closed) return Text(tip ? panel_text::kTipSteps : panel_text::kColumnSteps);
  int after = k - closed - 1;
  if (m_analysis->target) {
    if (after == 0) return Text(tip ? panel_text::kTipHitting : panel_text::kColumnHitting);
    if (after == 1) return Text(tip ? panel_text::kTipPassage : panel_text::kColumnPassage);
    after -= 2;
  }
  if (after == 0) return Text(tip ? panel_text::kTipRecurrence : panel_text::kColumnRecurrence);
  return Text(tip ? panel_text::kTipVariance : panel_text::kColumnVariance);
}

// ---------------------------------------------------------------------------
// The invalid states

CInvalidStatesModel::CInvalidStatesModel(QObject* parent) : QAbstractTableModel(parent) {}

void CInvalidStatesModel::SetContents(std::shared_ptr<const MarkovChain> chain,
                                      std::shared_ptr<const StateRows> rows) {
  beginResetModel();
  m_chain = std::move(chain);
  m_rows = std::move(rows);
  endResetModel();
}

void CInvalidStatesModel::Clear() {
  SetContents(nullptr, nullptr);
}

uint64_t CInvalidStatesModel::SeqOfRow(int row) const {
  return m_rows->seqs[static_cast<size_t>(m_chain->Invalid()[static_cast<size_t>(row)].state)];
}

int CInvalidStatesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !m_chain ? 0 : static_cast<int>(m_chain->Invalid().size());
}

int CInvalidStatesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant CInvalidStatesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !m_chain) return {};
  const InvalidState& v = m_chain->Invalid()[static_cast<size_t>(index.row())];
  QVariant value;
  switch (index.column()) {
    case 0:
      value = m_chain->NodeIndex(v.state);
      break;
    case 1:
      value = QString::fromStdString(m_rows->names[static_cast<size_t>(v.state)]);
      break;
    default:
      value = InvalidReasonText(v.reason);
      break;
  }
  switch (role) {
    case CAnalysisTableModel::kValueRole:
    case Qt::DisplayRole:
      return value;
    case Qt::TextAlignmentRole:
      return int((IsNumber(value) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant CInvalidStatesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const char* titles[] = {panel_text::kColumnIndex, panel_text::kColumnName,
                          panel_text::kColumnReason};
  return section >= 0 && section < 3 ? Text(titles[section]) : QVariant();
}
