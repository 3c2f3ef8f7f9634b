#pragma once

#include <vector>

#include <QFont>
#include <QGraphicsItem>
#include <QPen>
#include <QString>

class QGraphicsLineItem;
class QGraphicsSimpleTextItem;

// The legend beside the plot: each curve's line as it is drawn (its colour
// and its dashes) and its name, in as many columns as there is room for.
// When not every curve fits, the last place says how many more there are,
// and its tool tip names them.
class CPlotLegend : public QGraphicsItem {
 public:
  struct Entry {
    QString name;
    QPen pen;
  };

  explicit CPlotLegend(QGraphicsItem* parent = nullptr);
  ~CPlotLegend() override;

  void SetEntries(std::vector<Entry> entries);
  void SetFont(const QFont& font);
  void SetTextColor(const QColor& color);
  // Lays the entries out in `height`, taking at most a share of `width` (the
  // chart's); returns the width taken.
  qreal Arrange(qreal width, qreal height);
  qreal Height() const { return m_size.height(); }

  // What is shown: the first Shown() entries, each with its line and its
  // name; More() counts the rest (null when all are shown).
  int Shown() const { return static_cast<int>(m_swatches.size()); }
  const std::vector<QGraphicsLineItem*>& Swatches() const { return m_swatches; }
  const std::vector<QGraphicsSimpleTextItem*>& Names() const { return m_names; }
  QGraphicsSimpleTextItem* More() const { return m_more; }

  // The data key of a text item that is aligned at its left edge.
  static constexpr int kLeftAlignedKey = 0x57454e;

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  void Clear();
  QGraphicsSimpleTextItem* AddText(const QString& text, QPointF at, qreal rowHeight);

  std::vector<Entry> m_entries;
  QFont m_font;
  QColor m_textColor = Qt::black;
  QSizeF m_size;
  std::vector<QGraphicsLineItem*> m_swatches;
  std::vector<QGraphicsSimpleTextItem*> m_names;
  QGraphicsSimpleTextItem* m_more = nullptr;
};

// A name on one line: line breaks and other control characters as spaces.
QString OneLine(const QString& text);
