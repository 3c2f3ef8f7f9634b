#pragma once

#include <cstddef>
#include <vector>

#include "network.h"
#include "option_settings.h"

// How nodes without a position get one.
enum class LayoutMethod {
  None,           // every node had one
  Layered,        // Graphviz dot: ranks along the arcs, for up to a few hundred nodes
  ForceDirected,  // Graphviz sfdp with overlaps removed, up to a few thousand
  Grid,           // rows and columns in node-list order, for anything larger
};

LayoutMethod ChooseLayoutMethod(size_t nodes, size_t arcs);

// Places every node whose entry of `positioned` (by node-list position) is
// false, keeping the others where they are: the new ones go below them, apart
// from each other and from them, with each state's label in the room it
// takes. Coordinates stay at 0 or more and within the 32-bit range. Falls
// back to the grid if Graphviz fails.
LayoutMethod LayOutNodes(CNetwork& network, const std::vector<bool>& positioned);
// Forces a method, for tests and benchmarks; None lays out nothing.
LayoutMethod LayOutNodes(CNetwork& network, const std::vector<bool>& positioned,
                         LayoutMethod method);

// Grows the drawing area to hold every node with its label, and lowers the
// zoom so that the scaled area stays within what the view can show.
void FitDrawingArea(const CNetwork& network, COptionDlg& settings, double* zoom);
