// Editing through dialogs: the double-click on the selection and the
// options command.
#include <climits>
#include <cmath>

#include "arc_dlg.h"
#include "input_dlg.h"
#include "net_draw.h"
#include "node_dlg.h"
#include "options_window.h"
#include "texts_view.h"
#include "variables.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

void CWendrelView::OnLButtonDblClk() {
  auto& nodes = m_doc.m_selNodes;
  if (nodes.size() == 1) {
    const NodeHandle node = *nodes.begin();
    CNetNode& n = node->m_node;
    if (n.m_kind == NODE_COMMENT) {
      CInputDlg dlg(QString::fromUtf8(TEXT_VIEW_COMMENT_CAPTION),
                    QString::fromUtf8(TEXT_VIEW_COMMENT_PROMPT), QString::fromStdString(n.m_name),
                    this);
      if (RunDialog(dlg) != QDialog::Accepted) return;
      // Nothing can change the document under a modal dialog; should it
      // ever, the node is no longer ours to write.
      if (nodes.size() != 1 || *nodes.begin() != node) return;
      // The text joins the most recent undo step: no snapshot of its own.
      n.m_name = dlg.m_text.toStdString();
      m_doc.AfterEdit();
      Repaint();
      return;
    }
    CNodeDlg dlg(window());
    dlg.m_nodeName = QString::fromStdString(n.m_name);
    dlg.m_probText = QString::fromStdString(FormatG(n.m_prob));
    dlg.m_meanTime = n.m_time;
    dlg.m_isInitial = n.m_kind == NODE_INITIAL ? 1 : 0;
    if (RunDialog(dlg) != QDialog::Accepted) return;
    if (nodes.size() != 1 || *nodes.begin() != node) return;
    m_doc.PushSnapshot(CWendrelDoc::HISTORY_LIMIT);
    n.m_name = dlg.m_nodeName.toStdString();
    if (dlg.m_isInitial) {
      // At most one initial state: every other one becomes a plain state.
      for (NodeEntry& e : m_doc.GetNetwork().Nodes())
        if (e.m_node.m_kind < NODE_COMMENT) e.m_node.m_kind = NODE_STATE;
      n.m_kind = NODE_INITIAL;
    } else {
      n.m_kind = NODE_STATE;
    }
    m_doc.AfterEdit();
    Repaint();
    return;
  }
  auto& arcs = m_doc.m_selArcs;
  if (arcs.size() != 1) return;
  const ArcHandle handle = *arcs.begin();
  CNetArc& arc = handle->m_arc;
  CArcDlg dlg(window());
  dlg.m_colorButton.m_buttonColor = static_cast<uint32_t>(arc.m_color);
  dlg.m_probText = QString::fromStdString(arc.m_var.empty() ? FormatG(arc.m_prob) : arc.m_var);
  if (RunDialog(dlg) != QDialog::Accepted) return;
  if (arcs.size() != 1 || *arcs.begin() != handle) return;
  m_doc.PushSnapshot(CWendrelDoc::HISTORY_LIMIT);
  arc.m_color = static_cast<int32_t>(dlg.m_colorButton.m_buttonColor);
  ApplyArcProbabilityText(arc, dlg.m_probText.toStdString(), m_doc.m_settings.m_variables);
  m_doc.AfterEdit();
  Repaint();
}

QSize CWendrelView::FitArea() const {
  // The largest document size whose scaled size fits the viewport without
  // scroll bars at the current zoom.
  const QSize pixels = maximumViewportSize();
  const double zoom = m_doc.m_zoom;
  auto side = [zoom](int available) {
    if (!(zoom > 0) || !std::isfinite(zoom)) return available;
    double units = std::floor(available / zoom);
    while (units > 0 && std::trunc(units * zoom) > available) --units;
    return static_cast<int>(std::min(units, double(INT_MAX)));
  };
  return QSize(side(pixels.width()), side(pixels.height()));
}

void CWendrelView::OnOptions() {
  COptionsWindow dlg(m_doc.m_settings, window());
  dlg.SetFitArea([this] { return FitArea(); });
  if (RunDialog(dlg) != QDialog::Accepted) return;
  // Settings are not part of the history: no snapshot.
  m_doc.LoadBackground();
  ApplyScrollSizes();
  m_doc.BindVariables();
  m_doc.AfterEdit();
  Repaint();
}
