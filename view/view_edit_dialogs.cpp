// Editing through dialogs: the double-click on the selection and the
// options command.
#include <climits>
#include <cmath>

#include "arc_dlg.h"
#include "input_dlg.h"
#include "net_draw.h"
#include "node_dlg.h"
#include "option_dlg_editor.h"
#include "texts_view.h"
#include "ui_text.h"
#include "variables.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

void CWendrelView::OnLButtonDblClk() {
  const auto& nodes = m_doc.SelectedNodes();
  if (nodes.size() == 1) {
    const NodeHandle node = *nodes.begin();
    const CNetNode& n = node->m_node;
    if (n.m_kind == NODE_COMMENT) {
      CInputDlg dlg(Text(TEXT_VIEW_COMMENT_CAPTION),
                    Text(TEXT_VIEW_COMMENT_PROMPT), QString::fromStdString(n.m_name),
                    this);
      if (RunDialog(dlg) != QDialog::Accepted) return;
      // Nothing can change the document under a modal dialog; should it
      // ever, the node is no longer ours to write.
      if (nodes.size() != 1 || *nodes.begin() != node) return;
      m_doc.SetCommentText(node, dlg.m_text.toStdString());
      return;
    }
    CNodeDlg dlg(window());
    dlg.m_nodeName = QString::fromStdString(n.m_name);
    dlg.m_probText = QString::fromStdString(FormatG(n.m_prob));
    dlg.m_meanTime = n.m_time;
    dlg.m_isInitial = n.m_kind == NODE_INITIAL ? 1 : 0;
    if (RunDialog(dlg) != QDialog::Accepted) return;
    if (nodes.size() != 1 || *nodes.begin() != node) return;
    m_doc.SetNodeProperties(node, dlg.m_nodeName.toStdString(), dlg.m_isInitial != 0);
    return;
  }
  const auto& arcs = m_doc.SelectedArcs();
  if (arcs.size() != 1) return;
  const ArcHandle handle = *arcs.begin();
  const CNetArc& arc = handle->m_arc;
  CArcDlg dlg(window());
  dlg.m_colorButton.m_buttonColor = static_cast<uint32_t>(arc.m_color);
  dlg.m_probText = QString::fromStdString(arc.m_var.empty() ? FormatG(arc.m_prob) : arc.m_var);
  if (RunDialog(dlg) != QDialog::Accepted) return;
  if (arcs.size() != 1 || *arcs.begin() != handle) return;
  m_doc.SetArcProperties(handle, static_cast<int32_t>(dlg.m_colorButton.m_buttonColor),
                         dlg.m_probText.toStdString());
}

QSize CWendrelView::FitArea() const {
  // The largest document size whose scaled size fits the viewport without
  // scroll bars at the current zoom.
  const QSize pixels = maximumViewportSize();
  const double zoom = m_doc.GetZoom();
  auto side = [zoom](int available) {
    if (!(zoom > 0) || !std::isfinite(zoom)) return available;
    double units = std::floor(available / zoom);
    while (units > 0 && std::trunc(units * zoom) > available) --units;
    return static_cast<int>(std::min(units, double(INT_MAX)));
  };
  return QSize(side(pixels.width()), side(pixels.height()));
}

void CWendrelView::OnOptions() {
  COptionDlgEditor dlg(m_doc.Settings(), window());
  dlg.SetFitArea([this] { return FitArea(); });
  if (RunDialog(dlg) != QDialog::Accepted) return;
  m_doc.ApplySettings();
}
