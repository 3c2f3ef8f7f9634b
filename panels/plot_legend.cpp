/*
 * Lays out a legend as child items of one graphics item that draws nothing itself. The setters
 * only store entries, font and colour; what is on screen changes at the next Arrange, which
 * deletes all children and builds them anew for the given room. Arrange first measures the
 * shortened names, then settles the number of columns, then places the items, and leaves the size
 * that boundingRect and Height report.
 */
#include "plot_legend.h"

#include <algorithm>
#include <cmath>

#include <QBrush>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>

#include "texts_plot.h"
#include "ui_text.h"

namespace {

// Long enough for two dashes and the gaps of the widest pattern.
constexpr qreal kSwatch = 28;
constexpr qreal kSwatchGap = 6;
constexpr qreal kColumnGap = 12;
// The legend takes at most this share of the chart's width.
constexpr qreal kWidthShare = 0.45;
// A longer name is cut short, ending in "…".
constexpr qreal kNameShare = 0.25;
constexpr qreal kShortestName = 60;
// Names of hidden curves in the tool tip of the last place.
constexpr int kTipNames = 30;

}  // namespace

// Replaces character for character, so the length stays the same: a tab becomes one space, "\r\n"
// two.
QString OneLine(const QString& text) {
  QString line = text;
  for (QChar& c : line)
    if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
        c == QChar::ParagraphSeparator)
      c = QLatin1Char(' ');
  return line;
}

CPlotLegend::CPlotLegend(QGraphicsItem* parent) : QGraphicsItem(parent) {
  setFlag(ItemHasNoContents);
}

CPlotLegend::~CPlotLegend() = default;

void CPlotLegend::SetEntries(std::vector<Entry> entries) {
  m_entries = std::move(entries);
  for (Entry& e : m_entries) e.name = OneLine(e.name);
}

void CPlotLegend::SetFont(const QFont& font) {
  m_font = font;
}

void CPlotLegend::SetTextColor(const QColor& color) {
  m_textColor = color;
}

// childItems() returns a list of its own, so the children can leave their parent while the loop
// runs. The pointers kept here go with them, as they would dangle otherwise.
void CPlotLegend::Clear() {
  for (QGraphicsItem* item : childItems()) delete item;
  m_swatches.clear();
  m_names.clear();
  m_more = nullptr;
}

QGraphicsSimpleTextItem* CPlotLegend::AddText(const QString& text, QPointF at, qreal rowHeight) {
  auto* item = new QGraphicsSimpleTextItem(text, this);
  item->setFont(m_font);
  item->setBrush(m_textColor);
  item->setData(kLeftAlignedKey, true);
  item->setPos(at.x(), at.y() + (rowHeight - item->boundingRect().height()) / 2);
  return item;
}

qreal CPlotLegend::Arrange(qreal width, qreal height) {
  // Has to come before m_size changes: boundingRect depends on it, and the scene must learn of the
  // change while the old rectangle still holds.
  prepareGeometryChange();
  Clear();
  m_size = {};
  const int n = static_cast<int>(m_entries.size());
  if (n == 0) return 0;

  const QFontMetricsF metrics(m_font);
  const qreal rowHeight = std::ceil(metrics.height()) + 3;
  // One row at least, even when the height is too small or negative, so the divisions by rows
  // below hold.
  const int rows = std::max(1, static_cast<int>(height / rowHeight));
  // A chart 800 wide allows names of 200; one 200 wide allows 60, not 50.
  const qreal longestName = std::max(kShortestName, width * kNameShare);
  std::vector<QString> names;
  std::vector<qreal> nameWidths;
  for (const Entry& e : m_entries) {
    names.push_back(metrics.elidedText(e.name, Qt::ElideRight, longestName));
    nameWidths.push_back(metrics.horizontalAdvance(names.back()));
  }
  const QString moreText = Text(plot_text::kMoreCurves).arg(n);  // the widest it can be
  const qreal moreWidth = metrics.horizontalAdvance(moreText);

  // Columns of `rows` places, filled down then across; as many as the
  // curves need, while the legend keeps to its share of the chart.
  const auto columnWidth = [&](int column, int shown, bool more) {
    qreal widest = 0;
    for (int i = column * rows; i < std::min(shown, (column + 1) * rows); ++i)
      widest = std::max(widest, kSwatch + kSwatchGap + nameWidths[static_cast<size_t>(i)]);
    // The place after the last shown entry holds the count of the rest, so its column must be wide
    // enough for that text too.
    if (more && (shown / rows) == column) widest = std::max(widest, moreWidth);
    return widest;
  };
  const auto layoutWidth = [&](int columns, int shown, bool more) {
    qreal total = 0;
    for (int c = 0; c < columns; ++c) total += columnWidth(c, shown, more) + (c ? kColumnGap : 0);
    return total;
  };
  // The first column is taken however wide it is; only further ones must keep within the share.
  int columns = 1;
  while (columns * rows < n &&
         layoutWidth(columns + 1, std::min(n, (columns + 1) * rows), false) <= width * kWidthShare)
    ++columns;
  const bool more = columns * rows < n;
  // The count of the rest takes the last place: 25 curves in 2 columns of 10 rows show 19 entries
  // and count 6. With a single place, no entry is shown, just the count.
  const int shown = more ? columns * rows - 1 : n;

  qreal x = 0;
  for (int c = 0; c < columns; ++c) {
    const qreal columnW = columnWidth(c, shown, more);
    for (int r = 0; r < rows; ++r) {
      const int i = c * rows + r;
      const QPointF at(x, r * rowHeight);
      if (i < shown) {
        const Entry& e = m_entries[static_cast<size_t>(i)];
        const qreal y = at.y() + rowHeight / 2;
        auto* swatch = new QGraphicsLineItem(x + 1, y, x + kSwatch - 1, y, this);
        QPen pen = e.pen;
        // QPen's default square cap lengthens every dash by the pen's width, which would narrow
        // the gaps that tell the patterns apart.
        pen.setCapStyle(Qt::FlatCap);
        swatch->setPen(pen);
        m_swatches.push_back(swatch);
        m_names.push_back(AddText(names[static_cast<size_t>(i)],
                                  at + QPointF(kSwatch + kSwatchGap, 0), rowHeight));
      } else if (i == shown && more) {
        m_more = AddText(Text(plot_text::kMoreCurves).arg(n - shown), at, rowHeight);
        QStringList hidden;
        // The tool tip takes the names from the entries, so they appear in full rather than
        // shortened.
        for (int h = shown; h < std::min(n, shown + kTipNames); ++h)
          hidden << m_entries[static_cast<size_t>(h)].name;
        if (n - shown > kTipNames) hidden << QStringLiteral("…");
        m_more->setToolTip(hidden.join(QLatin1Char('\n')));
      }
    }
    x += columnW + kColumnGap;
  }
  // Columns fill downwards, so the first is the tallest: 4 entries in 10 rows use 4 rows, 12 use
  // all 10.
  const int usedRows = std::min(rows, shown + (more ? 1 : 0));
  // The loop adds a gap after the last column as well, which is taken off here.
  m_size = QSizeF(x - kColumnGap, usedRows * rowHeight);
  return m_size.width();
}

QRectF CPlotLegend::boundingRect() const {
  return QRectF(QPointF(0, 0), m_size);
}

void CPlotLegend::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}
