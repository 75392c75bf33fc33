/*
 * Draws a dataset with a text field FNAME and numeric fields on a Qt chart. DrawChart clears the
 * chart, checks the data, then walks the rows with the dataset's own cursor, which it puts back by
 * bookmark. Pie slices are added directly, while the other kinds are first gathered as SeriesData
 * and passed to drawSeries, which builds the series and axes. Labels are switched on or off last,
 * since that works on the series already in the chart. The background look is separate from the
 * drawing, and saving a picture switches it for the time of the rendering.
 */
#include "ChartBuilder.h"

#include <QAbstractAxis>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWidget>
#include <set>

#include "text/Strings.h"

namespace fis::app {

using dataset::FieldType;

QColor ChartColor(int index) {
  // $BBGGRR values of the palette.
  static const unsigned bgr[10] = {0x800080, 0x0000FF, 0xFF0000, 0x00FFFF, 0x008000,
                                   0xFF00FF, 0x008080, 0x000080, 0x808000, 0x00FF00};
  if (index < 0) return Qt::black;
  const unsigned v = bgr[index % 10];
  // The low byte is red: index 1 holds 0x0000FF and gives (255, 0, 0), as does index 11.
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// The answer holds field positions in the dataset, not a running count, and DrawChart uses the
// same numbers to look up captions and pie colours.
std::vector<int> ChartValueColumns(dataset::ClientDataSet& ds) {
  std::vector<int> out;
  for (int i = 0; i < ds.fieldCount(); ++i) {
    const dataset::Field& f = ds.field(i);
    const FieldType t = f.dataType();
    const bool value = t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Word ||
                       t == FieldType::LargeInt || t == FieldType::Float || t == FieldType::BCD ||
                       t == FieldType::FMTBcd;
    if (value && !text::sameText(f.fieldName(), "FNAME") && !text::sameText(f.fieldName(), "FRECNO")) out.push_back(i);
  }
  return out;
}

bool CanDrawDataSet(dataset::ClientDataSet& ds) {
  if (!ds.active()) return false;
  dataset::Field* name = ds.findField("FNAME");
  return name && dataset::isStringType(name->dataType()) && !ChartValueColumns(ds).empty();
}

void ClearChart(QChart* chart) {
  chart->removeAllSeries();
  for (QAbstractAxis* a : chart->axes()) {
    // removeAxis hands ownership back to the caller, so the axis must be deleted here or it would
    // leak on each redraw.
    chart->removeAxis(a);
    delete a;
  }
}

void ApplyChartLook(QChart* chart, bool gradient) {
  chart->setTitle("");
  chart->setPlotAreaBackgroundVisible(true);
  chart->setPlotAreaBackgroundBrush(Qt::white);
  if (gradient) {
    QLinearGradient g(0, 0, 0, 1);
    // In this mode the coordinates run from 0 to 1 over the painted shape, so the gradient spans
    // the full height at any chart size.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, QColor(0x80, 0xFF, 0x80));
    g.setColorAt(1, Qt::white);
    chart->setBackgroundBrush(g);
  } else {
    chart->setBackgroundBrush(Qt::white);
  }
  chart->setBackgroundRoundness(0);
}

void SetMarksVisible(QChart* chart, bool visible) {
  // Only series and slices present now are affected, so this has to run after drawing. QAreaSeries
  // is not a QXYSeries and needs its own branch.
  for (QAbstractSeries* s : chart->series()) {
    if (auto* b = qobject_cast<QAbstractBarSeries*>(s)) b->setLabelsVisible(visible);
    else if (auto* x = qobject_cast<QXYSeries*>(s)) x->setPointLabelsVisible(visible);
    else if (auto* a = qobject_cast<QAreaSeries*>(s)) a->setPointLabelsVisible(visible);
    else if (auto* p = qobject_cast<QPieSeries*>(s)) p->setLabelsVisible(visible);
  }
}

namespace {

struct SeriesData {
  QString title;
  QColor color;
  std::vector<std::pair<QString, double>> points;
};

QString fieldText(dataset::ClientDataSet& ds, std::string_view name) {
  return QString::fromStdString(text::trim(ds.fieldByName(name).asString()));
}

// A null value is drawn as 0, which keeps the points of the series aligned with the labels.
double valueOf(const dataset::Field& f) { return f.isNull() ? 0.0 : f.asFloat(); }

// Category labels must be unique on a category axis.
QStringList uniqueLabels(const std::vector<std::pair<QString, double>>& points) {
  QStringList out;
  std::set<QString> seen;
  for (const auto& p : points) {
    QString l = p.first;
    // The number rises until the label is free: "A", "A", "A" become "A", "A (2)", "A (3)".
    for (int n = 2; seen.count(l); ++n) l = p.first + QString(" (%1)").arg(n);
    seen.insert(l);
    out << l;
  }
  return out;
}

void drawSeries(QChart* chart, const std::vector<SeriesData>& series, int kind) {
  if (series.empty()) return;
  // The first series names the categories for all, which holds because DrawChart gives each series
  // one point per value column.
  const QStringList labels = uniqueLabels(series[0].points);
  auto* categories = new QBarCategoryAxis;
  categories->append(labels);
  auto* values = new QValueAxis;
  if (kind == kBarChart || kind == kHorizBarChart) {
    QAbstractBarSeries* bars = kind == kBarChart ? static_cast<QAbstractBarSeries*>(new QBarSeries)
                                                 : static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries);
    for (const SeriesData& s : series) {
      auto* set = new QBarSet(s.title);
      set->setColor(s.color);
      for (const auto& p : s.points) set->append(p.second);
      bars->append(set);
    }
    // The series and both axes must belong to the chart before attachAxis can link them.
    chart->addSeries(bars);
    chart->addAxis(categories, kind == kBarChart ? Qt::AlignBottom : Qt::AlignLeft);
    chart->addAxis(values, kind == kBarChart ? Qt::AlignLeft : Qt::AlignBottom);
    bars->attachAxis(categories);
    bars->attachAxis(values);
    return;
  }
  chart->addAxis(categories, Qt::AlignBottom);
  chart->addAxis(values, Qt::AlignLeft);
  // Starting both at 0 keeps the zero line inside the range even when the values are all positive
  // or all negative.
  double lo = 0, hi = 0;
  for (const SeriesData& s : series) {
    QXYSeries* xy = kind == kPointChart ? static_cast<QXYSeries*>(new QScatterSeries)
                                        : static_cast<QXYSeries*>(new QLineSeries);
    for (size_t i = 0; i < s.points.size(); ++i) {
      // The x value is the point's index because a category axis centres category i at position i.
      xy->append(static_cast<qreal>(i), s.points[i].second);
      lo = std::min(lo, s.points[i].second);
      hi = std::max(hi, s.points[i].second);
    }
    xy->setName(s.title);
    xy->setColor(s.color);
    if (kind == kLineChart || kind == kFastLineChart) {
      QPen pen(s.color);
      pen.setWidth(2);
      xy->setPen(pen);
    }
    QAbstractSeries* shown = xy;
    if (kind == kAreaChart) {
      // The cast holds because kinds other than kPointChart created a QLineSeries above. The line
      // becomes the area's upper edge, and the area is added to the chart in its place.
      auto* area = new QAreaSeries(static_cast<QLineSeries*>(xy));
      area->setName(s.title);
      area->setColor(s.color);
      shown = area;
    }
    chart->addSeries(shown);
    shown->attachAxis(categories);
    shown->attachAxis(values);
  }
  // An empty range is widened by 1, so values that are all 0 give an axis from 0 to 1.
  values->setRange(lo, hi == lo ? lo + 1 : hi);
  values->applyNiceNumbers();
}

}  // namespace

bool DrawChart(dataset::ClientDataSet& ds, QChart* chart, bool legendVisible, bool byColumn,
               const std::string& captions, int kind, bool marksVisible) {
  const std::vector<std::string> caption = text::split(captions, "=");
  // Takes a field position; a field beyond the end of the caption list gets an empty caption.
  auto captionOf = [&](int i) { return i < static_cast<int>(caption.size()) ? QString::fromStdString(caption[i]) : QString(); };
  // Clearing comes before the checks so that a call answering false leaves no earlier drawing
  // behind.
  ClearChart(chart);
  chart->legend()->setVisible(legendVisible);
  if (!ds.active() || ds.isEmpty()) {
    chart->update();
    return false;
  }
  if (!CanDrawDataSet(ds)) return false;
  const std::vector<int> cols = ChartValueColumns(ds);
  const dataset::Bookmark here = ds.bookmark();
  if (kind == kPieChart) {
    auto* pie = new QPieSeries;
    pie->setName(fieldText(ds, "FNAME"));
    for (ds.first(); !ds.eof(); ds.next())
      for (int i : cols) {
        QPieSlice* s = pie->append(fieldText(ds, "FNAME") + "_" + captionOf(i), valueOf(ds.field(i)));
        // The colour moves on with both field and row: fields 1 and 2 get colours 1 and 2 at
        // record number 1, and 2 and 3 at record number 2.
        s->setColor(ChartColor(i + ds.recNo() - 1));
      }
    chart->addSeries(pie);
  } else {
    // One row with a name and a single value would give a line of one point. This exit comes
    // before the cursor moves, so nothing has to be restored.
    if (ds.recordCount() == 1 && (kind == kLineChart || kind == kFastLineChart) && ds.fieldCount() < 3) return false;
    std::vector<SeriesData> series;
    // With byColumn the cells of all rows form one series: 3 rows of 2 value columns give 6 points
    // labelled by row name. Otherwise each row is its own series with a point per value column.
    if (byColumn) {
      ds.first();
      SeriesData one{fieldText(ds, "FNAME"), ChartColor(1), {}};
      for (; !ds.eof(); ds.next())
        for (int i : cols) one.points.emplace_back(fieldText(ds, "FNAME"), valueOf(ds.field(i)));
      series.push_back(std::move(one));
    } else {
      for (ds.first(); !ds.eof(); ds.next()) {
        SeriesData s{fieldText(ds, "FNAME"), ChartColor(ds.recNo()), {}};
        for (int i : cols) s.points.emplace_back(captionOf(i), valueOf(ds.field(i)));
        series.push_back(std::move(s));
      }
    }
    drawSeries(chart, series, kind);
  }
  if (ds.bookmarkValid(here)) ds.gotoBookmark(here);
  SetMarksVisible(chart, marksVisible);
  return true;
}

std::string ChartPictureName(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  // A dot before the last slash belongs to a folder: "a.b/c" becomes "a.b/c.jpg", while "a/c.png"
  // becomes "a/c.jpg".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName + ".jpg";
  return fileName.substr(0, dot) + ".jpg";
}

bool SaveChartJpeg(QWidget* view, QChart* chart, const std::string& fileName) {
  if (!view || !chart) return false;
  ApplyChartLook(chart, false);
  // A view not yet laid out may be tiny, so it gets a usable size first; the view keeps that size
  // afterwards.
  if (view->width() < 50 || view->height() < 50) view->resize(640, 400);
  QImage img(view->size(), QImage::Format_RGB888);
  img.fill(Qt::white);
  {
    // The inner block ends the painter before the image is saved.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    view->render(&p);
  }
  // The gradient is put back before saving, so a failed write leaves the same look as a good one.
  // It is switched on whatever the look was before the call.
  ApplyChartLook(chart, true);
  return img.save(QString::fromStdString(fileName), "JPEG", 90);
}

}  // namespace fis::app
