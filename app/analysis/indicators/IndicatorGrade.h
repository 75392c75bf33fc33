// Grading of a financial indicator: red, yellow or green against its two bounds, the deviation
// from its standard, and the three coloured segments of its meter.
#pragma once

#include <optional>
#include <string>

namespace fis::analysis {

enum IndicatorGrade { kGradeRed = 1, kGradeYellow = 2, kGradeGreen = 3 };

// redYellow <= yellowGreen: higher is better (below redYellow red, from yellowGreen on green);
// redYellow > yellowGreen: lower is better (from redYellow on red, below yellowGreen green).
int GradeIndicator(double value, double redYellow, double yellowGreen);

// (value - standard) * 100 / standard; 0 for a standard of 0.
double IndicatorDeviation(double value, double standard);

// The meter: 255 segments split into red, yellow and green, in the order they are drawn from
// the minimum up (higher is better: red, yellow, green; lower is better: green, yellow, red).
struct MeterSegments {
  int red = 0, yellow = 0, green = 0;
  bool operator==(const MeterSegments&) const = default;
};
constexpr int kMeterSegments = 255;

// The segments of a scale fmin .. fmax; nothing when the range is not positive (the meter
// keeps what it shows). Bounds outside the scale are clamped: every count lies in 0 .. 255 and
// the three add up to 255.
std::optional<MeterSegments> IndicatorMeter(double fmin, double fmax, double redYellow, double yellowGreen);

// The status text of a scale: "最大最小值设置不正确" when fmax < fmin, else empty.
std::string MeterStatusText(double fmin, double fmax);

}  // namespace fis::analysis
