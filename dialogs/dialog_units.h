#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QDialog;
class QWidget;

// The font every dialog uses: a proportional gothic face that has the
// Japanese glyphs, at 9 points.
QFont DialogFont();

// Converts dialog-template units to pixels from a font, so that a layout
// keeps its proportions at any font size: one horizontal unit is a quarter of
// the font's average character width, one vertical unit an eighth of its
// height. Under the English interface a horizontal unit is half as wide
// again.
class CDialogUnits {
 public:
  explicit CDialogUnits(const QFont& font);

  int X(int units) const;
  int Y(int units) const;
  QRect Rect(int x, int y, int w, int h) const;
  QSize Size(int w, int h) const;

  // Gives the dialog the font and a fixed client size of w by h units.
  void SetUp(QWidget* dialog, int w, int h) const;

  int BaseX() const { return m_baseX; }
  int BaseY() const { return m_baseY; }

 private:
  QFont m_font;
  int m_baseX;
  int m_baseY;
};

// The "OK" (default) and "ｷｬﾝｾﾙ" buttons every dialog has, at the given
// places, bound to the dialog's accept and reject. Created where it is
// called, so they take that place in the tab order.
void AddOkCancel(QDialog* dialog, const QRect& ok, const QRect& cancel);

// Under the English interface, widens each label and check box of a laid-out
// dialog (and of its group boxes) whose text is cut, as far as its text needs
// and the room beside it allows: up to the next control on its right or the
// edge. The Japanese layout is left exactly as it is.
void FitTextsToRoom(QWidget* dialog);
