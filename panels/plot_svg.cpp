#include "plot_svg.h"

#include <vector>

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QRawFont>
#include <QSvgGenerator>

namespace {

// A text item of the scene, hidden while the rest is drawn.
struct SceneText {
  QGraphicsItem* item;
  QString text;
  QFont font;
  QColor color;
  SvgTextAnchor anchor;
};

bool ReadText(QGraphicsItem* item, SceneText* text) {
  if (auto* rich = qobject_cast<QGraphicsTextItem*>(item->toGraphicsObject())) {
    *text = {item, rich->toPlainText(), rich->font(), rich->defaultTextColor(), {}};
    return true;
  }
  if (auto* simple = dynamic_cast<QGraphicsSimpleTextItem*>(item)) {
    *text = {item, simple->text(), simple->font(), simple->brush().color(), {}};
    return true;
  }
  return false;
}

QString Number(qreal v) {
  return QString::number(v, 'g', 7);
}

QString Attribute(const char* name, const QString& value) {
  return QStringLiteral(" %1=\"%2\"").arg(QLatin1String(name), XmlText(value));
}

// One <text> element for `t`, in the coordinates of the SVG (`toSvg` maps
// the scene onto them).
QString TextElement(const SceneText& t, const QTransform& toSvg) {
  const QFontMetricsF metrics(t.font);
  const QRectF box = t.item->boundingRect();
  const qreal width = metrics.horizontalAdvance(t.text);
  // The line is centred in the item, whatever margins the item keeps.
  qreal x = box.center().x();
  if (t.anchor == SvgTextAnchor::Start) x -= width / 2;
  if (t.anchor == SvgTextAnchor::End) x += width / 2;
  const qreal baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
  const QTransform m = t.item->sceneTransform() * toSvg;

  QString e = QStringLiteral("<text");
  if (m.type() <= QTransform::TxTranslate) {
    const QPointF at = m.map(QPointF(x, baseline));
    e += Attribute("x", Number(at.x())) + Attribute("y", Number(at.y()));
  } else {
    e += Attribute("x", Number(x)) + Attribute("y", Number(baseline));
    e += Attribute("transform", QStringLiteral("matrix(%1 %2 %3 %4 %5 %6)")
                                    .arg(Number(m.m11()), Number(m.m12()), Number(m.m21()),
                                         Number(m.m22()), Number(m.dx()), Number(m.dy())));
  }
  const QFontInfo info(t.font);
  e += Attribute("font-family", QStringLiteral("'%1', sans-serif").arg(info.family()));
  e += Attribute("font-size", Number(QRawFont::fromFont(t.font).pixelSize()));
  e += Attribute("font-weight", QString::number(info.bold() ? 700 : 400));
  e += Attribute("font-style", info.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
  e += Attribute("fill", t.color.name(QColor::HexRgb));
  if (t.color.alpha() < 255) e += Attribute("fill-opacity", Number(t.color.alphaF()));
  static const char* const kAnchors[] = {"start", "middle", "end"};
  e += Attribute("text-anchor", QLatin1String(kAnchors[static_cast<int>(t.anchor)]));
  e += QStringLiteral(" xml:space=\"preserve\">") + XmlText(t.text) + QStringLiteral("</text>\n");
  return e;
}

}  // namespace

QString XmlText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += c;
      out += text[++i];
      continue;
    }
    const char16_t u = c.unicode();
    if (c.isSurrogate() || (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0xFFFE ||
        u == 0xFFFF) {
      out += QLatin1Char(' ');
      continue;
    }
    switch (u) {
      case u'&':
        out += QStringLiteral("&amp;");
        break;
      case u'<':
        out += QStringLiteral("&lt;");
        break;
      case u'>':
        out += QStringLiteral("&gt;");
        break;
      case u'"':
        out += QStringLiteral("&quot;");
        break;
      case u'\'':
        out += QStringLiteral("&apos;");
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool SceneToSvg(QGraphicsScene& scene, const QRectF& source, QSize size, const QString& title,
                const SvgAnchorRule& anchor, QByteArray* svg) {
  if (source.isEmpty() || size.isEmpty()) return false;
  std::vector<SceneText> texts;
  for (QGraphicsItem* item :
       scene.items(source, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder)) {
    SceneText t;
    if (!item->isVisible() || item->effectiveOpacity() <= 0 || !ReadText(item, &t)) continue;
    if (t.text.trimmed().isEmpty()) continue;
    t.anchor = anchor ? anchor(*item) : SvgTextAnchor::Middle;
    texts.push_back(t);
  }
  for (const SceneText& t : texts) t.item->setVisible(false);

  QBuffer buffer(svg);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(size);
  generator.setViewBox(QRect(QPoint(0, 0), size));
  // Pixels of 1/96 inch, as CSS counts them: viewers show the picture at
  // the size it was asked for.
  generator.setResolution(96);
  generator.setTitle(title);
  QPainter painter;
  const bool drawn = painter.begin(&generator);
  if (drawn) {
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), source, Qt::IgnoreAspectRatio);
    painter.end();
  }
  for (const SceneText& t : texts) t.item->setVisible(true);
  if (!drawn) return false;

  const QTransform toSvg =
      QTransform::fromTranslate(-source.left(), -source.top()) *
      QTransform::fromScale(size.width() / source.width(), size.height() / source.height());
  QString elements = QStringLiteral("<g stroke=\"none\">\n");
  for (const SceneText& t : texts) elements += TextElement(t, toSvg);
  elements += QStringLiteral("</g>\n");
  const qsizetype end = svg->lastIndexOf("</svg>");
  if (end < 0) return false;
  svg->insert(end, elements.toUtf8());
  return true;
}
