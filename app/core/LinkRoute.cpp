#include "LinkRoute.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace fis::app {

bool segmentHitsRect(const QPointF& a, const QPointF& b, const QRectF& r) {
  if (r.contains(a) || r.contains(b)) return true;
  const QLineF seg(a, b);
  const QLineF edges[] = {{r.topLeft(), r.topRight()},
                          {r.topRight(), r.bottomRight()},
                          {r.bottomRight(), r.bottomLeft()},
                          {r.bottomLeft(), r.topLeft()}};
  for (const QLineF& e : edges)
    if (seg.intersects(e, nullptr) == QLineF::BoundedIntersection) return true;
  return false;
}

namespace {

// Where the ray from the centre of `r` toward `toward` leaves `r`.
QPointF edgePoint(const QRectF& r, const QPointF& toward) {
  const QPointF c = r.center();
  const QPointF d = toward - c;
  if (std::abs(d.x()) < 1e-9 && std::abs(d.y()) < 1e-9) return c;
  const double tx = std::abs(d.x()) < 1e-9 ? 1e300 : (r.width() / 2) / std::abs(d.x());
  const double ty = std::abs(d.y()) < 1e-9 ? 1e300 : (r.height() / 2) / std::abs(d.y());
  return c + d * std::min(tx, ty);
}

// The waypoints from centre to centre, cut at the two pictures' edges.
QPolygonF clipped(const std::vector<QPointF>& pts, const QRectF& from, const QRectF& to) {
  QPolygonF out;
  out << edgePoint(from, pts[1]);
  for (size_t i = 1; i + 1 < pts.size(); ++i) out << pts[i];
  out << edgePoint(to, pts[pts.size() - 2]);
  return out;
}

double lengthOf(const QPolygonF& p) {
  double l = 0;
  for (int i = 1; i < p.size(); ++i) l += QLineF(p[i - 1], p[i]).length();
  return l;
}

bool isFree(const QPolygonF& p, const QRectF& from, const QRectF& to, const std::vector<QRectF>& obstacles,
            const QRectF& area, double margin) {
  for (const QPointF& q : p)
    if (!area.contains(q)) return false;
  for (int i = 1; i < p.size(); ++i) {
    // Only the first run leaves `from` and only the last one reaches `to`.
    if (i > 1 && segmentHitsRect(p[i - 1], p[i], from)) return false;
    if (i < p.size() - 1 && segmentHitsRect(p[i - 1], p[i], to)) return false;
    for (const QRectF& r : obstacles)
      if (segmentHitsRect(p[i - 1], p[i], r.adjusted(-margin, -margin, margin, margin))) return false;
  }
  return true;
}

}  // namespace

std::vector<QRectF> runsOf(const QPolygonF& route, double halfWidth) {
  std::vector<QRectF> out;
  for (int i = 1; i < route.size(); ++i) {
    const QPointF a = route[i - 1], b = route[i];
    if (std::abs(a.x() - b.x()) > 0.5 && std::abs(a.y() - b.y()) > 0.5) continue;  // slanted runs cross, never overlap
    out.push_back(QRectF(a, b).normalized().adjusted(-halfWidth, -halfWidth, halfWidth, halfWidth));
  }
  return out;
}

QPolygonF routeLink(const QRectF& from, const QRectF& to, const std::vector<QRectF>& obstacles, const QRectF& area,
                    double margin, bool* found) {
  if (found) *found = true;
  const QPointF a = from.center(), b = to.center();
  std::vector<std::vector<std::vector<QPointF>>> byBends(3);
  byBends[0].push_back({a, b});
  byBends[1].push_back({a, QPointF(b.x(), a.y()), b});
  byBends[1].push_back({a, QPointF(a.x(), b.y()), b});
  // Two bends: the middle run at any free height or column of the area.
  constexpr double kStep = 4;
  for (double y = area.top() + kStep; y < area.bottom(); y += kStep)
    byBends[2].push_back({a, QPointF(a.x(), y), QPointF(b.x(), y), b});
  for (double x = area.left() + kStep; x < area.right(); x += kStep)
    byBends[2].push_back({a, QPointF(x, a.y()), QPointF(x, b.y()), b});
  for (const auto& candidates : byBends) {
    QPolygonF best;
    double bestLength = 0;
    for (const auto& pts : candidates) {
      const QPolygonF p = clipped(pts, from, to);
      if (!isFree(p, from, to, obstacles, area, margin)) continue;
      const double l = lengthOf(p);
      if (best.isEmpty() || l < bestLength) {
        best = p;
        bestLength = l;
      }
    }
    if (!best.isEmpty()) return best;
  }
  if (found) *found = false;
  return clipped({a, b}, from, to);
}

}  // namespace fis::app
