/*
 * Pure arithmetic that grades a value, measures its distance from a standard and splits a meter
 * into coloured segments. The order of the two bounds alone tells whether high or low values are
 * good, and grading and meter both follow it.
 */
#include "IndicatorGrade.h"

#include <algorithm>
#include <cmath>

namespace fis::analysis {

// With bounds 1 and 2, 1.5 is yellow and 2 green; with 70 and 50, 60 is yellow and 70 red. Equal
// bounds leave no yellow.
int GradeIndicator(double value, double redYellow, double yellowGreen) {
  if (redYellow <= yellowGreen) {
    if (value < redYellow) return kGradeRed;
    return value < yellowGreen ? kGradeYellow : kGradeGreen;
  }
  if (value >= redYellow) return kGradeRed;
  return value >= yellowGreen ? kGradeYellow : kGradeGreen;
}

double IndicatorDeviation(double value, double standard) {
  if (standard == 0) return 0;
  return (value - standard) * 100 / standard;
}

namespace {
// trunc(x * 255 / range), held inside 0 .. limit.
int segment(double span, double range, int limit) {
  // The limit is compared before the cast, so an oversized double is never converted to int.
  const double s = std::trunc(span * kMeterSegments / range);
  if (!(s > 0)) return 0;  // negative or NaN
  return s >= limit ? limit : static_cast<int>(s);
}
}  // namespace

std::optional<MeterSegments> IndicatorMeter(double fmin, double fmax, double redYellow, double yellowGreen) {
  const double range = fmax - fmin;
  // Also rejects NaN, and guarantees the ordered ends that std::clamp requires.
  if (!(range > 0)) return std::nullopt;
  // A bound outside the scale draws as if it lay on its end.
  redYellow = std::clamp(redYellow, fmin, fmax);
  yellowGreen = std::clamp(yellowGreen, fmin, fmax);
  MeterSegments m;
  if (redYellow <= yellowGreen) {
    m.red = segment(redYellow - fmin, range, kMeterSegments);
    m.yellow = segment(yellowGreen - redYellow, range, kMeterSegments - m.red);
    // The last colour takes the remainder, which absorbs truncation: scale 0 to 4 with bounds 1
    // and 2 gives 63, 63 and 129.
    m.green = kMeterSegments - m.red - m.yellow;
  } else {
    m.green = segment(yellowGreen - fmin, range, kMeterSegments);
    m.yellow = segment(redYellow - yellowGreen, range, kMeterSegments - m.green);
    m.red = kMeterSegments - m.green - m.yellow;
  }
  return m;
}

std::string MeterStatusText(double fmin, double fmax) { return fmax - fmin < 0 ? "最大最小值设置不正确" : ""; }

}  // namespace fis::analysis
