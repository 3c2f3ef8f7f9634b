// Printing and print preview: always one page.
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "wendrel_view.h"

bool CWendrelView::PrintPage(QPrinter& printer) {
  // Whatever range was asked for, the job has its one page.
  printer.setPrintRange(QPrinter::AllPages);
  printer.setFromTo(0, 0);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // The painter's origin is the printable area's top-left corner, and the
  // device's size is that area in printer pixels.
  PaintForPrinter(painter, QRect(0, 0, printer.width(), printer.height()));
  return painter.end();
}

bool CWendrelView::OnFilePrint(QPrinter& printer, bool* failed) {
  if (failed) *failed = false;
  QPrintDialog dialog(&printer, this);
  dialog.setMinMax(1, 1);
  if (RunDialog(dialog) != QDialog::Accepted) return false;
  const bool printed = PrintPage(printer);
  if (failed) *failed = !printed;
  return printed;
}

void CWendrelView::OnFilePrintPreview(QPrinter& printer) {
  QPrintPreviewDialog preview(&printer, this);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* target) {
    QPainter painter(target);
    PaintForPrinter(painter, QRect(0, 0, target->width(), target->height()));
  });
  RunDialog(preview);
}
