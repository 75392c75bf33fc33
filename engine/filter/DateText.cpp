/*
 * Converts between calendar dates and day numbers, reads the local clock, and parses date and time
 * constants. readDateTimeText splits its text at the first blank and hands the parts to
 * readDateText and readTimeText. Both rely on numbers to split digit groups, and dates then pass
 * through windowYear and dayNumberOf, which rejects impossible dates. Bad text is reported as
 * nullopt rather than by an exception, which lets readDateText try one layout after another.
 */
#include "DateText.h"

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace fis::engine::dates {
namespace {

using namespace std::chrono;

constexpr int kCenturyWindowStart = 1930;  // two-digit years fall into 1930 ... 2029

// Differences from this date count from 0, so dayNumberOf adds 1 and calendarOf subtracts it
// again.
const sys_days kDayOne = sys_days{year{1} / January / 1};

// Strips control characters as well as blanks. The unsigned cast keeps bytes from 0x80 up, which a
// signed char would treat as negative and remove.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return s;
}

// Splits "12/31/1999" on `sep` into numbers of at most `maxDigits` digits each.
std::optional<std::vector<int>> numbers(std::string_view s, char sep, size_t maxDigits) {
  std::vector<int> out;
  size_t i = 0;
  while (true) {
    size_t start = i;
    int v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      if (i - start == maxDigits) return std::nullopt;  // too many digits, before they overflow
      v = v * 10 + (s[i++] - '0');
    }
    // An empty group fails, so "", "1//2" and "1/2/" are all rejected. Success is possible only
    // when the text ends right after a digit.
    if (i == start) return std::nullopt;
    out.push_back(v);
    if (i == s.size()) return out;
    if (s[i] != sep) return std::nullopt;
    ++i;
  }
}

// `digits` is the number of digits typed, so "0029" stays year 29. With two digits, 29 becomes
// 1929, which is below 1930 and moves to 2029, while 30 stays 1930.
int windowYear(int y, size_t digits) {
  if (digits > 2) return y;
  int century = kCenturyWindowStart / 100 * 100;
  int full = century + y;
  if (full < kCenturyWindowStart) full += 100;
  return full;
}

std::optional<int32_t> readMdy(std::string_view s) {
  auto parts = numbers(s, '/', 4);
  if (!parts || parts->size() != 3) return std::nullopt;
  // Counted in the text because the parsed number has lost its leading zeros. In "12/31/99" the
  // last slash is at 5 of 8 characters, which gives 2.
  size_t yearDigits = s.size() - s.rfind('/') - 1;
  return dayNumberOf(windowYear((*parts)[2], yearDigits), (*parts)[0], (*parts)[1]);
}

std::optional<int32_t> readYmd(std::string_view s, char sep) {
  auto parts = numbers(s, sep, 4);
  if (!parts || parts->size() != 3) return std::nullopt;
  // The text starts with the year, so the position of the first separator equals its number of
  // digits.
  size_t yearDigits = s.find(sep);
  return dayNumberOf(windowYear((*parts)[0], yearDigits), (*parts)[1], (*parts)[2]);
}

// Sets meridiem to 0 for none, 1 for AM or 2 for PM, and cuts the word and surrounding blanks from
// s. Only one word is removed, the front one first: "AM 5 PM" leaves "5 PM", which the number
// parser then rejects.
bool takeMeridiem(std::string_view& s, int& meridiem) {
  auto is = [](std::string_view w, const char* word) {
    return w.size() == 2 && (w[0] == word[0] || w[0] == word[0] + 32) &&
           (w[1] == 'M' || w[1] == 'm');
  };
  s = trimmed(s);
  if (s.size() >= 2) {
    std::string_view head = s.substr(0, 2), tail = s.substr(s.size() - 2);
    for (int k = 0; k < 2; ++k) {
      const char* word = k == 0 ? "AM" : "PM";
      if (is(head, word)) { meridiem = k + 1; s = trimmed(s.substr(2)); return true; }
      if (is(tail, word)) { meridiem = k + 1; s = trimmed(s.substr(0, s.size() - 2)); return true; }
    }
  }
  meridiem = 0;
  return true;
}

}  // namespace

std::optional<int32_t> dayNumberOf(int y, int m, int d) {
  year_month_day ymd{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  // ok() catches dates such as 30 February. The year needs its own test, because chrono also
  // accepts year 0 and negative years.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || !ymd.ok()) return std::nullopt;
  return static_cast<int32_t>((sys_days{ymd} - kDayOne).count() + 1);
}

CalendarDate calendarOf(int32_t dayNumber) {
  year_month_day ymd{kDayOne + days{dayNumber - 1}};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int32_t todayDayNumber() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_year counts from 1900 and tm_mon from 0. The current date is a valid one, so the optional
  // can be read without a test.
  return *dayNumberOf(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

int32_t nowTimeMs() {
  // The clock is read once, so the seconds and the milliseconds belong to the same instant.
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return ((tm.tm_hour * 60 + tm.tm_min) * 60 + tm.tm_sec) * 1000 + static_cast<int32_t>(ms);
}

std::optional<int32_t> readDateText(std::string_view s) {
  s = trimmed(s);
  // The order decides ambiguous texts: "1/2/3" is 2 January 2003. "25/12/31" fails here because
  // there is no month 25, and the last attempt reads it as 31 December 2025.
  if (auto d = readMdy(s)) return d;
  if (auto d = readYmd(s, '-')) return d;
  return readYmd(s, '/');
}

std::optional<int32_t> readTimeText(std::string_view s) {
  int meridiem = 0;
  takeMeridiem(s, meridiem);
  int ms = 0;
  std::string_view main = s;
  if (size_t dot = s.find('.'); dot != std::string_view::npos) {
    std::string_view frac = s.substr(dot + 1);
    main = s.substr(0, dot);
    // The digits are a whole number of milliseconds, not a decimal fraction: ".5" is 5 ms and
    // ".050" is 50 ms.
    auto f = numbers(frac, ':', 3);
    if (!f || f->size() != 1) return std::nullopt;
    ms = (*f)[0];
  }
  auto parts = numbers(main, ':', 2);
  // The sizes differ only if a dot was found, so milliseconds are accepted only after hours,
  // minutes and seconds.
  if (!parts || parts->size() > 3 || (main.size() != s.size() && parts->size() != 3))
    return std::nullopt;
  int h = (*parts)[0];
  int mi = parts->size() > 1 ? (*parts)[1] : 0;
  int sec = parts->size() > 2 ? (*parts)[2] : 0;
  if (meridiem != 0) {
    if (h < 1 || h > 12) return std::nullopt;
    // The modulo turns 12 into 0 before the PM offset: 12 AM is 0, 12 PM is 12 and 1 PM is 13.
    h = h % 12 + (meridiem == 2 ? 12 : 0);
  }
  if (h > 23 || mi > 59 || sec > 59) return std::nullopt;
  return ((h * 60 + mi) * 60 + sec) * 1000 + ms;
}

std::optional<double> readDateTimeText(std::string_view s) {
  s = trimmed(s);
  size_t blank = s.find(' ');
  std::string_view datePart = blank == std::string_view::npos ? s : s.substr(0, blank);
  auto d = readDateText(datePart);
  if (!d) return std::nullopt;
  int32_t t = 0;
  if (blank != std::string_view::npos) {
    // Further blanks before the time are trimmed by takeMeridiem.
    auto tm = readTimeText(s.substr(blank + 1));
    if (!tm) return std::nullopt;
    t = *tm;
  }
  // The result stays a whole number that a double holds exactly: day 693594 at midnight is
  // 59926521600000.
  return static_cast<double>(*d) * kMsPerDay + t;
}

}  // namespace fis::engine::dates
