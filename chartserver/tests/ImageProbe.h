// Looks at a chart bitmap the way a person would check it: where a colour is, how tall its
// bars stand, which way its line runs. No golden image.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <vector>

namespace fis::pellow::testing {

struct Span {
  int from = 0, to = 0;  // inclusive
  int width() const { return to - from + 1; }
  int mid() const { return (from + to) / 2; }
};

class ImageProbe {
 public:
  explicit ImageProbe(const QImage& img) : img_(img.convertToFormat(QImage::Format_RGB32)) {}

  bool is(int x, int y, const QColor& c) const { return QColor(img_.pixel(x, y)).rgb() == c.rgb(); }

  int count(const QColor& c, QRect r = {}) const {
    if (r.isNull()) r = img_.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += is(x, y, c);
    return n;
  }

  QRect bounds(const QColor& c) const {
    QRect b;
    for (int y = 0; y < img_.height(); ++y)
      for (int x = 0; x < img_.width(); ++x)
        if (is(x, y, c)) b = b.united(QRect(x, y, 1, 1));
    return b;
  }

  // Pixels of colour c in column x, and the first and last row holding it.
  int columnCount(const QColor& c, int x, int* top = nullptr, int* bottom = nullptr) const {
    int n = 0, t = -1, b = -1;
    for (int y = 0; y < img_.height(); ++y)
      if (is(x, y, c)) {
        ++n;
        if (t < 0) t = y;
        b = y;
      }
    if (top) *top = t;
    if (bottom) *bottom = b;
    return n;
  }

  // Runs of columns in which colour c stands at least minHeight pixels tall.
  std::vector<Span> columnsTallerThan(const QColor& c, int minHeight) const {
    std::vector<Span> out;
    bool in = false;
    for (int x = 0; x < img_.width(); ++x) {
      bool tall = columnCount(c, x) >= minHeight;
      if (tall && !in) out.push_back({x, x});
      if (tall) out.back().to = x;
      in = tall;
    }
    return out;
  }

  // Average row of the pixels of colour c in columns [x0, x1]; -1 when there are none.
  double meanRow(const QColor& c, int x0, int x1) const {
    double sum = 0;
    int n = 0;
    for (int x = x0; x <= x1; ++x)
      for (int y = 0; y < img_.height(); ++y)
        if (is(x, y, c)) sum += y, ++n;
    return n ? sum / n : -1;
  }

  // The small filled squares of colour c (legend swatches): pixels whose vertical and
  // horizontal runs of c are both at most `size` long.
  QRect smallSquares(const QColor& c, int size) const {
    QRect b;
    for (int y = 0; y < img_.height(); ++y)
      for (int x = 0; x < img_.width(); ++x) {
        if (!is(x, y, c)) continue;
        int h = 1, w = 1;
        for (int k = y - 1; k >= 0 && is(x, k, c); --k) ++h;
        for (int k = y + 1; k < img_.height() && is(x, k, c); ++k) ++h;
        for (int k = x - 1; k >= 0 && is(k, y, c); --k) ++w;
        for (int k = x + 1; k < img_.width() && is(k, y, c); ++k) ++w;
        if (h <= size && w <= size) b = b.united(QRect(x, y, 1, 1));
      }
    return b;
  }

  const QImage& image() const { return img_; }

 private:
  QImage img_;
};

}  // namespace fis::pellow::testing
