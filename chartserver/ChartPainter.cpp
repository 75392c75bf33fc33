/*
 * Paints a ChartSpec, or just the panel when there is none, into a newly made QImage. Each render
 * function prepares the image and runs a short-lived Painter over it, which draws the panel, then
 * the legend, then the pie or the axes chart in the rectangle the legend leaves. Later shapes
 * cover earlier ones, so the drawing order matters. Legend and plot both derive colours from the
 * index of a series or slice, which keeps them in agreement.
 */
#include "ChartPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "GuiApplication.h"

namespace fis::pellow {

namespace {

const QColor kPalette[] = {
    QColor(255, 0, 0),     QColor(0, 160, 0),   QColor(0, 0, 255),   QColor(255, 140, 0),
    QColor(255, 0, 255),   QColor(0, 160, 160), QColor(128, 0, 0),   QColor(0, 0, 128),
    QColor(128, 128, 0),   QColor(128, 0, 128), QColor(96, 96, 96),  QColor(0, 255, 0),
};
const QColor kSkyBlue(166, 202, 240);
const QColor kGridColor(208, 208, 208);
const QColor kMarkBack(255, 255, 225);

constexpr int kFontPixels = 11;
constexpr int kMargin = 6;
constexpr int kSwatch = 9;

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// An axis label with as many decimals as the axis step needs.
QString valueLabel(double v, double step) {
  // Ticks are reached by adding the step repeatedly, which can leave a tiny remainder where zero
  // is meant; it is shown as plain 0.
  if (std::fabs(v) < step / 2) v = 0;
  // Fixed notation would give very long labels here, so six significant digits are used.
  if (std::fabs(v) >= 1e15 || step < 1e-6) return QString::number(v, 'g', 6);
  // A step of 0.2 gives 0.699, rounded up to one decimal; 0.01 gives two. The small deduction
  // keeps a logarithm that lands just above a whole number from adding a decimal.
  const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  return QString::number(v, 'f', decimals);
}

// An axis range from 0 (or the data) to a round number, with its tick step.
struct AxisRange {
  double low = 0, high = 1, step = 0.2;
};

AxisRange axisFor(double lo, double hi) {
  // Past these the ticks could not be counted: a wider span overflows, a narrower step
  // underflows to zero, and the tick loops would never end.
  constexpr double kWidest = 1e300, kNarrowest = 1e-300;
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 0;
  // The range is made to include zero, which the bars need as their base line.
  lo = std::clamp(lo, -kWidest, 0.0);
  hi = std::clamp(hi, 0.0, kWidest);
  // Without any spread, as when all values are zero, the axis runs from 0 to 1, so the span is
  // never zero and yOf can divide by it.
  if (hi - lo < kNarrowest) lo = 0, hi = 1;
  double raw = (hi - lo) / 5.0;
  double mag = std::pow(10.0, std::floor(std::log10(raw)));
  double f = raw / mag;
  // The step is 1, 2, 5 or 10 times a power of ten, chosen for about five intervals. For -3 to 12
  // the raw step is 3, which becomes 5, and the ends move outward to -5 and 15.
  double step = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * mag;
  return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

struct LegendItem {
  QColor color;
  QString text;
};

// A single series is explained point by point: pie slices each have their own colour, while bar or
// line points share the first one. With several series there is one entry per series, named by its
// title.
std::vector<LegendItem> legendItems(const ChartSpec& spec) {
  std::vector<LegendItem> items;
  if (spec.series.size() == 1) {
    const ChartSeries& s = spec.series.front();
    for (size_t i = 0; i < s.points.size(); ++i)
      items.push_back({s.shape == SeriesShape::Pie ? seriesColor(i) : seriesColor(0), qs(s.points[i].label)});
  } else {
    for (size_t i = 0; i < spec.series.size(); ++i) items.push_back({seriesColor(i), qs(spec.series[i].title)});
  }
  return items;
}

class Painter {
 public:
  // The metrics come from the very font set on the painter, so measured widths fit the drawn text.
  // The image is only referenced and must outlive this object.
  Painter(QImage& img, const ChartSpec* spec) : img_(img), spec_(spec), p_(&img) {
    QFont font = p_.font();
    font.setPixelSize(kFontPixels);
    p_.setFont(font);
    fm_ = std::make_unique<QFontMetrics>(font);
  }

  void run() {
    drawPanel();
    QRect area(kMargin, kMargin + lineHeight(), img_.width() - 2 * kMargin,
               img_.height() - 2 * kMargin - lineHeight());  // below the empty title line
    // A null spec stands for the empty chart, which ends after the panel.
    if (!spec_) return;
    if (spec_->legend.visible) area = drawLegend(area);
    if (spec_->kind == ChartKind::Pie)
      drawPie(area);
    else
      drawAxesChart(area);
  }

 private:
  int lineHeight() const { return fm_->height(); }

  void drawPanel() {
    img_.fill(Qt::white);
    QLinearGradient g(0, 0, 0, img_.height());
    g.setColorAt(0, kSkyBlue);
    g.setColorAt(1, Qt::white);
    p_.fillRect(img_.rect(), g);
  }

  // Draws the legend at its side of `area` and returns what is left for the plot.
  QRect drawLegend(QRect area) {
    const std::vector<LegendItem> items = legendItems(*spec_);
    // Without entries no box is drawn and the plot keeps the whole area.
    if (items.empty()) return area;
    const int rowH = std::max(lineHeight(), kSwatch) + 2;
    const LegendPlace place = spec_->legend.place;
    const bool vertical = place == LegendPlace::Left || place == LegendPlace::Right;
    // One text gets at most a third of the width, so that a long title cannot crowd out the plot;
    // longer ones end in an ellipsis.
    const int maxText = area.width() / 3;
    auto itemWidth = [&](const LegendItem& it) {
      return kSwatch + 4 + std::min(fm_->horizontalAdvance(it.text), maxText) + 6;
    };
    QRect box;
    if (vertical) {
      int w = 0;
      for (const auto& it : items) w = std::max(w, itemWidth(it));
      // At least one row is kept however low the area is; entries beyond the rows that fit are not
      // drawn.
      int rows = std::min<int>(static_cast<int>(items.size()), std::max(1, (area.height() - 6) / rowH));
      int h = rows * rowH + 6;
      // QRect::right() is the last column inside the rectangle, so a box of width w + 2 starting
      // here ends exactly at the area's right edge.
      int x = place == LegendPlace::Left ? area.left() : area.right() - w - 1;
      box = QRect(x, area.top() + (area.height() - h) / 2, w + 2, h);
    } else {
      int w = 4;
      for (const auto& it : items) w += itemWidth(it);
      w = std::min(w, area.width());
      int y = place == LegendPlace::Top ? area.top() : area.bottom() - rowH - 5;
      box = QRect(area.left() + (area.width() - w) / 2, y, w, rowH + 6);
    }
    p_.setPen(Qt::black);
    p_.setBrush(Qt::white);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, hence the
    // reduction.
    p_.drawRect(box.adjusted(0, 0, -1, -1));
    int x = box.left() + 4, y = box.top() + 3;
    for (const auto& it : items) {
      if (vertical && y + rowH > box.bottom()) break;
      // In a horizontal legend, the entries from the first whose swatch no longer fits onward are
      // dropped.
      if (!vertical && x + kSwatch > box.right()) break;
      p_.fillRect(QRect(x, y + (rowH - kSwatch) / 2, kSwatch, kSwatch), it.color);
      const int textW = vertical ? box.right() - (x + kSwatch + 4) - 2 : std::min(fm_->horizontalAdvance(it.text), maxText);
      QRect tr(x + kSwatch + 4, y, std::max(0, textW), rowH);
      p_.setPen(Qt::black);
      p_.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, fm_->elidedText(it.text, Qt::ElideRight, tr.width()));
      if (vertical)
        y += rowH;
      else
        x += itemWidth(it);
    }
    // Only the side with the legend moves inward, by the box and a margin.
    switch (place) {
      case LegendPlace::Left: area.setLeft(box.right() + kMargin); break;
      case LegendPlace::Right: area.setRight(box.left() - kMargin); break;
      case LegendPlace::Top: area.setTop(box.bottom() + kMargin); break;
      case LegendPlace::Bottom: area.setBottom(box.top() - kMargin); break;
    }
    return area;
  }

  void drawMark(const QString& text, QPoint anchor, bool above) {
    if (text.isEmpty()) return;
    QRect r(0, 0, fm_->horizontalAdvance(text) + 6, lineHeight() + 2);
    r.moveCenter(anchor);
    r.moveTop(above ? anchor.y() - r.height() - 3 : anchor.y() + 3);
    // A mark at the border is cut to the image, and its text is centred in what remains.
    r = r.intersected(img_.rect());
    p_.setPen(Qt::black);
    p_.setBrush(kMarkBack);
    p_.drawRect(r.adjusted(0, 0, -1, -1));
    p_.drawText(r, Qt::AlignCenter, text);
  }

  void drawPie(QRect area) {
    // Relies on the pie spec holding a series, which buildPie adds.
    const ChartSeries& s = spec_->series.front();
    double total = 0;
    // Negative values count by their size and non-finite ones as zero, the same as for the slices
    // below, so that the angles add up to a full circle.
    for (const auto& pt : s.points) total += std::isfinite(pt.value) ? std::fabs(pt.value) : 0;
    const double explode = spec_->explodeBiggestPercent / 100.0;
    const int markRoom = s.marks.visible ? lineHeight() + 6 : 0;
    // The moved slice reaches radius * (1 + explode) from the centre: with 110 pixels available
    // and 10 percent, the radius is 100 and the shift 10.
    const double radius =
        std::max(4.0, (std::min(area.width(), area.height()) / 2.0 - markRoom - 2) / (1.0 + explode));
    const QPointF centre = QRectF(area).center();
    // Nothing to divide the circle by; the pie stays undrawn.
    if (total <= 0) return;
    size_t biggest = 0;
    // Unnumbered ties go to the earlier slice, since only a strictly larger value replaces it.
    for (size_t i = 1; i < s.points.size(); ++i)
      if (std::fabs(s.points[i].value) > std::fabs(s.points[biggest].value)) biggest = i;
    p_.setRenderHint(QPainter::Antialiasing, false);
    double start = 0;  // degrees, counter-clockwise from three o'clock
    struct Slice {
      double mid;
      QPointF centre;
    };
    std::vector<Slice> slices;
    for (size_t i = 0; i < s.points.size(); ++i) {
      const double v = std::isfinite(s.points[i].value) ? std::fabs(s.points[i].value) : 0;
      // Values 1 and 3 give spans of 90 and 270 degrees.
      const double span = v * 360.0 / total;
      const double mid = (start + span / 2) * std::numbers::pi / 180.0;
      QPointF c = centre;
      // The sine is negated because y grows downward in the image while angles run
      // counter-clockwise.
      if (i == biggest && explode > 0) c += QPointF(std::cos(mid), -std::sin(mid)) * radius * explode;
      // Stored for empty slices too, so that slices[i] belongs to point i in the marks loop.
      slices.push_back({mid, c});
      if (span > 0) {
        QRectF r(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
        p_.setPen(Qt::black);
        p_.setBrush(seriesColor(i));
        // QPainter::drawPie expects sixteenths of a degree.
        p_.drawPie(r, static_cast<int>(std::lround(start * 16)), static_cast<int>(std::lround(span * 16)));
      }
      start += span;
    }
    // Marks get a loop of their own after all slices, so that no later slice paints over one.
    if (!s.marks.visible) return;
    for (size_t i = 0; i < s.points.size(); ++i) {
      QPointF at = slices[i].centre + QPointF(std::cos(slices[i].mid), -std::sin(slices[i].mid)) * (radius + 4);
      drawMark(qs(markText(s, i)), at.toPoint(), std::sin(slices[i].mid) >= 0);
    }
  }

  void drawAxesChart(QRect area) {
    std::vector<const ChartSeries*> left, right;
    size_t categories = 0;
    for (const auto& s : spec_->series) {
      (s.rightAxis ? right : left).push_back(&s);
      // The longest series sets the number of categories; shorter ones just end earlier.
      categories = std::max(categories, s.points.size());
    }
    auto rangeOf = [](const std::vector<const ChartSeries*>& list) {
      double lo = 0, hi = 0;
      for (const auto* s : list)
        for (const auto& pt : s->points)
          if (std::isfinite(pt.value)) lo = std::min(lo, pt.value), hi = std::max(hi, pt.value);
      return axisFor(lo, hi);
    };
    // Each side is scaled by its own series only. A side without series gets the range 0 to 1.
    const AxisRange leftAxis = rangeOf(left), rightAxis = rangeOf(right);
    auto axisLabelWidth = [&](const AxisRange& a) {
      int w = 0;
      // Added steps may overshoot the top value slightly; half a step of slack keeps the last
      // tick. The drawing loops use the same condition, so the labels measured here are the ones
      // drawn.
      for (double v = a.low; v <= a.high + a.step / 2; v += a.step)
        w = std::max(w, fm_->horizontalAdvance(valueLabel(v, a.step)));
      return w + 6;
    };
    // Label widths have to be known first, since they decide where the plot begins and ends.
    QRect plot = area.adjusted(axisLabelWidth(leftAxis), lineHeight() / 2,
                               right.empty() ? -kMargin : -axisLabelWidth(rightAxis), -(lineHeight() + 4));
    if (plot.width() < 10 || plot.height() < 10) return;
    auto yOf = [&](const AxisRange& a, double v) {
      v = std::clamp(v, a.low, a.high);
      // On an axis from 0 to 10 with a plot height of 200, the value 2.5 lies 50 pixels above the
      // bottom.
      return plot.bottom() - (v - a.low) / (a.high - a.low) * plot.height();
    };

    // Grid and axes.
    p_.setRenderHint(QPainter::Antialiasing, false);
    for (double v = leftAxis.low; v <= leftAxis.high + leftAxis.step / 2; v += leftAxis.step) {
      int y = static_cast<int>(std::lround(yOf(leftAxis, v)));
      p_.setPen(kGridColor);
      p_.drawLine(plot.left() + 1, y, plot.right(), y);
      p_.setPen(Qt::black);
      p_.drawText(QRect(area.left(), y - lineHeight() / 2, plot.left() - area.left() - 4, lineHeight()),
                  Qt::AlignRight | Qt::AlignVCenter, valueLabel(v, leftAxis.step));
    }
    if (!right.empty()) {
      // The right axis gets short ticks only; the grid lines belong to the left scale.
      for (double v = rightAxis.low; v <= rightAxis.high + rightAxis.step / 2; v += rightAxis.step) {
        int y = static_cast<int>(std::lround(yOf(rightAxis, v)));
        p_.setPen(Qt::black);
        p_.drawLine(plot.right(), y, plot.right() + 3, y);
        p_.drawText(QRect(plot.right() + 5, y - lineHeight() / 2, area.right() - plot.right() - 4, lineHeight()),
                    Qt::AlignLeft | Qt::AlignVCenter, valueLabel(v, rightAxis.step));
      }
    }
    p_.setPen(Qt::black);
    p_.drawLine(plot.bottomLeft(), plot.topLeft());
    p_.drawLine(plot.bottomLeft(), plot.bottomRight());
    if (!right.empty()) p_.drawLine(plot.bottomRight(), plot.topRight());
    // Without points the axes stand alone, and the division by categories below is avoided.
    if (categories == 0) return;

    const double cw = static_cast<double>(plot.width()) / static_cast<double>(categories);
    // Category labels from the first series that has the point; a label that would run into
    // the one before it is left out.
    int lastRight = plot.left() - 1000;
    for (size_t c = 0; c < categories; ++c) {
      const double centre = plot.left() + (c + 0.5) * cw;
      if (centre - 2 <= lastRight) continue;
      QString label;
      for (const auto& s : spec_->series)
        if (c < s.points.size()) {
          label = qs(s.points[c].label);
          break;
        }
      const int w = std::min(fm_->horizontalAdvance(label), plot.width());
      const int left = static_cast<int>(centre - w / 2.0);
      // At least four pixels must separate a label from the last one drawn. lastRight starts far
      // left of the plot, so the first label is not held back by this.
      if (left <= lastRight + 3) continue;
      p_.drawText(QRect(left, plot.bottom() + 3, w + 1, lineHeight()), Qt::AlignLeft | Qt::AlignTop, label);
      lastRight = left + w;
    }

    std::vector<size_t> barIndex;  // series index of each bar series, in order
    for (size_t i = 0; i < spec_->series.size(); ++i)
      if (spec_->series[i].shape == SeriesShape::Bar) barIndex.push_back(i);
    // Bars fill 70 percent of a category. With cw = 100 and two bar series each bar is 35 wide,
    // and they start 15 and 50 pixels into the category.
    const double groupW = cw * 0.7;
    const double barW = barIndex.empty() ? 0 : groupW / barIndex.size();
    for (size_t j = 0; j < barIndex.size(); ++j) {
      const ChartSeries& s = spec_->series[barIndex[j]];
      const AxisRange& a = s.rightAxis ? rightAxis : leftAxis;
      for (size_t c = 0; c < s.points.size(); ++c) {
        if (!std::isfinite(s.points[c].value)) continue;
        double x0 = plot.left() + c * cw + (cw - groupW) / 2 + j * barW;
        // A bar spans from the zero line to its value, so negative ones hang below it; min and max
        // put the corners in order.
        double y0 = yOf(a, 0), y1 = yOf(a, s.points[c].value);
        QRect bar(QPoint(static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(std::min(y0, y1)))),
                  QPoint(static_cast<int>(std::lround(x0 + barW)) - 1, static_cast<int>(std::lround(std::max(y0, y1)))));
        p_.setPen(Qt::black);
        p_.setBrush(seriesColor(barIndex[j]));
        p_.drawRect(bar.adjusted(0, 0, -1, -1));
      }
    }
    for (size_t i = 0; i < spec_->series.size(); ++i) {
      const ChartSeries& s = spec_->series[i];
      if (s.shape != SeriesShape::Line) continue;
      const AxisRange& a = s.rightAxis ? rightAxis : leftAxis;
      // Non-finite points are left out, and the line joins their neighbours directly.
      QPolygon line;
      for (size_t c = 0; c < s.points.size(); ++c)
        if (std::isfinite(s.points[c].value))
          line << QPoint(static_cast<int>(std::lround(plot.left() + (c + 0.5) * cw)),
                         static_cast<int>(std::lround(yOf(a, s.points[c].value))));
      p_.setPen(QPen(seriesColor(i), s.penWidth));
      p_.setBrush(Qt::NoBrush);
      // A polyline needs two points to show anything, so a lone one is drawn as a dot.
      if (line.size() == 1)
        p_.drawPoint(line.front());
      else
        p_.drawPolyline(line);
    }
    // Marks last, above every series.
    for (size_t i = 0; i < spec_->series.size(); ++i) {
      const ChartSeries& s = spec_->series[i];
      if (!s.marks.visible) continue;
      const AxisRange& a = s.rightAxis ? rightAxis : leftAxis;
      // Gives the series' place among the bars, or end() for a line series.
      auto bar = std::find(barIndex.begin(), barIndex.end(), i);
      for (size_t c = 0; c < s.points.size(); ++c) {
        if (!std::isfinite(s.points[c].value)) continue;
        // Over a bar the mark is centred on that bar: in the example above, the second one has its
        // middle at 15 + 1.5 * 35 = 67.5. Line marks sit at the category's centre, where the line
        // has its point.
        double x = bar != barIndex.end()
                       ? plot.left() + c * cw + (cw - groupW) / 2 + (bar - barIndex.begin() + 0.5) * barW
                       : plot.left() + (c + 0.5) * cw;
        // Marks of negative values go below the point, on the side away from the zero line.
        const bool up = s.points[c].value >= 0;
        drawMark(qs(markText(s, c)), QPoint(static_cast<int>(x), static_cast<int>(yOf(a, s.points[c].value))), up);
      }
    }
  }

  QImage& img_;
  const ChartSpec* spec_;
  QPainter p_;
  // Held by pointer because QFontMetrics has no default constructor and the font is only set in
  // the constructor's body.
  std::unique_ptr<QFontMetrics> fm_;
};

QImage blank(QSize size) {
  // Has to come before any font or text work, for which Qt needs its application object.
  ensureGuiApplication();
  QImage img(size, QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

}  // namespace

QColor seriesColor(size_t i) { return kPalette[i % paletteSize()]; }
size_t paletteSize() { return sizeof(kPalette) / sizeof(kPalette[0]); }
QColor gradientTopColor() { return kSkyBlue; }
QColor gradientBottomColor() { return Qt::white; }

QImage renderChart(const ChartSpec& spec, QSize size) {
  QImage img = blank(size);
  // The temporary Painter is destroyed at the end of this statement, so QPainter has let go of the
  // image before it is returned.
  Painter(img, &spec).run();
  return img;
}

QImage renderEmptyChart(QSize size) {
  QImage img = blank(size);
  Painter(img, nullptr).run();
  return img;
}

}  // namespace fis::pellow
