#pragma once

#include <string>
#include <vector>

#include "study.h"

// A study's points as CSV, the same text for the command-line tool and the
// editor: a header with the swept variables' names, the reported states'
// names and "reason"; then one row per point, numbers as AppendNumber writes
// them (the fewest digits that read back, C locale), an empty cell where a
// state has no value, the reason quoted where CSV needs it.
std::string StudyCsvHeader(const Study& study);
void AppendStudyCsvRow(std::string& out, const StudyPoint& point);
