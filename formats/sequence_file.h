#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

#include "chain_file.h"
#include "chain_fit.h"

// Observed sequences of states, read to fit a chain to them.
//
// Lines: one sequence per line, its states separated by commas, or by tabs
// when the file has no comma, or by runs of blanks when it has neither.
// Pairs: CSV records of two fields, a sequence's name and a state, in time
// order, each sequence's records together. Either way a name may be quoted
// as in CSV ("a ""b""", a separator or a line break inside), blank lines are
// skipped, and an empty name must be written "".
enum class SequenceLayout : uint8_t { Lines, Pairs };

struct SequenceReadOptions {
  SequenceLayout layout = SequenceLayout::Lines;
  bool header = false;  // the first record names columns and is skipped
};

struct ObservedSequences {
  std::vector<std::string> names;  // the states, in the order first seen
  std::vector<std::vector<int32_t>> sequences;
  // Lines of which every one holds two states: perhaps pairs read as lines.
  bool everyLineHoldsTwo = false;
};

struct SequenceReadResult {
  std::optional<ObservedSequences> data;  // none: `error` says why
  FormatError error;
};

// Refuses an empty file, a file of one state only or without a transition,
// and a pairs file where a sequence comes back after another began.
SequenceReadResult ReadSequences(const QByteArray& bytes, const SequenceReadOptions& options);

// The fitted chain as a network: a state per name in the order first seen,
// the initial ones marked, an arc of the estimate for every transition to
// another state with an estimate above 0 (what a state does not leave stays
// in it, as the propagation keeps it), laid out as an import lays out.
ImportedChain FittedNetwork(const ObservedSequences& observed, const FittedChain& fit);

// The report of a fit as JSON: the options, the states, and per state its
// observations and, per transition, count, estimate, standard error and
// interval.
QByteArray FitReportJson(const ObservedSequences& observed, const FittedChain& fit,
                         const FitOptions& options);
