/*
 * Turns a day number plus an account-set index into an enciphered decimal text and back.
 * makeDBToken writes the sum; tokenNumber deciphers and parses it, and tokenIndexAt subtracts the
 * current moment to recover the index, so the index read from a token drops by one with each
 * midnight passed.
 */
#include "DBToken.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <stdexcept>

#include "Variant.h"

namespace fis::dsp {

const char* const kDefaultTokenKey = "Q7mZ2xK+aR9dT/eW";

std::string tokenKey() {
  if (const char* env = std::getenv("FISCANA_TOKEN_KEY"); env && *env) return env;
  return kDefaultTokenKey;
}

double oleNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  time_t secs = ts.tv_sec;
  localtime_r(&secs, &local);
  double day = com::encodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  double frac = (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                 static_cast<double>(ts.tv_nsec) / 1e9) / 86400.0;
  return day + frac;
}

double oleToday() { return std::floor(oleNow()); }

std::string makeDBToken(long long dayNumber, int index, std::string_view key, const RandomFn& random) {
  std::string k = key.empty() ? tokenKey() : std::string(key);
  return encipherText(std::to_string(dayNumber + index), k, 0, 5, random);
}

// An empty key isn't replaced by tokenKey() here: deciphering fails, and the failure text is
// refused as a number.
double tokenNumber(std::string_view token, std::string_view key) {
  std::string plain = decipherText(token, key);
  double number = 0;
  if (!com::parseFloat(plain, number) || !std::isfinite(number))
    throw std::invalid_argument("'" + plain + "' is not a valid floating point value");
  return number;
}

int tokenIndexAt(double number, double now) {
  // Rounding up cancels the time of day: 46012 - 46010.25 = 1.75 gives 2. The range is checked
  // before the cast, which is undefined for a value no int can hold.
  double d = std::ceil(number - now);
  if (d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(d);
}

}  // namespace fis::dsp
