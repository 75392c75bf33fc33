// ReDraw end to end: a packet in, a bitmap of the chart's size on the clipboard, with the
// series' colours where the chart kind puts them.
#include <gtest/gtest.h>

#include <cmath>

#include "ChartPainter.h"
#include "ClipboardService.h"
#include "CoChart.h"
#include "ImageProbe.h"
#include "PacketFixture.h"

namespace fis::pellow {
namespace {

using com::Variant;
using testing::ChartRow;
using testing::chartPacket;
using testing::ImageProbe;
using testing::Span;

// The tests find shapes by these colours: one per series in bar and line charts, one per slice in
// a pie.
const QColor kFirst = seriesColor(0), kSecond = seriesColor(1), kThird = seriesColor(2);

// Draws through a chart object and returns what the clipboard then holds.
QImage draw(com::Dispatch& chart, const Variant& packet) {
  // The out slot starts at 0, so finding 1 afterwards shows that ReDraw wrote it and the clipboard
  // picture belongs to this call.
  com::VariantList args{packet, Variant(int32_t{0})};
  chart.invoke("ReDraw", args);
  EXPECT_EQ(args[1], Variant(int32_t{1}));
  return ClipboardService::image();
}

// Makes a new chart object each time, so no legend setting carries over. Tests about kept settings
// pass their own object to the other overload.
QImage draw(const std::vector<ChartRow>& rows) {
  com::DispatchPtr chart = createCoChart();
  return draw(*chart, chartPacket(rows));
}

// Finds the column of the span with the most pixels of the colour and reports where it starts and
// ends. Ties keep the leftmost column. If the colour is absent, top and bottom stay unset, so
// callers pass spans in which it was already found.
int tallest(const ImageProbe& p, const QColor& c, Span s, int* top = nullptr, int* bottom = nullptr) {
  int best = 0;
  for (int x = s.from; x <= s.to; ++x) {
    int t, b, n = p.columnCount(c, x, &t, &b);
    if (n > best) {
      best = n;
      if (top) *top = t;
      if (bottom) *bottom = b;
    }
  }
  return best;
}

// The margin is relative to leave room for pixel rounding: a wanted 2.0 accepts 1.8 to 2.2.
void expectRatio(double got, double want) { EXPECT_NEAR(got, want, want * 0.1); }

bool near(const QColor& a, const QColor& b, int tol) {
  return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol && std::abs(a.blue() - b.blue()) <= tol;
}

TEST(PellowChartDrawing, BarChartOfTwoSeries) {
  QImage img = draw({{"柱图", 0, 1, "收入", "一月", 40}, {"柱图", 0, 1, "收入", "二月", 20},
                     {"柱图", 0, 2, "成本", "一月", 10}, {"柱图", 0, 2, "成本", "二月", 30}});
  ASSERT_EQ(img.size(), QSize(400, 250));
  ImageProbe p(img);
  EXPECT_TRUE(near(img.pixel(2, 2), gradientTopColor(), 8));  // the panel: sky blue at the top,
  EXPECT_TRUE(near(img.pixel(2, 247), Qt::white, 8));         // white at the bottom
  // Each span is one bar, so two values per series must give two spans; the size checks below stop
  // the test before a missing span is indexed.
  std::vector<Span> red = p.columnsTallerThan(kFirst, 3), green = p.columnsTallerThan(kSecond, 3);
  ASSERT_EQ(red.size(), 2u);
  ASSERT_EQ(green.size(), 2u);
  EXPECT_EQ(p.count(kThird), 0);
  // Side by side per category: series 1 then series 2.
  EXPECT_LT(red[0].to, green[0].from);
  EXPECT_LT(green[0].to, red[1].from);
  EXPECT_LT(red[1].to, green[1].from);
  int b1, b2, b3, b4;
  const double h1 = tallest(p, kFirst, red[0], nullptr, &b1), h2 = tallest(p, kFirst, red[1], nullptr, &b2);
  const double h3 = tallest(p, kSecond, green[0], nullptr, &b3), h4 = tallest(p, kSecond, green[1], nullptr, &b4);
  // Heights relate as the values do (40/20, 40/10, 30/10) only if the axis starts at 0. Comparing
  // ratios leaves the scale of the axis free.
  expectRatio(h1 / h2, 2.0);
  expectRatio(h1 / h3, 4.0);
  expectRatio(h4 / h3, 3.0);
  EXPECT_NEAR(b1, b2, 1);  // one base line
  EXPECT_NEAR(b1, b3, 1);
  EXPECT_NEAR(b1, b4, 1);
}

TEST(PellowChartDrawing, LineChartRunsTheWayItsValuesDo) {
  std::vector<ChartRow> rows;
  for (int i = 0; i < 4; ++i) rows.push_back({"折线图", 0, 1, "升", "p" + std::to_string(i), 10.0 * (i + 1)});
  for (int i = 0; i < 4; ++i) rows.push_back({"折线图", 0, 2, "降", "p" + std::to_string(i), 40.0 - 10 * i});
  QImage img = draw(rows);
  ASSERT_EQ(img.size(), QSize(400, 250));
  ImageProbe p(img);
  QRect r = p.bounds(kFirst), g = p.bounds(kSecond);
  ASSERT_FALSE(r.isNull());
  ASSERT_FALSE(g.isNull());
  EXPECT_GT(r.width(), 200);
  EXPECT_NEAR(r.left(), g.left(), 2);
  EXPECT_NEAR(r.right(), g.right(), 2);
  // The mean over five columns at each end evens out the thickness and slope of the line.
  const double redLeft = p.meanRow(kFirst, r.left(), r.left() + 4), redRight = p.meanRow(kFirst, r.right() - 4, r.right());
  const double greenLeft = p.meanRow(kSecond, g.left(), g.left() + 4), greenRight = p.meanRow(kSecond, g.right() - 4, g.right());
  // Rows count from the top of the picture, so a smaller value has a larger row number.
  EXPECT_GT(redLeft, redRight + 80);  // rising: lower on the left
  EXPECT_LT(greenLeft, greenRight - 80);
  // The two series meet the same values at opposite ends, which shows that they share one axis.
  EXPECT_NEAR(redLeft, greenRight, 3);  // 10 at both ends
  EXPECT_NEAR(redRight, greenLeft, 3);  // 40 at both ends
  EXPECT_EQ(p.count(kThird), 0);
}

TEST(PellowChartDrawing, PieSlicesShareTheCircleByValue) {
  QImage img = draw({{"饼图", 0, 1, "甲", "", 60}, {"饼图", 0, 1, "乙", "", 30}, {"饼图", 0, 1, "丙", "", 10}});
  ASSERT_EQ(img.size(), QSize(400, 250));
  ImageProbe p(img);
  // A slice's area grows with its angle, so pixel counts can stand for values: 60/30 = 2 and 30/10
  // = 3. The minimum for the smallest slice keeps the second ratio from resting on a handful of
  // pixels.
  const double red = p.count(kFirst), green = p.count(kSecond), blue = p.count(kThird);
  ASSERT_GT(blue, 100);
  expectRatio(red / green, 2.0);
  EXPECT_NEAR(green / blue, 3.0, 0.45);
}

TEST(PellowChartDrawing, PieBiggestSliceIsMovedOut) {
  // 75 % from three o'clock round to six, 25 % in the lower right quarter.
  QImage img = draw({{"饼图", 0, 1, "大", "", 75}, {"饼图", 0, 1, "小", "", 25}});
  ImageProbe p(img);
  QRect big = p.bounds(kFirst), small = p.bounds(kSecond);
  ASSERT_FALSE(big.isNull());
  ASSERT_FALSE(small.isNull());
  // A 25 % slice is exactly a quarter circle, so its bounding box is one radius wide and gives the
  // unit for the checks below.
  const double r = small.width();
  // Three quarters of a circle reach its left, right, top and bottom points, so this box spans a
  // full diameter and its middle is the slice's own centre.
  EXPECT_NEAR(big.width(), 2 * r, 4);  // one radius for both
  // The small quarter's corner is the pie's centre; the big slice's centre lies a tenth of
  // the radius towards its middle (up and left).
  const double shift = 0.1 * r * std::sqrt(0.5);
  // The move runs along the diagonal, so each direction gets 0.1 * r * 0.707: for a radius of 80
  // that is about 5.7 pixels left and as much up.
  EXPECT_NEAR(big.center().x() - small.left(), -shift, 2.5);
  EXPECT_NEAR(big.center().y() - small.top(), -shift, 2.5);
}

TEST(PellowChartDrawing, BarPlusLineHasTheLineOnItsOwnAxis) {
  QImage img = draw({{"柱图+折线", 0, 1, "收入", "一月", 10, 0, "", "Bar"},
                     {"柱图+折线", 0, 2, "增长", "一月", 100, 0, "", "Line"},
                     {"柱图+折线", 0, 1, "收入", "二月", 20, 0, "", "Bar"},
                     {"柱图+折线", 0, 2, "增长", "二月", 50, 0, "", "Line"},
                     {"柱图+折线", 0, 1, "收入", "三月", 30, 0, "", "Bar"},
                     {"柱图+折线", 0, 2, "增长", "三月", 200, 0, "", "Line"}});
  ASSERT_EQ(img.size(), QSize(400, 250));
  ImageProbe p(img);
  std::vector<Span> bars = p.columnsTallerThan(kFirst, 3);
  // Stops the test here if a bar is missing, because bars[1] and bars[2] are indexed below.
  ASSERT_EQ(bars.size(), 3u);
  int top3, base;
  tallest(p, kFirst, bars[2], &top3, &base);
  // The line's peak (200) stands as high as the tallest bar (30): each fills its own axis.
  EXPECT_NEAR(p.bounds(kSecond).top(), top3, 3);
  // At the middle category the line is at a quarter of the axis, two pixels wide.
  const int x = bars[1].mid();
  int lineTop, lineBottom;
  EXPECT_GE(p.columnCount(kSecond, x, &lineTop, &lineBottom), 2);
  // The line's 50 is 50/200 = 0.25 of its peak, and the peak was just shown to be level with the
  // tallest bar, so a quarter of that bar's height is measured up from the base.
  EXPECT_NEAR((lineTop + lineBottom) / 2.0, base - 0.25 * (base - top3), 3);
}

TEST(PellowChartDrawing, LegendSide) {
  struct Case {
    int labelVisible;
    const char* where;
  } table[] = {{1, "top"}, {2, "bottom"}, {3, "left"}, {4, "right"}, {0, "hidden"}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.where);
    // Only the last row carries the side being tested and the others hold 0, so the visible cases
    // pass only if those zeros do not win.
    QImage img = draw({{"柱图", 0, 1, "收入", "一月", 100}, {"柱图", 0, 1, "收入", "二月", 80},
                       {"柱图", 0, 2, "成本", "一月", 90}, {"柱图", c.labelVisible, 2, "成本", "二月", 70}});
    ImageProbe p(img);
    // Swatches and bars share a colour and are told apart by size: squares up to 10 pixels are
    // legend, columns above 20 are bars.
    QRect swatch = p.smallSquares(kFirst, 10), swatch2 = p.smallSquares(kSecond, 10);
    std::vector<Span> bars = p.columnsTallerThan(kFirst, 20);
    ASSERT_EQ(bars.size(), 2u);
    int top, base;
    tallest(p, kFirst, bars[0], &top, &base);
    // A hidden legend leaves no swatch to compare, so the position checks are skipped.
    if (c.labelVisible == 0) {
      EXPECT_TRUE(swatch.isNull());
      continue;
    }
    ASSERT_FALSE(swatch.isNull());
    ASSERT_FALSE(swatch2.isNull());
    EXPECT_LE(swatch.width(), 10);
    // Top and bottom legends list their entries from left to right, side legends from top to
    // bottom. Positions are measured against the bars: the first bar's top, base and left edge,
    // and the last bar's right edge.
    switch (c.labelVisible) {
      case 1: EXPECT_LT(swatch.bottom(), top); EXPECT_LT(swatch.right(), swatch2.left()); break;
      case 2: EXPECT_GT(swatch.top(), base); EXPECT_LT(swatch.right(), swatch2.left()); break;
      case 3: EXPECT_LT(swatch.right(), bars[0].from); EXPECT_LT(swatch.bottom(), swatch2.top()); break;
      case 4: EXPECT_GT(swatch.left(), bars[1].to); EXPECT_LT(swatch.bottom(), swatch2.top()); break;
    }
  }
}

// Both drawings must use one chart object, since the legend is stored there after a successful
// ReDraw. The first packet's 3 puts it on the left; the second packet's 9 names no side, so the
// left must remain.
TEST(PellowChartDrawing, LegendKeepsItsPlaceForOtherValues) {
  com::DispatchPtr chart = createCoChart();
  draw(*chart, chartPacket({{"柱图", 3, 1, "收入", "一月", 100}}));
  QImage img = draw(*chart, chartPacket({{"柱图", 9, 1, "收入", "一月", 100}}));
  ImageProbe p(img);
  std::vector<Span> bars = p.columnsTallerThan(kFirst, 20);
  ASSERT_EQ(bars.size(), 1u);
  QRect swatch = p.smallSquares(kFirst, 10);
  ASSERT_FALSE(swatch.isNull());
  EXPECT_LT(swatch.right(), bars[0].from);  // still on the left
}

// The Bar and Line marks split the series in the mixed chart. In the plain bar chart that follows
// on the same object they must not filter anything, so all four rows appear as two bars per
// colour.
TEST(PellowChartDrawing, BarAfterBarPlusLineDrawsEveryRow) {
  com::DispatchPtr chart = createCoChart();
  draw(*chart, chartPacket({{"柱图+折线", 0, 1, "a", "x", 10, 0, "", "Bar"}, {"柱图+折线", 0, 2, "b", "x", 5, 0, "", "Line"}}));
  QImage img = draw(*chart, chartPacket({{"柱图", 0, 1, "a", "x", 10, 0, "", "Line"}, {"柱图", 0, 1, "a", "y", 20, 0, "", "Line"},
                                         {"柱图", 0, 2, "b", "x", 15, 0, "", "Bar"}, {"柱图", 0, 2, "b", "y", 5, 0, "", "Bar"}}));
  ImageProbe p(img);
  EXPECT_EQ(p.columnsTallerThan(kFirst, 3).size(), 2u);
  EXPECT_EQ(p.columnsTallerThan(kSecond, 3).size(), 2u);
}

TEST(PellowChartDrawing, MarksAreDrawnWhenAsked) {
  // Counts the pale yellow of the value boxes. The unmarked picture must hold none of it, which
  // shows that the colour comes from nothing else in the chart.
  auto marksBoxes = [](const QImage& img) { return ImageProbe(img).count(QColor(255, 255, 225)); };
  // The two packets differ only in one number of the first row, 0 here and 1 below, so a
  // difference in the count comes from that setting.
  const QImage plain = draw({{"柱图", 0, 1, "a", "一月", 10, 0, "smsValue"}, {"柱图", 0, 1, "a", "二月", 20}});
  const QImage marked = draw({{"柱图", 0, 1, "a", "一月", 10, 1, "smsValue"}, {"柱图", 0, 1, "a", "二月", 20}});
  EXPECT_EQ(marksBoxes(plain), 0);
  EXPECT_GT(marksBoxes(marked), 40);
}

TEST(PellowChartDrawing, BadPacketsFailAndLeaveTheClipboard) {
  // At 7 by 7 pixels it cannot be mistaken for a 400 by 250 chart.
  QImage sentinel(7, 7, QImage::Format_RGB32);
  sentinel.fill(QColor(1, 2, 3));
  struct Case {
    const char* what;
    Variant packet;
    const char* error;  // empty: no error, nothing drawn
  } table[] = {
      {"empty byte array", Variant(com::Bytes{}), "Not a data packet"},
      {"bytes that are no packet", Variant(com::Bytes{0x0A, 0xFF, 0xFF, 0xFF, 0x7F}), "Not a data packet"},
      {"array of texts", Variant::arrayOf({"a", "b"}), "Not a data packet"},
      {"a column missing", chartPacket({{"柱图", 0, 1, "a", "x", 1}}, {"fResult"}), "Field 'fResult' not found"},
      {"a text", Variant("柱图"), ""},
      {"nothing", Variant(), ""},
      {"a number", Variant(int32_t{5}), ""},
      {"another chart kind", chartPacket({{"面积图", 0, 1, "a", "x", 1}}), ""},
      {"no rows", chartPacket({}), ""},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // Put back before each case, so that a case which wrongly draws cannot affect the next one.
    ClipboardService::putImage(sentinel);
    com::DispatchPtr chart = createCoChart();
    // The out slot starts empty, so the 0 expected after a silent refusal must have been written
    // by ReDraw.
    com::VariantList args{c.packet, Variant()};
    if (*c.error) {
      try {
        chart->invoke("ReDraw", args);
        ADD_FAILURE() << "no error";
      } catch (const com::OleError& e) {
        // A bad packet and a missing field raise different exception types inside, yet both reach
        // the caller of invoke as an OleError with this one code. The text is searched for rather
        // than compared whole, so extra wording around it is accepted.
        EXPECT_EQ(e.code(), com::E_UNEXPECTED_);
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      }
    } else {
      EXPECT_NO_THROW(chart->invoke("ReDraw", args));
      EXPECT_EQ(args[1], Variant(int32_t{0}));
    }
    // The clipboard may return the picture in another pixel format; converting it first makes the
    // comparison about size and colours alone.
    EXPECT_EQ(ClipboardService::image().convertToFormat(QImage::Format_RGB32), sentinel);
  }
}

}  // namespace
}  // namespace fis::pellow

namespace fis::pellow {
namespace {

// Values at the ends of the double range still give an axis whose ticks can be counted.
TEST(PellowChartDrawing, ExtremeValuesStillDraw) {
  // The spread of the first case, 2e308, is beyond the largest double and becomes infinite. Two
  // equal values have no spread at all, and 5e-324 is the smallest positive double, so halving it
  // gives 0.
  const std::vector<std::vector<double>> cases = {
      {1e308, -1e308}, {1.7e308, 1.7e308}, {-1.7e308}, {5e-324}, {-5e-324, 1e-320}, {1e-300, 2e-300},
  };
  for (const auto& values : cases) {
    SCOPED_TRACE(values[0]);
    std::vector<ChartRow> rows;
    for (size_t i = 0; i < values.size(); ++i)
      rows.push_back({"柱图", 0, 1, "收入", "月" + std::to_string(i), values[i]});
    // draw() also expects the out slot to be 1, so the size is enough to show that the drawing
    // finished.
    EXPECT_EQ(draw(rows).size(), QSize(400, 250));
  }
}

}  // namespace
}  // namespace fis::pellow
