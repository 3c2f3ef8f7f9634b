#pragma once

#include <set>
#include <string>
#include <vector>

#include "draw_context.h"
#include "network.h"

// The grey of the selection marks, 0x00BBGGRR.
inline constexpr uint32_t SELECTION_GREY = 0x808080;
// Length of an arrowhead along its arc, in logical units.
inline constexpr int ARROW_LENGTH = 15;

// Outlines ArcHitBox(from, to) with the pen the caller selected.
void DrawArcSelection(CDrawContext& dc, CPoint from, CPoint to);
// A line from (x1, y1) to (x2, y2) in the current pen and a filled black
// arrowhead `len` long at (x2, y2); no arrowhead on a line shorter than `len`.
void DrawArrow(CDrawContext& dc, int x1, int y1, int x2, int y2, int len);
// Feedback shapes, drawn in the caller's raster operation; they change nothing
// of the context but its current position.
void DrawLine(CDrawContext& dc, CPoint a, CPoint b);
void DrawFrame(CDrawContext& dc, const CRect& r);

// What a paint shows besides the background picture.
struct NetworkDrawing {
  const CNetwork* m_network = nullptr;
  bool m_showNodeInfo = true;
  bool m_showArcInfo = true;
  const std::set<NodeHandle>* m_selNodes = nullptr;  // may be null: nothing selected
  const std::set<ArcHandle>* m_selArcs = nullptr;
};

// Nodes, then arcs, then the grey selection marks, each in list order.
void DrawNetwork(CDrawContext& dc, const NetworkDrawing& drawing);

// A rectangle that holds everything DrawNetwork draws of the nodes and arcs
// (not the selection marks); labels are given room for their widest glyphs.
// For an empty network, (0, 0, 0, 0).
CExtent DrawingExtent(const NetworkDrawing& drawing);

// Every node's position, at the index of its slot. Passes over all arcs read
// the ends' positions from here rather than through the arcs' handles: the
// node entries lie scattered in memory, and on a large network fetching them
// costs most of such a pass. `positions` is refilled (its storage reused).
void PositionsBySlot(const CNetwork& network, std::vector<CPoint>& positions);

// An arc's label as drawn: the name of its variable, or its probability
// with two decimals.
std::string ArcLabelText(const CNetArc& arc);

// Numbers as printf writes them in the C locale, whatever the process locale:
// "%g" and "%.<decimals>f".
std::string FormatG(double value);
std::string FormatFixed(double value, int decimals);
