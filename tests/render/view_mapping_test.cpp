// The screen and printer mappings and their exact inverse.
#include <gtest/gtest.h>

#include "view_mapping.h"

namespace {

struct MappingCase {
  QSize doc;
  QSize scaled;
  QPoint scroll;
};

// A device pixel belongs to the logical unit whose cell [l, l + 1) × scale
// holds the pixel's centre, in exact arithmetic.
bool CentreInCell(const MappingCase& c, int device, int logical, int scroll) {
  // The scale as the smaller ratio, kept as a fraction num / den.
  const int64_t ax = int64_t(c.scaled.width()) * c.doc.height();
  const int64_t ay = int64_t(c.scaled.height()) * c.doc.width();
  const int64_t num = ax <= ay ? c.scaled.width() : c.scaled.height();
  const int64_t den = ax <= ay ? c.doc.width() : c.doc.height();
  // l*num/den <= d + scroll + 1/2 < (l+1)*num/den
  const int64_t centre2 = 2 * (int64_t(device) + scroll) + 1;
  return 2 * logical * num <= centre2 * den && centre2 * den < 2 * (int64_t(logical) + 1) * num;
}

const MappingCase kCases[] = {
    {{600, 400}, {600, 400}, {0, 0}},         // zoom 1
    {{600, 400}, {750, 500}, {13, 7}},        // 1.25
    {{600, 400}, {1200, 800}, {100, 50}},     // 2
    {{600, 400}, {26645, 17763}, {9999, 1}},  // 1.25^17: the height ratio is smaller
    {{600, 400}, {480, 320}, {0, 0}},         // 0.8
    {{600, 400}, {3, 2}, {0, 0}},             // 0.8^23
    {{600, 400}, {32766, 21844}, {20000, 15000}},
    {{333, 777}, {1000, 2333}, {5, 9}},  // odd sizes
};

TEST(ViewMappingTest, EveryPixelMapsToTheUnitDrawnUnderIt) {
  for (const MappingCase& c : kCases) {
    const CViewMapping m = CViewMapping::ForScreen(c.doc, c.scaled, c.scroll);
    for (int d = -3; d < 400; ++d) {
      const CPoint l = m.DeviceToLogical({d, d});
      ASSERT_TRUE(CentreInCell(c, d, l.x, c.scroll.x())) << d << " scaled " << c.scaled.width();
      ASSERT_TRUE(CentreInCell(c, d, l.y, c.scroll.y())) << d << " scaled " << c.scaled.width();
    }
  }
}

TEST(ViewMappingTest, RoundTripsBothWays) {
  for (const MappingCase& c : kCases) {
    const CViewMapping m = CViewMapping::ForScreen(c.doc, c.scaled, c.scroll);
    if (m.Scale() >= 1.0) {
      // Every logical unit covers a pixel of its own.
      for (int l = -5; l < 700; ++l) {
        const QPoint d = m.LogicalToDevice({l, l});
        ASSERT_EQ(m.DeviceToLogical(d), (CPoint{l, l})) << "scale " << m.Scale() << " l " << l;
      }
    }
    if (m.Scale() <= 1.0) {
      // Every pixel is the first pixel of the unit it shows.
      for (int d = -5; d < 700; ++d) {
        const CPoint l = m.DeviceToLogical({d, d});
        ASSERT_EQ(m.LogicalToDevice(l), QPoint(d, d)) << "scale " << m.Scale() << " d " << d;
      }
    }
  }
}

TEST(ViewMappingTest, TransformPutsUnitsWhereTheInverseFindsThem) {
  const CViewMapping m = CViewMapping::ForScreen({600, 400}, {1200, 800}, {100, 50});
  EXPECT_DOUBLE_EQ(m.Scale(), 2.0);
  EXPECT_EQ(m.Transform().map(QPointF(60, 40)), QPointF(20, 30));
  EXPECT_EQ(m.DeviceToLogical({20, 30}), (CPoint{60, 40}));
  EXPECT_EQ(m.DeviceToLogical({21, 31}), (CPoint{60, 40}));
  EXPECT_EQ(m.DeviceToLogical({22, 29}), (CPoint{61, 39}));
  // The isotropic scale is the smaller ratio: 17763 / 400 < 26645 / 600.
  const CViewMapping big = CViewMapping::ForScreen({600, 400}, {26645, 17763}, {0, 0});
  EXPECT_DOUBLE_EQ(big.Scale(), 17763.0 / 400.0);
}

TEST(ViewMappingTest, DegenerateSizesStayInvertible) {
  for (QSize doc : {QSize(0, 0), QSize(0, 400), QSize(600, 0), QSize(1, 1)}) {
    const CViewMapping m = CViewMapping::ForScreen(doc, QSize(0, 0), {0, 0});
    EXPECT_EQ(m.DeviceToLogical({5, 7}), (CPoint{5, 7}));
  }
  const CViewMapping tall = CViewMapping::ForScreen({0, 400}, {0, 800}, {0, 0});
  EXPECT_DOUBLE_EQ(tall.Scale(), 2.0);
}

TEST(PrinterTransformTest, WholeAreaFitsAtTheTopLeft) {
  struct Case {
    QSize doc;
    QRect page;
    QPointF farCorner;  // where (width, height) lands
  };
  const Case cases[] = {
      // 3:2 on a portrait page: full width, height two thirds of it.
      {{600, 400}, {0, 0, 4800, 6800}, {4800, 3200}},
      // Landscape page narrower in ratio than the drawing: full height.
      {{600, 400}, {0, 0, 9000, 3000}, {4500, 3000}},
      {{600, 400}, {100, 200, 1200, 1200}, {1300, 1000}},
  };
  for (const Case& c : cases) {
    const QTransform t = PrinterTransform(c.doc, c.page);
    EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(c.page.topLeft()));
    EXPECT_EQ(t.map(QPointF(c.doc.width(), c.doc.height())), c.farCorner);
    EXPECT_DOUBLE_EQ(t.m11(), t.m22());
  }
}

}  // namespace
