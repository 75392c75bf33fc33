// SysUtils and DateUtils date routines over OLE day numbers.
#include <cmath>
#include <ctime>

#include "Format.h"
#include "Rtl.h"
#include "Strings.h"

namespace fis::pascal {

namespace {

// Registers date functions for scripts and does their arithmetic on a double whose whole part
// counts days from 1899-12-30 and whose fraction is the time of day. Script arguments enter
// through dayOf, split turns the number into calendar fields, the encode helpers and withTime
// build a number again, and dateValue wraps date results after a range check. Text goes out
// through formatDateTime and the three text helpers, and comes in through parseDate. Bad input
// raises a script exception of class EConvertError from fail, while the Try and Def variants
// report unreadable text without raising.
[[noreturn]] void fail(const char* cls, const std::string& msg) { throw ScriptException(cls, msg); }

const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
const char* const kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDayLong[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr char kDateSeparator = '-';
constexpr char kTimeSeparator = ':';

// Strings go straight to com::parseDateTime here, not through the looser parseDate. The range is
// not checked at this point; split and dateValue do that.
double dayOf(const Variant& v) {
  if (v.kind() == VarKind::String) {
    double d = 0;
    if (!com::parseDateTime(v.str(), d)) fail("EConvertError", "'" + v.str() + "' is not a valid date");
    return d;
  }
  return v.toDate().days;
}

// Day numbers of 0001-01-01 and of the day after 9999-12-31.
constexpr double kFirstDay = -693593;
// Exclusive upper limit, so the last moments of 9999-12-31 (2958465.99...) still pass.
constexpr double kDayAfterLast = 2958466;

// The lower bound is one day below kFirstDay because the time of a negative day is subtracted:
// 18:00 on 0001-01-01 is -693593.75. NaN fails both comparisons and is rejected too.
bool inDateRange(double v) { return v > kFirstDay - 1 && v < kDayAfterLast; }

void checkDateRange(double v) {
  if (!inDateRange(v)) fail("EConvertError", "Invalid date: " + com::formatFloatGeneral(v) + " is outside 0001-01-01..9999-12-31");
}

// Return dates to scripts through here, so that arithmetic leaving the supported years raises an
// error instead of handing out a number that split would later refuse.
Variant dateValue(double d) {
  checkDateRange(d);
  return Variant::fromDate(d);
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month is checked before it indexes the table. February depends on the year: 1900 gives 28,
// 2000 gives 29.
int daysIn(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) fail("EConvertError", "Invalid month: " + std::to_string(m));
  return m == 2 && leap(y) ? 29 : days[m - 1];
}

// The members are all int so that addDateRoutines can select one with a pointer to member. Here n
// holds minutes, since m is the month.
struct Parts {
  int y, m, d, h, n, s, ms;
};

// Checks the range before decoding, so month and day can be used as table indexes by the callers.
Parts split(double v) {
  checkDateRange(v);
  Parts p{};
  com::decodeDate(v, p.y, p.m, p.d);
  com::decodeTime(v, p.h, p.n, p.s, p.ms);
  return p;
}

// Time of day as a non-negative fraction (also for dates before 1899-12-30).
double timePart(double v) { return std::fabs(v - std::trunc(v)); }

// Takes 64-bit values and tests them before the narrowing casts; otherwise a huge script number
// could wrap into a valid year. The test of d against 31 is only a coarse one, and tryEncodeDate
// has the final say on the combination.
double encodeDateChecked(int64_t y, int64_t m, int64_t d) {
  double out = 0;
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31 ||
      !com::tryEncodeDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), out))
    fail("EConvertError", "Invalid argument to date encode");
  return out;
}

// As with dates, the limits are tested at 64 bits before narrowing. Hour 24 and second 60 are
// refused. The result is a bare fraction with no day part.
double encodeTimeChecked(int64_t h, int64_t n, int64_t s, int64_t ms) {
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
    fail("EConvertError", "Invalid argument to time encode");
  return com::encodeTime(static_cast<int>(h), static_cast<int>(n), static_cast<int>(s), static_cast<int>(ms));
}

// Combines a day number and a time fraction the way TDateTime does for negative days.
double withTime(double day, double time) { return day < 0 ? day - time : day + time; }

// Whole years a date may move by (more leaves 0001..9999 whatever the start).
constexpr int64_t kMaxYearStep = 10000;

// Counts months from year 0, then splits the total again and clamps the day to the target month.
// For 2023-01-31 plus 1: 2023 * 12 + 0 + 1 = 24277, which gives year 2023, remainder 1, so month
// 2, and the day becomes min(31, 28) = 28. The time of day is kept.
double incMonth(double v, int64_t months) {
  Parts p = split(v);
  // Must come before the addition below, which could otherwise overflow for extreme arguments.
  if (months > kMaxYearStep * 12 || months < -kMaxYearStep * 12) fail("EConvertError", "Invalid argument to date encode");
  int64_t total = static_cast<int64_t>(p.y) * 12 + (p.m - 1) + months;
  int64_t y = total / 12;
  int64_t m = total % 12 + 1;
  // Has to precede daysIn: a negative total can leave m below 1, and such totals also give a year
  // below 1, so they stop here.
  if (y < 1 || y > 9999) fail("EConvertError", "Invalid argument to date encode");
  int d = std::min(p.d, daysIn(static_cast<int>(y), static_cast<int>(m)));
  // withTime is needed rather than a plain sum, because the move may cross day 0 and the fraction
  // then changes sign.
  return withTime(encodeDateChecked(y, m, d), timePart(v));
}

// One clock reading supplies both halves, so a call around midnight cannot pair the old date with
// the new time. The value is local time with milliseconds. Without the date the day is 0; without
// the time the fraction is 0.
double nowValue(bool date, bool time) {
  std::timespec ts{};
  std::timespec_get(&ts, TIME_UTC);
  std::tm tm{};
  time_t t = ts.tv_sec;
  localtime_r(&t, &tm);
  double d = date ? com::encodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) : 0;
  double f = time ? com::encodeTime(tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ts.tv_nsec / 1000000)) : 0;
  return d + f;
}

std::string two(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string dateText(double v) {
  Parts p = split(v);
  std::string y = std::to_string(p.y);
  while (y.size() < 4) y.insert(y.begin(), '0');
  return y + kDateSeparator + two(p.m) + kDateSeparator + two(p.d);
}

std::string timeText(double v) {
  Parts p = split(v);
  return two(p.h) + kTimeSeparator + two(p.n) + kTimeSeparator + two(p.s);
}

std::string dateTimeText(double v) {
  std::string s = dateText(v);
  if (timePart(v) != 0) s += " " + timeText(v);
  return s;
}

// Tries the shared parser first and falls back to a year-first pattern. It returns false instead
// of raising, which lets StrToDate, the Def variants and TryStrToDate each react in their own way.
bool parseDate(const std::string& text, double& out) {
  std::string s = text::trim(text);
  if (com::parseDateTime(s, out)) return true;
  // Also y/m/d and y-m-d with one-digit parts, optionally followed by a time.
  int y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0;
  char sep1 = 0, sep2 = 0;
  int used = 0;
  // %n stores how many characters were consumed but does not count towards the result, hence the
  // comparison with 5. Both separators must match, so 2024-1/5 is refused.
  if (std::sscanf(s.c_str(), "%d%c%d%c%d%n", &y, &sep1, &m, &sep2, &d, &used) == 5 && sep1 == sep2 &&
      (sep1 == '/' || sep1 == '-' || sep1 == '.')) {
    double day = 0;
    if (!com::tryEncodeDate(y, m, d, day)) return false;
    // used marks the end of the day number; whatever follows must be blank or a time.
    std::string rest = text::trim(s.substr(static_cast<size_t>(used)));
    if (rest.empty()) {
      out = day;
      return true;
    }
    int got = std::sscanf(rest.c_str(), "%d:%d:%d", &h, &n, &sec);
    // Hours and minutes are required and seconds are optional: 9:05 yields got == 2 and takes 0
    // seconds.
    if (got < 2 || h > 23 || n > 59 || sec > 59 || h < 0 || n < 0 || sec < 0) return false;
    out = day + com::encodeTime(h, n, got == 3 ? sec : 0, 0);
    return true;
  }
  return false;
}

// Walks the format once. Each branch consumes its letters by advancing i, and characters no branch
// claims are copied as they are. Letters match in either case.
std::string formatDateTime(const std::string& fmt, double v) {
  Parts p = split(v);
  // The inner fmod can be negative for early dates, so 7 is added before the second one. Day 0
  // gives -1, then 6, which is Saturday in the tables that start at Sunday.
  int dow = static_cast<int>(std::fmod(std::fmod(std::trunc(v) - 1, 7) + 7, 7));  // 1899-12-30 was a Saturday
  dow = (dow + 0) % 7;
  std::string out;
  // Decides whether m means minutes or month. Literals and separators leave it set, so in hh:mm
  // the colon does not break the link; a y, m, d, n or s field clears it.
  bool lastWasHour = false;
  size_t i = 0;
  // Returns a null character past the end, which stops run without a separate bounds test. The
  // unsigned char cast is required because tolower is undefined for negative values.
  auto lowerAt = [&](size_t k) { return k < fmt.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[k]))) : '\0'; };
  auto run = [&](char c) {
    size_t n = 0;
    while (lowerAt(i + n) == c) ++n;
    return n;
  };
  while (i < fmt.size()) {
    char c = lowerAt(i);
    char raw = fmt[i];
    if (raw == '"' || raw == '\'') {
      size_t j = fmt.find(raw, i + 1);
      // An unclosed quote takes the rest of the format as literal text; i then lands past the end
      // and the loop stops.
      if (j == std::string::npos) j = fmt.size();
      out += fmt.substr(i + 1, j - i - 1);
      i = j + 1;
      continue;
    }
    if (c == 'y') {
      size_t n = run('y');
      std::string y = std::to_string(p.y);
      while (y.size() < 4) y.insert(y.begin(), '0');
      // Two letters or fewer give the last two digits, so 2024 prints as 24. The padding above
      // guarantees that substr(2) has something to cut.
      out += n <= 2 ? y.substr(2) : y;
      i += n;
      lastWasHour = false;
      continue;
    }
    if (c == 'm') {
      size_t n = run('m');
      // Only one or two letters can be minutes; mmm and mmmm are month names even straight after
      // an hour.
      if (lastWasHour && n <= 2) {
        out += n == 2 ? two(p.n) : std::to_string(p.n);
      } else {
        out += n >= 4 ? kMonthLong[p.m - 1] : n == 3 ? kMonthShort[p.m - 1] : n == 2 ? two(p.m) : std::to_string(p.m);
      }
      i += n;
      lastWasHour = false;
      continue;
    }
    if (c == 'd') {
      size_t n = run('d');
      if (n >= 6) out += dateText(v);
      else if (n == 5) out += dateText(v);
      else if (n == 4) out += kDayLong[dow];
      else if (n == 3) out += kDayShort[dow];
      else out += n == 2 ? two(p.d) : std::to_string(p.d);
      i += n;
      lastWasHour = false;
      continue;
    }
    if (c == 'h') {
      size_t n = run('h');
      bool ampm = false;
      // The hour has to know about an am/pm marker before the loop reaches it, so this looks ahead
      // from the current position.
      for (size_t k = i; k + 1 < fmt.size(); ++k)
        if (lowerAt(k) == 'a' && (lowerAt(k + 1) == 'm' || lowerAt(k + 1) == '/')) ampm = true;
      int h = p.h;
      // Maps to a 12-hour clock: 0 and 12 become 12, and 15 becomes 3.
      if (ampm) h = h % 12 == 0 ? 12 : h % 12;
      out += n >= 2 ? two(h) : std::to_string(h);
      i += n;
      lastWasHour = true;
      continue;
    }
    if (c == 'n') {
      size_t n = run('n');
      out += n >= 2 ? two(p.n) : std::to_string(p.n);
      i += n;
      lastWasHour = false;
      continue;
    }
    if (c == 's') {
      size_t n = run('s');
      out += n >= 2 ? two(p.s) : std::to_string(p.s);
      i += n;
      lastWasHour = false;
      continue;
    }
    if (c == 'z') {
      size_t n = run('z');
      std::string z = std::to_string(p.ms);
      if (n >= 3)
        while (z.size() < 3) z.insert(z.begin(), '0');
      out += z;
      i += n;
      continue;
    }
    if (c == 'a') {
      std::string rest = text::lowerAscii(fmt.substr(i, 5));
      // am/pm and a/p print the half of the day in the letter case the format gives.
      if (rest == "am/pm" || rest.substr(0, 3) == "a/p") {
        size_t len = rest == "am/pm" ? 5 : 3;
        // len / 2 is the length of one half and len / 2 + 1 skips it and the slash. For am/pm at
        // 15:00 that is two characters at offset 3, "pm"; for a/p it is one character at offset 2.
        std::string word = fmt.substr(i + (p.h < 12 ? 0 : len / 2 + 1), len / 2);
        out += word;
        i += len;
        continue;
      }
      // Without a slash the format's letter case is ignored and the output is upper case. An a
      // that matches none of these forms falls through and is copied as a literal.
      if (rest.substr(0, 4) == "ampm") {
        out += p.h < 12 ? "AM" : "PM";
        i += 4;
        continue;
      }
    }
    if (c == 'c') {
      out += dateTimeText(v);
      ++i;
      continue;
    }
    if (c == 't') {
      size_t n = run('t');
      out += n >= 2 ? timeText(v) : two(p.h) + kTimeSeparator + two(p.n);
      i += n;
      continue;
    }
    if (raw == '/') {
      out += kDateSeparator;
      ++i;
      continue;
    }
    if (raw == ':') {
      out += kTimeSeparator;
      ++i;
      continue;
    }
    out += raw;
    ++i;
  }
  return out;
}

// Shorthand for functions with a fixed number of arguments, setting the minimum and maximum to the
// same value.
void dateFn(Library& lib, const char* name, int arity, std::function<Variant(VariantList&)> fn) {
  HostFunction f;
  f.name = name;
  f.minArgs = f.maxArgs = arity;
  f.fn = std::move(fn);
  lib.addFunction(std::move(f));
}

}  // namespace

void addDateRoutines(Library& lib) {
  dateFn(lib, "Now", 0, [](VariantList&) { return dateValue(nowValue(true, true)); });
  dateFn(lib, "Date", 0, [](VariantList&) { return dateValue(nowValue(true, false)); });
  dateFn(lib, "Time", 0, [](VariantList&) { return dateValue(nowValue(false, true)); });
  dateFn(lib, "EncodeDate", 3, [](VariantList& a) {
    return dateValue(encodeDateChecked(a[0].toInt64(), a[1].toInt64(), a[2].toInt64()));
  });
  dateFn(lib, "EncodeTime", 4, [](VariantList& a) {
    return dateValue(encodeTimeChecked(a[0].toInt64(), a[1].toInt64(), a[2].toInt64(), a[3].toInt64()));
  });
  dateFn(lib, "EncodeDateTime", 7, [](VariantList& a) {
    return dateValue(withTime(encodeDateChecked(a[0].toInt64(), a[1].toInt64(), a[2].toInt64()),
                              encodeTimeChecked(a[3].toInt64(), a[4].toInt64(), a[5].toInt64(), a[6].toInt64())));
  });
  // The results leave through arguments 1 to 3, which is why the refParam mask names those;
  // argument 0 is input only.
  lib.addProcedure("DecodeDate", 4, [](VariantList& a) {
    Parts p = split(dayOf(a[0]));
    a[1] = Variant(int32_t{p.y});
    a[2] = Variant(int32_t{p.m});
    a[3] = Variant(int32_t{p.d});
    return Variant();
  }, refParam(1) | refParam(2) | refParam(3));
  lib.addProcedure("DecodeTime", 5, [](VariantList& a) {
    Parts p = split(dayOf(a[0]));
    a[1] = Variant(int32_t{p.h});
    a[2] = Variant(int32_t{p.n});
    a[3] = Variant(int32_t{p.s});
    a[4] = Variant(int32_t{p.ms});
    return Variant();
  }, refParam(1) | refParam(2) | refParam(3) | refParam(4));
  lib.addFunction("IncMonth", 1, 2, [](VariantList& a) {
    return dateValue(incMonth(dayOf(a[0]), a.size() > 1 ? a[1].toInt64() : 1));
  });
  lib.addFunction("IncYear", 1, 2, [](VariantList& a) {
    int64_t years = a.size() > 1 ? a[1].toInt64() : 1;
    // Limits the years before they are multiplied by 12, so the product cannot overflow.
    if (years > kMaxYearStep || years < -kMaxYearStep) fail("EConvertError", "Invalid argument to date encode");
    return dateValue(incMonth(dayOf(a[0]), 12 * years));
  });
  lib.addFunction("IncDay", 1, 2, [](VariantList& a) {
    return dateValue(dayOf(a[0]) + static_cast<double>(a.size() > 1 ? a[1].toInt64() : 1));
  });
  lib.addFunction("IncWeek", 1, 2, [](VariantList& a) {
    return dateValue(dayOf(a[0]) + 7.0 * static_cast<double>(a.size() > 1 ? a[1].toInt64() : 1));
  });
  // The inner lambda copies field and must not capture lib or locals by reference, because it is
  // kept after addDateRoutines returns.
  auto part = [&lib](const char* name, int Parts::*field) {
    lib.addFunction(name, 1, [field](VariantList& a) { return Variant(int32_t{split(dayOf(a[0])).*field}); });
  };
  part("YearOf", &Parts::y);
  part("MonthOf", &Parts::m);
  part("DayOf", &Parts::d);
  part("HourOf", &Parts::h);
  part("MinuteOf", &Parts::n);
  part("SecondOf", &Parts::s);
  lib.addFunction("DayOfWeek", 1, [](VariantList& a) {
    double d = std::trunc(dayOf(a[0]));
    int dow = static_cast<int>(std::fmod(std::fmod(d - 1, 7) + 7, 7));  // 0 = Sunday
    // Numbered 1 for Sunday to 7 for Saturday. DayOfTheWeek below runs from 1 for Monday to 7 for
    // Sunday, so day 1, a Sunday, gives 1 here and 7 there.
    return Variant(int32_t{dow + 1});
  });
  lib.addFunction("DayOfTheWeek", 1, [](VariantList& a) {
    double d = std::trunc(dayOf(a[0]));
    int dow = static_cast<int>(std::fmod(std::fmod(d - 1, 7) + 7, 7));
    return Variant(int32_t{dow == 0 ? 7 : dow});
  });
  lib.addFunction("DaysBetween", 2, [](VariantList& a) {
    double span = std::fabs(dayOf(a[0]) - dayOf(a[1]));
    // The small addition keeps a span that rounding left just under a whole number of days from
    // losing a day.
    return Variant(static_cast<int32_t>(std::trunc(span + 1e-9)));
  });
  lib.addFunction("MonthsBetween", 2, [](VariantList& a) {
    double span = std::fabs(dayOf(a[0]) - dayOf(a[1]));
    // Divides by an average month, 365.25 / 12 days, rather than comparing calendar months: 1
    // February to 1 March 2023 is 28 days and yields 0.
    return Variant(static_cast<int32_t>(std::trunc(span / 30.4375 + 1e-9)));
  });
  lib.addFunction("IsLeapYear", 1, [](VariantList& a) { return Variant(leap(a[0].toInt32())); });
  lib.addFunction("DaysInAMonth", 2, [](VariantList& a) {
    int m = a[1].toInt32();
    if (m < 1 || m > 12) fail("EConvertError", "Invalid argument to date encode");
    return Variant(int32_t{daysIn(a[0].toInt32(), m)});
  });
  lib.addFunction("DaysInMonth", 1, [](VariantList& a) {
    Parts p = split(dayOf(a[0]));
    return Variant(int32_t{daysIn(p.y, p.m)});
  });
  lib.addFunction("StartOfTheMonth", 1, [](VariantList& a) {
    Parts p = split(dayOf(a[0]));
    return dateValue(encodeDateChecked(p.y, p.m, 1));
  });
  lib.addFunction("EndOfTheMonth", 1, [](VariantList& a) {
    Parts p = split(dayOf(a[0]));
    return dateValue(encodeDateChecked(p.y, p.m, daysIn(p.y, p.m)) + com::encodeTime(23, 59, 59, 999));
  });
  lib.addFunction("StartOfTheYear", 1, [](VariantList& a) { return dateValue(encodeDateChecked(split(dayOf(a[0])).y, 1, 1)); });
  lib.addFunction("EndOfTheYear", 1, [](VariantList& a) {
    return dateValue(encodeDateChecked(split(dayOf(a[0])).y, 12, 31) + com::encodeTime(23, 59, 59, 999));
  });
  lib.addFunction("DateOf", 1, [](VariantList& a) { return dateValue(std::trunc(dayOf(a[0]))); });
  lib.addFunction("TimeOf", 1, [](VariantList& a) { return dateValue(timePart(dayOf(a[0]))); });
  lib.addFunction("DateToStr", 1, [](VariantList& a) { return Variant(dateText(dayOf(a[0]))); });
  lib.addFunction("TimeToStr", 1, [](VariantList& a) { return Variant(timeText(dayOf(a[0]))); });
  lib.addFunction("DateTimeToStr", 1, [](VariantList& a) { return Variant(dateTimeText(dayOf(a[0]))); });
  auto parser = [&lib](const char* name, bool withDefault) {
    lib.addFunction(name, withDefault ? 2 : 1, [withDefault](VariantList& a) {
      double d = 0;
      // A value that is already a date passes through unchanged, with no trip through text.
      if (a[0].kind() == VarKind::Date) return a[0];
      std::string s = a[0].isEmptyOrNull() ? std::string() : a[0].toString();
      if (parseDate(s, d)) return dateValue(d);
      if (withDefault) return a[1];
      // No return is needed after this because fail is declared noreturn.
      fail("EConvertError", "'" + s + "' is not a valid date");
    });
  };
  parser("StrToDate", false);
  parser("StrToDateTime", false);
  parser("StrToTime", false);
  parser("StrToDateDef", true);
  parser("StrToDateTimeDef", true);
  lib.addFunction("TryStrToDate", 2, [](VariantList& a) {
    double d = 0;
    // inDateRange is tested here so that dateValue on the next line cannot raise. On failure a[1]
    // keeps its previous value.
    bool ok = !a[0].isEmptyOrNull() && parseDate(a[0].toString(), d) && inDateRange(d);
    if (ok) a[1] = dateValue(d);
    return Variant(ok);
  }, refParam(1));
  lib.addFunction("FormatDateTime", 2, [](VariantList& a) {
    return Variant(formatDateTime(a[0].isEmptyOrNull() ? std::string() : a[0].toString(), dayOf(a[1])));
  });
  // StrToDateDef and StrToDateTimeDef are absent from these lists; they can return the caller's
  // default, whatever its kind.
  lib.resultType(SType::Date, {"Now", "Date", "Time", "EncodeDate", "EncodeTime", "EncodeDateTime", "IncMonth",
                               "IncYear", "IncDay", "IncWeek", "StartOfTheMonth", "EndOfTheMonth", "StartOfTheYear",
                               "EndOfTheYear", "DateOf", "TimeOf", "StrToDate", "StrToDateTime", "StrToTime"});
  lib.resultType(SType::Boolean, {"IsLeapYear", "TryStrToDate"});
  lib.resultType(SType::Integer, {"YearOf", "MonthOf", "DayOf", "HourOf", "MinuteOf", "SecondOf", "DayOfWeek",
                                  "DayOfTheWeek", "DaysBetween", "MonthsBetween", "DaysInAMonth", "DaysInMonth"});
  lib.resultType(SType::String, {"DateToStr", "TimeToStr", "DateTimeToStr", "FormatDateTime"});
}

}  // namespace fis::pascal
