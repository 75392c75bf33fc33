// Routes of the launch pad's connecting lines: from the edge of one picture to the edge of
// another, straight where nothing stands in the way, else with one or two right-angle bends,
// so that no line runs through a label or another picture.
#pragma once

#include <QPolygonF>
#include <QRectF>
#include <vector>

namespace fis::app {

// The route from `from` to `to` that touches none of `obstacles` (each kept `margin` pixels
// clear) and stays inside `area`: the first points lie on `from`'s edge, the last on `to`'s.
// Fewer bends come first, then the shorter route. Without a free route, the straight one, and
// `found` (when given) is set false.
QPolygonF routeLink(const QRectF& from, const QRectF& to, const std::vector<QRectF>& obstacles, const QRectF& area,
                    double margin = 3, bool* found = nullptr);

// The thin rectangles along the straight runs of a route, for the next routes to keep off.
std::vector<QRectF> runsOf(const QPolygonF& route, double halfWidth);

// Whether the segment a-b runs through (or touches) the rectangle.
bool segmentHitsRect(const QPointF& a, const QPointF& b, const QRectF& r);

}  // namespace fis::app
