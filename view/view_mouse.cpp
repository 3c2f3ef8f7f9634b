// Editing modes, cursors, hit testing and the left-button press with its
// drags. A drag is a state of the view between press and release, not a
// loop of its own: painting and other events go on meanwhile.
#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include <QBitmap>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "command_ids.h"
#include "input_dlg.h"
#include "net_draw.h"
#include "qt_draw_context.h"
#include "texts_view.h"
#include "ui_text.h"
#include "variables.h"
#include "wendrel_doc.h"
#include "wendrel_view.h"

namespace {

// A 32 x 32 black-and-white pointer: the arrow with its tip at (1, 1) and an
// emblem for the mode at the lower right.
QCursor MakeModeCursor(EditMode mode) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  const QPointF arrow[] = {{1, 1}, {1, 17}, {5, 13}, {8, 20}, {10, 19}, {7, 12}, {12, 12}};
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(Qt::black);
  p.drawPolygon(arrow, 7);
  QPen ink(Qt::black, 2);
  p.setBrush(Qt::NoBrush);
  // A white halo under the emblem keeps it visible on dark pictures.
  QPen halo(Qt::white, 4);
  auto stroke = [&](const std::function<void()>& draw) {
    p.setPen(halo);
    draw();
    p.setPen(ink);
    draw();
  };
  switch (mode) {
    case ModeNode:
      stroke([&] { p.drawEllipse(QPointF(23, 23), 5, 5); });
      break;
    case ModeArc:
      stroke([&] { p.drawLine(QPointF(17, 29), QPointF(29, 17)); });
      break;
    case ModeComment:
      stroke([&] {
        p.drawLine(QPointF(17, 29), QPointF(23, 16));
        p.drawLine(QPointF(23, 16), QPointF(29, 29));
        p.drawLine(QPointF(19.5, 24), QPointF(26.5, 24));
      });
      break;
    case ModeSelect:
      break;
  }
  p.end();
  return QCursor(QPixmap::fromImage(image), 1, 1);
}

}  // namespace

void CWendrelView::SetMode(EditMode mode) {
  m_mode = mode;
  UpdateCursor();
}

void CWendrelView::UpdateCursor() {
  // Set on the view itself, the viewport and the scroll bars show it too.
  if (m_mode == ModeSelect)
    unsetCursor();
  else
    setCursor(MakeModeCursor(m_mode));
}

bool CWendrelView::OnModeCommand(int id) {
  switch (id) {
    case ID_MODE_SELECT:
      SetMode(ModeSelect);
      return true;
    case ID_MODE_NODE:
      SetMode(ModeNode);
      return true;
    case ID_MODE_ARC:
      SetMode(ModeArc);
      return true;
    case ID_MODE_COMMENT:
      SetMode(ModeComment);
      return true;
    case ID_NEXT_MODE:
      SetMode(static_cast<EditMode>((m_mode + 1) % 4));
      return true;
    default:
      return false;
  }
}

bool CWendrelView::OnUpdateModeCommand(int id, CCmdUI& ui) {
  EditMode mode;
  switch (id) {
    case ID_MODE_SELECT:
      mode = ModeSelect;
      break;
    case ID_MODE_NODE:
      mode = ModeNode;
      break;
    case ID_MODE_ARC:
      mode = ModeArc;
      break;
    case ID_MODE_COMMENT:
      mode = ModeComment;
      break;
    case ID_NEXT_MODE:
      ui.enabled = true;
      return true;
    default:
      return false;
  }
  ui.enabled = true;
  ui.checked = m_mode == mode;
  return true;
}

NodeHandle CWendrelView::HitTestNode(CPoint p) const {
  for (NodeEntry& e : m_doc.GetNetwork().Nodes())
    if (e.m_node.GetBounds().Contains(p)) return NodeHandle(&e);
  return {};
}

ArcHandle CWendrelView::HitTestArc(CPoint p) const {
  CNetwork& net = m_doc.GetNetwork();
  thread_local std::vector<CPoint> position;
  PositionsBySlot(net, position);
  for (ArcEntry& a : net.Arcs())
    if (ArcHitBox(position[a.m_fromSlot], position[a.m_toSlot]).Contains(p)) return ArcHandle(&a);
  return {};
}

void CWendrelView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (m_drag != Drag::None) {
    // The left button cannot go down twice: the release of the drag was lost
    // (to another window, say). End that drag and let this press go.
    EndDrag();
    return;
  }
  if (QWidget* grabber = QWidget::mouseGrabber(); grabber && grabber != viewport()) return;
  OnLButtonDown(event->modifiers() & Qt::ShiftModifier, event->position().toPoint());
  // The commands a drag holds back go grey while it lasts.
  if (m_drag != Drag::None) emit dragStarted();
}

void CWendrelView::OnLButtonDown(bool shift, QPoint point) {
  const CPoint p = DeviceToLogical(point);
  m_lastDevice = point;
  NodeHandle node = HitTestNode(p);
  if (!node) {
    if (const ArcHandle arc = HitTestArc(p)) {
      // The node selection goes in any case; the arc joins or leaves.
      if (!m_doc.SelectedArcs().contains(arc))
        m_doc.SelectArc(arc, shift);
      else if (shift)
        m_doc.DeselectArc(arc);
      return;
    }
    m_doc.ClearSelection();
    switch (m_mode) {
      case ModeSelect:
        m_rubber = {p.x, p.y, p.x, p.y};
        m_drag = Drag::RubberBand;
        Repaint();
        return;
      case ModeNode:
        node = m_doc.AddState(p);
        break;
      case ModeComment:
        CreateComment(p);
        return;
      case ModeArc:
        return;
    }
  }
  PressNode(node, shift, p);
}

void CWendrelView::PressNode(NodeHandle node, bool shift, CPoint p) {
  if (!m_doc.SelectedNodes().contains(node))
    m_doc.SelectNode(node, shift);
  else if (shift)
    m_doc.DeselectNode(node);
  if (m_mode == ModeArc) {
    // The undo step is taken at the press, arc or no arc.
    m_doc.BeginArc();
    m_arcSource = node;
    m_arcTarget = {};
    m_arcStart = m_arcEnd = node->m_node.m_pos;
    m_drag = Drag::Arc;
    return;
  }
  m_prev = p;
  m_drag = Drag::PressedNode;
}

void CWendrelView::CreateComment(CPoint p) {
  CInputDlg dlg(Text(TEXT_VIEW_NEW_COMMENT_CAPTION),
                Text(TEXT_VIEW_COMMENT_PROMPT), QString(), this);
  if (RunDialog(dlg) != QDialog::Accepted) return;
  m_doc.AddComment(p, dlg.m_text.toStdString());
  SetMode(ModeSelect);
}

void CWendrelView::mouseMoveEvent(QMouseEvent* event) {
  if (m_drag == Drag::None) return;
  if (!(event->buttons() & Qt::LeftButton)) {
    // The release went elsewhere; the drag ends where it stands.
    EndDrag();
    return;
  }
  const QPoint point = event->position().toPoint();
  if (point == m_lastDevice) return;  // not a movement
  m_lastDevice = point;
  DragTo(DeviceToLogical(point));
}

void CWendrelView::DragTo(CPoint p) {
  switch (m_drag) {
    case Drag::None:
      return;
    case Drag::PressedNode:
      m_doc.BeginMove();
      m_drag = Drag::Moving;
      [[fallthrough]];
    case Drag::Moving:
      m_doc.MoveSelection(int64_t(p.x) - m_prev.x, int64_t(p.y) - m_prev.y);
      m_prev = p;
      return;  // the document's signal repaints
    case Drag::RubberBand:
      m_rubber.right = p.x;
      m_rubber.bottom = p.y;
      break;
    case Drag::Arc:
      m_arcTarget = HitTestNode(p);
      if (m_arcTarget && m_arcTarget->m_node.m_kind != NODE_COMMENT) p = m_arcTarget->m_node.m_pos;
      m_arcEnd = p;
      break;
  }
  Repaint();
}

void CWendrelView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  EndDrag();
}

void CWendrelView::EndDrag() {
  const Drag drag = m_drag;
  if (drag == Drag::None) return;
  m_drag = Drag::None;
  switch (drag) {
    case Drag::None:
    case Drag::PressedNode:
    case Drag::Moving:
      break;
    case Drag::RubberBand:
      FinishRubberBand();
      Repaint();
      break;
    case Drag::Arc:
      FinishArc();
      Repaint();
      break;
  }
  emit dragEnded();
}

void CWendrelView::FinishRubberBand() {
  CRect r = m_rubber;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  m_doc.SelectNodesIn(r);
}

void CWendrelView::FinishArc() {
  const NodeHandle source = m_arcSource;
  const NodeHandle target = m_arcTarget;
  m_arcSource = m_arcTarget = {};
  m_doc.FinishArc(source, target);
}

void CWendrelView::DrawFeedback(QPainter& painter) {
  if (m_drag != Drag::RubberBand && m_drag != Drag::Arc) return;
  CQtDrawContext dc(painter, Qt::white);
  const RasterOp old = dc.SetRop2(RasterOp::Not);
  if (m_drag == Drag::RubberBand)
    DrawFrame(dc, m_rubber);
  else
    DrawLine(dc, m_arcStart, m_arcEnd);
  dc.SetRop2(old);
}

void CWendrelView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double-click arrives as this event alone and acts
  // on what the first press selected.
  if (event->button() != Qt::LeftButton || m_drag != Drag::None) return;
  OnLButtonDblClk();
}

void CWendrelView::contextMenuEvent(QContextMenuEvent* event) {
  if (m_drag != Drag::None) return;
  NodeHandle node;
  QPoint where = event->globalPos();
  if (event->reason() == QContextMenuEvent::Mouse) {
    node = HitTestNode(DeviceToLogical(event->pos()));
  } else if (m_doc.SelectedNodes().size() == 1) {
    // From the keyboard: the one selected node, the menu at its place.
    node = *m_doc.SelectedNodes().begin();
    where = viewport()->mapToGlobal(GetMapping().LogicalToDevice(node->m_node.m_pos));
  }
  // Only states have a menu (a node of kind 2 or more is no state).
  if (!node || !IsStateKind(node->m_node.m_kind)) return;
  event->accept();
  QMenu menu(this);
  QAction* target = menu.addAction(Text(TEXT_VIEW_SET_TARGET));
  // The node must still be there when the menu closes: an edit that removes
  // nodes closes the menu first.
  connect(&m_doc, &CWendrelDoc::structureChanged, &menu, &QMenu::close);
  connect(&m_doc, &CWendrelDoc::documentReset, &menu, &QMenu::close);
  if (menu.exec(where) == target) emit analysisTargetChosen(node);
}
