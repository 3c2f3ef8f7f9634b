#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "network.h"

// The position of `seq` in the ascending `seqs`, or -1.
int FindSeq(const std::vector<uint64_t>& seqs, uint64_t seq);

// The states of a network as they were at one moment, in node-list order:
// row i is state i of the chain taken from the network at that moment.
struct StateRows {
  // Valid only while the network keeps the structure it had.
  std::vector<NodeHandle> handles;
  // Creation numbers, which outlive edits: ascending, as the list is.
  std::vector<uint64_t> seqs;
  std::vector<std::string> names;

  int Count() const { return static_cast<int>(seqs.size()); }
  // The row of the state with creation number `seq`, or -1.
  int Find(uint64_t seq) const { return FindSeq(seqs, seq); }
};

// Handles are made from the entries, hence the network that is not const.
StateRows ReadStateRows(CNetwork& net);
