/*
 * Builds a form of two bounded number boxes above OK and Cancel, which end the dialog as accepted
 * or rejected; the boxes themselves hold the chosen size.
 */
#include "plot_image_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

#include "texts_dialogs.h"
#include "texts_plot.h"
#include "ui_text.h"

namespace {

QSpinBox* SideBox(int value, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  // The range comes before the value: a new QSpinBox stops at 99, so a width of 1200 set first
  // would end up as 100. A suggestion out of range moves to the nearer limit.
  box->setRange(CPlotImageSizeDialog::kSmallest, CPlotImageSizeDialog::kLargest);
  box->setValue(value);
  box->setSuffix(Text(plot_text::kPixels));
  box->setAccelerated(true);
  return box;
}

}  // namespace

CPlotImageSizeDialog::CPlotImageSizeDialog(QSize suggestion, QWidget* parent) : QDialog(parent) {
  setWindowTitle(Text(plot_text::kImageSizeCaption));
  m_width = SideBox(suggestion.width(), this);
  m_height = SideBox(suggestion.height(), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Text(texts::kOk));
  buttons->button(QDialogButtonBox::Cancel)->setText(Text(texts::kCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QFormLayout(this);
  layout->addRow(Text(plot_text::kImageWidth), m_width);
  layout->addRow(Text(plot_text::kImageHeight), m_height);
  layout->addRow(buttons);
}

// Reads the boxes as they stand, even after Cancel, so the caller has to look at the dialog's
// result first.
QSize CPlotImageSizeDialog::ChosenSize() const {
  return {m_width->value(), m_height->value()};
}
