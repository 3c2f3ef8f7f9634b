#include "info_line.h"

#include <string_view>

#include "net_draw.h"
#include "network.h"
#include "texts_view.h"
#include "ui_text.h"

namespace {

// Names are shown as "%s" shows them: up to the first NUL byte.
std::string_view AsCString(const std::string& s) {
  return std::string_view(s.c_str());
}

// A piece of the line in the interface language.
std::string Piece(const char* text) {
  return Text(text).toStdString();
}

}  // namespace

std::string InfoLine(const CNetwork& network, const std::set<NodeHandle>& selNodes,
                     const std::set<ArcHandle>& selArcs) {
  if (selNodes.size() == 1) {
    const CNetNode& node = (*selNodes.begin())->m_node;
    if (node.m_kind == NODE_COMMENT) return {};
    return Piece(TEXT_VIEW_INFO_STATE) + std::string(AsCString(node.m_name)) +
           Piece(TEXT_VIEW_INFO_STATE_PROB) + FormatG(node.m_prob) +
           Piece(TEXT_VIEW_INFO_STATE_TIME) +
           (node.m_time >= 0 ? FormatG(node.m_time) : std::string(TEXT_VIEW_INFO_NO_TIME));
  }
  if (selArcs.size() == 1) {
    const CNetArc& arc = (*selArcs.begin())->m_arc;
    std::string text = Piece(TEXT_VIEW_INFO_ARC_PROB) + FormatG(arc.m_prob);
    if (!arc.m_var.empty()) text += " (" + std::string(AsCString(arc.m_var)) + ")";
    return text;
  }
  return Piece(TEXT_VIEW_INFO_STATE_COUNT) + std::to_string(network.CountStates()) +
         Piece(TEXT_VIEW_INFO_ARC_COUNT) + std::to_string(network.ArcCount());
}
