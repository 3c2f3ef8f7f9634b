#pragma once

#include <functional>
#include <optional>

#include <QAbstractScrollArea>
#include <QString>

#include "command_target.h"
#include "geometry.h"
#include "network.h"
#include "view_mapping.h"
#include "zoom_limits.h"

class CWendrelDoc;
class QDialog;
class QPainter;
class QPrinter;

enum EditMode { ModeSelect = 0, ModeNode = 1, ModeArc = 2, ModeComment = 3 };

// The one view of the main window: draws the live network, scrolls and zooms
// over it, and edits it with the mouse. Everything it draws is read from the
// document at each paint; its own state is the editing mode and the drag in
// progress.
class CWendrelView : public QAbstractScrollArea, public CCmdTarget {
  Q_OBJECT

 public:
  explicit CWendrelView(CWendrelDoc& doc, QWidget* parent = nullptr);
  ~CWendrelView() override;

  CWendrelDoc& GetDocument() const { return m_doc; }

  // A new or opened document: select mode, background, scroll range.
  void OnInitialUpdate();

  bool OnCommand(int id) override;
  bool OnUpdateCommand(int id, CCmdUI& ui) override;

  // Geometry and zoom (view_geometry.cpp).
  CViewMapping GetMapping() const;
  CPoint DeviceToLogical(QPoint device) const { return GetMapping().DeviceToLogical(device); }
  // The logical point under the mouse pointer when the pointer is over the
  // drawing (no other window in between); none otherwise.
  std::optional<CPoint> PointerPosition() const;
  // The logical point at the top left of the part of the drawing shown.
  CPoint VisibleTopLeft() const;
  // Scroll range = the scaled size, page step a tenth, line step a hundredth.
  void ApplyScrollSizes();
  void OnZoomIn();
  void OnZoomOut();
  void OnZoomFree();

  // Painting (view_paint.cpp). Draws the whole drawing area scaled to fit
  // `printableArea` (device units of the painter's device), as on screen,
  // selection marks included, and refreshes the info line.
  void PaintForPrinter(QPainter& painter, const QRect& printableArea);

  // Editing mode and mouse (view_mouse.cpp).
  EditMode GetMode() const { return m_mode; }
  void SetMode(EditMode mode);
  // True from a left-button press on the view to its release.
  bool IsDragging() const { return m_drag != Drag::None; }
  // Ends a drag in progress as its release would; the main window calls it
  // before closing or replacing the document, so that no drag outlives them.
  void EndDrag();
  // The first node (or arc) in list order whose bounds hold the point.
  NodeHandle HitTestNode(CPoint p) const;
  ArcHandle HitTestArc(CPoint p) const;

  // Editing commands (view_edit.cpp). Copy, Cut and Paste need the
  // clipboard's formats and are the application's; the view only holds them
  // back during a drag.
  void OnLButtonDblClk();
  void OnEditSelectAll();
  void OnOptions();
  // The document size, in logical units, that the view shows whole without
  // scroll bars at the current zoom: what the options' fit button proposes.
  QSize FitArea() const;

  // Printing (wendrel_view_print.cpp). A job is one page: the whole drawing
  // area fitted to the printable area, whatever the zoom and scroll. The
  // printer is the one the application keeps for the run; its dialogs run
  // through RunDialog.
  // The print dialog, then the page. False when nothing was printed;
  // `failed` then tells a printer that could not start from a cancel.
  bool OnFilePrint(QPrinter& printer, bool* failed = nullptr);
  // The page on the printer as it is set, without a dialog; false when the
  // printer could not start.
  bool PrintPage(QPrinter& printer);
  // The page in a preview window.
  void OnFilePrintPreview(QPrinter& printer);

  // Modal dialogs run through this; tests put in a runner that fills the
  // dialog and returns its result without showing it.
  using DialogRunner = std::function<int(QDialog&)>;
  void SetDialogRunner(DialogRunner runner);

 signals:
  // The info line for the status bar's message pane, after every paint.
  void messageText(const QString& text);
  // A drag has started: some commands wait until it ends.
  void dragStarted();
  // A drag has ended, whatever ended it: the commands it held back are free
  // again.
  void dragEnded();
  // The user chose a state, from its context menu, as the target of the
  // analysis (its hitting probabilities and passage times).
  void analysisTargetChosen(NodeHandle state);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int RunDialog(QDialog& dialog);
  // Sets the zoom if the scaled size stays within the limits asked for.
  bool TrySetZoom(double zoom, ZoomLimit limit);
  void Repaint();
  // The network, its marks and the drag feedback on a mapped painter.
  void OnDraw(QPainter& painter, const QColor& textBackground);

  // What a left-button press has turned into, until its release.
  enum class Drag {
    None,
    PressedNode,  // on a node, no movement yet
    Moving,       // moving the selected nodes
    RubberBand,   // selecting by a rectangle
    Arc,          // drawing an arc from a node
  };

  void OnLButtonDown(bool shift, QPoint point);
  void PressNode(NodeHandle node, bool shift, CPoint p);
  void CreateComment(CPoint p);
  void DragTo(CPoint p);
  void FinishRubberBand();
  void FinishArc();
  // The rubber band or the arc line, inverted over the painted network.
  void DrawFeedback(QPainter& painter);
  void UpdateCursor();
  // Commands that change the network, the selection or the mapping wait
  // while a drag holds handles into the network.
  static bool IsHeldDuringDrag(int id);
  bool OnModeCommand(int id);
  bool OnUpdateModeCommand(int id, CCmdUI& ui);

  CWendrelDoc& m_doc;
  DialogRunner m_runDialog;
  QString m_infoLine;  // as the last paint wrote it
  bool m_infoLineStale = true;
  EditMode m_mode = ModeSelect;
  Drag m_drag = Drag::None;
  QPoint m_lastDevice;     // the last pointer position of the drag
  CPoint m_prev;           // moving: where the last step ended
  CRect m_rubber;          // (press point, pointer), not normalised
  NodeHandle m_arcSource;  // arc: the pressed node
  NodeHandle m_arcTarget;  // arc: the node under the last movement
  CPoint m_arcStart;
  CPoint m_arcEnd;
};
