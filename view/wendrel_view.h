#pragma once

#include <functional>

#include <QAbstractScrollArea>
#include <QString>

#include "command_target.h"
#include "geometry.h"
#include "network.h"
#include "view_mapping.h"

class CWendrelDoc;
class QDialog;
class QPainter;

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
  // Scroll range = the scaled size, page step a tenth, line step a hundredth.
  void ApplyScrollSizes();
  void OnZoomIn();
  void OnZoomOut();
  void OnZoomFree();

  // Painting (view_paint.cpp). Draws the whole drawing area scaled to fit
  // `printableArea` (device units of the painter's device), as on screen,
  // selection marks included, and refreshes the info line.
  void PaintForPrinter(QPainter& painter, const QRect& printableArea);

  // Modal dialogs run through this; tests put in a runner that fills the
  // dialog and returns its result without showing it.
  using DialogRunner = std::function<int(QDialog&)>;
  void SetDialogRunner(DialogRunner runner);

 signals:
  // The info line for the status bar's message pane, after every paint.
  void messageText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  int RunDialog(QDialog& dialog);
  // Sets the zoom if the scaled size stays within the limits asked for.
  bool TrySetZoom(double zoom, bool checkLow, bool checkHigh);
  void Repaint();
  // The network, its marks and the drag feedback on a mapped painter.
  void OnDraw(QPainter& painter, const QColor& textBackground);

  CWendrelDoc& m_doc;
  DialogRunner m_runDialog;
};
