#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>

#include "chain_analysis.h"
#include "markov_chain.h"
#include "state_rows.h"

// The analysis of a chain as a table, one row per state: number, name,
// class, closed or transient, period, stationary probability, long-run
// average, absorption into each closed class, steps to absorption, with a
// target the hitting probability and passage time, and last the mean
// recurrence time and the variance of the steps to absorption. Cells are made when
// asked for, so a chain of a million states costs no more than its analysis.
//
// The display role shows numbers rounded for reading; kValueRole gives each
// cell's value as it is (a double with every bit, an integer, a text, or no
// value where the analysis has none), for copying.
class CAnalysisTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kValueRole = Qt::UserRole;

  explicit CAnalysisTableModel(QObject* parent = nullptr);

  // `rows` are the chain's states as they were when it was taken.
  void SetContents(std::shared_ptr<const MarkovChain> chain,
                   std::shared_ptr<const ChainAnalysis> analysis,
                   std::shared_ptr<const StateRows> rows);
  void Clear();
  // The same states, renamed.
  void SetRows(std::shared_ptr<const StateRows> rows);
  // Stale contents (a newer analysis is on its way) are shown greyed.
  void SetStale(bool stale);
  bool IsStale() const { return m_stale; }

  const MarkovChain* Chain() const { return m_chain.get(); }
  const ChainAnalysis* Analysis() const { return m_analysis.get(); }
  const std::shared_ptr<const StateRows>& Rows() const { return m_rows; }
  uint64_t SeqOfRow(int row) const { return m_rows->seqs[static_cast<size_t>(row)]; }
  // The row of the state with creation number `seq`, or -1.
  int RowOfSeq(uint64_t seq) const { return m_rows ? m_rows->Find(seq) : -1; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  // The columns before the absorption ones; then one per closed class, then
  // the steps to absorption, the two of the target, the recurrence time and
  // the variance of the steps to absorption.
  enum Column { kIndex, kName, kClass, kKind, kPeriod, kStationary, kLimit, kFirstAbsorption };

  int AbsorptionColumns() const;
  QVariant Value(int row, int column) const;

  std::shared_ptr<const MarkovChain> m_chain;
  std::shared_ptr<const ChainAnalysis> m_analysis;
  std::shared_ptr<const StateRows> m_rows;
  bool m_stale = false;
};

// The states that keep a chain from being analysed, with their reasons.
class CInvalidStatesModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit CInvalidStatesModel(QObject* parent = nullptr);

  // `rows` are the chain's states as they were when it was taken.
  void SetContents(std::shared_ptr<const MarkovChain> chain, std::shared_ptr<const StateRows> rows);
  void Clear();
  uint64_t SeqOfRow(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  std::shared_ptr<const MarkovChain> m_chain;
  std::shared_ptr<const StateRows> m_rows;
};

// A number as the panel shows it: six significant digits.
QString FormatNumber(double value);
