// Day numbers (days since 1 January of year 1, plus one: 30 December 1899 is 693594),
// calendar parts, and the reading of date and time constants in filter texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace fis::engine::dates {

inline constexpr int64_t kMsPerDay = 86400000;
inline constexpr int32_t kZeroDateDay = 693594;  // 30 December 1899

struct CalendarDate {
  int year, month, day;
};

std::optional<int32_t> dayNumberOf(int year, int month, int day);  // nullopt when invalid
CalendarDate calendarOf(int32_t dayNumber);

// Today's day number and the milliseconds since midnight now, in local time.
int32_t todayDayNumber();
int32_t nowTimeMs();

// A date read as month "/" day "/" year, else as year "-" month "-" day or year "/" month "/"
// day. One- and two-digit years fall into 1930 ... 2029.
std::optional<int32_t> readDateText(std::string_view s);
// A time read as hours [":" minutes [":" seconds ["." milliseconds]]] with an optional AM or
// PM before or after (then the hours run from 1 to 12).
std::optional<int32_t> readTimeText(std::string_view s);
// A date optionally followed by blanks and a time; milliseconds on the date-and-time scale.
std::optional<double> readDateTimeText(std::string_view s);

}  // namespace fis::engine::dates
