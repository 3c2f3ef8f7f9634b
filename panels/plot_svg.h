#pragma once

#include <functional>

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>

class QGraphicsItem;
class QGraphicsScene;

// Where a text is held when a viewer's font makes it wider or narrower
// than here.
enum class SvgTextAnchor { Start, Middle, End };
using SvgAnchorRule = std::function<SvgTextAnchor(const QGraphicsItem& item)>;

// The part `source` of `scene` as SVG of `size`. Lines, shapes and fills are
// drawn by Qt's SVG generator; every text item of the scene is written here
// instead, as one <text> element holding its whole string, placed at the
// point of its line that `anchor` names. (The generator cuts a text where
// the font or the script changes and places each piece where Qt's fonts put
// it, which viewers with other fonts space apart or run together.) False
// when the picture could not be drawn.
bool SceneToSvg(QGraphicsScene& scene, const QRectF& source, QSize size, const QString& title,
                const SvgAnchorRule& anchor, QByteArray* svg);

// `text` as the content of an XML element: markup escaped, and characters
// XML cannot hold (control characters, unpaired surrogates) as spaces.
QString XmlText(const QString& text);
