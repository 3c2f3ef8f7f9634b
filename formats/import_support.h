#pragma once

#include <vector>

#include "chain_file.h"

// The end of every import. Nodes without a place (false in `positioned`, by
// node-list position) are laid out; the drawing area is fitted when the file
// had none of its own or nodes were laid out; a file without a window gets
// one that shows the drawing; rows that are not probabilities are warned
// about.
void FinishImport(ImportedChain& chain, const std::vector<bool>& positioned, bool fileHasArea,
                  bool fileHasWindow = false);

// An import that failed at `error`.
inline ImportResult Failed(FormatError error) {
  ImportResult r;
  r.error = std::move(error);
  return r;
}
