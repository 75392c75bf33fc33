/*
 * Checks the indicator arithmetic with tables of literal cases and no database: the colour grade,
 * the deviation from a standard, and the division of the meter into coloured segments. The order
 * of the two bounds tells the functions whether high or low values are good, so the tables cover
 * both directions.
 */
#include "IndicatorGrade.h"

#include <gtest/gtest.h>

namespace fis::analysis {
namespace {

struct GradeCase {
  double ry, yg, value;
  int grade;
};

// A value equal to a bound falls in the band on its higher side: with bounds 1 and 2, a value of 1
// is yellow and 2 is green, while with 50 and 30, a value of 50 is red and 30 is yellow.
TEST(IndicatorGrade, GradesAgainstBothBoundOrders) {
  const GradeCase cases[] = {
      // higher is better
      {1, 2, 0.5, kGradeRed}, {1, 2, 1, kGradeYellow}, {1, 2, 1.5, kGradeYellow}, {1, 2, 2, kGradeGreen},
      {1, 2, 3, kGradeGreen},
      // lower is better
      {50, 30, 60, kGradeRed}, {50, 30, 50, kGradeRed}, {50, 30, 40, kGradeYellow}, {50, 30, 30, kGradeYellow},
      {50, 30, 20, kGradeGreen},
      // equal bounds: no yellow band
      {5, 5, 4.99, kGradeRed}, {5, 5, 5, kGradeGreen}, {5, 5, 6, kGradeGreen},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GradeIndicator(c.value, c.ry, c.yg), c.grade) << "RY " << c.ry << " YG " << c.yg << " value " << c.value;
}

// The divisor keeps its sign: -3 against -2 is -1 * 100 / -2 = 50. A standard of 0 gives 0 and not
// a division by zero.
TEST(IndicatorGrade, Deviation) {
  const struct {
    double value, standard, deviation;
  } cases[] = {{120, 100, 20}, {80, 100, -20}, {5, 0, 0}, {0, 0, 0}, {-3, -2, 50}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(IndicatorDeviation(c.value, c.standard), c.deviation) << c.value << " / " << c.standard;
}

// Bounds are clamped to the scale and spread over 255 segments. On 0 to 10 with bounds 2 and 6,
// red gets 0.2 * 255 = 51, yellow 0.4 * 255 = 102 and green the remaining 102.
TEST(IndicatorGrade, MeterSegments) {
  const struct {
    double fmin, fmax, ry, yg;
    MeterSegments want;
  } cases[] = {
      {0, 10, 2, 6, {51, 102, 102}},     // higher is better
      {0, 10, 6, 2, {102, 102, 51}},     // its lower-is-better twin: green 51 from the minimum
      {0, 10, -5, 6, {0, 153, 102}},     // red bound below the scale
      {0, 10, 2, 20, {51, 204, 0}},      // green bound above the scale
      {0, 10, 20, 30, {255, 0, 0}},      // both above
      {0, 10, 30, -5, {0, 255, 0}},      // lower is better, both outside
      {0, 10, 6, -20, {102, 153, 0}},
  };
  for (const auto& c : cases) {
    const auto m = IndicatorMeter(c.fmin, c.fmax, c.ry, c.yg);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(*m, c.want) << c.fmin << ".." << c.fmax << " RY " << c.ry << " YG " << c.yg << ": " << m->red << "/"
                          << m->yellow << "/" << m->green;
    EXPECT_EQ(m->red + m->yellow + m->green, kMeterSegments);
  }
}

// Equal ends give no segments but no message either; only a reversed scale is reported.
TEST(IndicatorGrade, MeterWithoutRange) {
  const struct {
    double fmin, fmax;
    bool segments;
    const char* status;
  } cases[] = {{0, 10, true, ""}, {5, 5, false, ""}, {10, 0, false, "最大最小值设置不正确"}};
  for (const auto& c : cases) {
    EXPECT_EQ(IndicatorMeter(c.fmin, c.fmax, 1, 2).has_value(), c.segments) << c.fmin << ".." << c.fmax;
    EXPECT_EQ(MeterStatusText(c.fmin, c.fmax), c.status);
  }
}

}  // namespace
}  // namespace fis::analysis
