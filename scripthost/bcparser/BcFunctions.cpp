/*
 * Supplies the arithmetic that expression nodes run: one shared table of operator functions, and a
 * routine that registers the built-in functions by name in a parser. Nodes keep pointers to these
 * function objects and call them with operands already computed. Errors of the arguments, such as
 * a logarithm of zero, are raised here, while a NaN or an out-of-range result is left for
 * checkedResult in the calling node.
 */
#include "BcFunctions.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "BcParser.h"

namespace fis::script {

namespace {

using L = BcFloat;

// Drops the fraction toward zero, so -2.9 gives -2. NaN needs its own test because it fails both
// comparisons; 2^63 is refused and -2^63 accepted, since casting an unrepresentable value is
// undefined.
int64_t toInt64(L v) {
  L t = std::trunc(v);
  if (std::isnan(t) || t < -9.223372036854775808e18L || t >= 9.223372036854775808e18L)
    raiseInvalidOp();
  return static_cast<int64_t>(t);
}

L power(L a, L b) {
  // The exponent is tested first, so 0^0 is 1. A negative base with a fractional exponent gives
  // NaN from std::pow.
  if (b == 0) return 1;
  if (a == 0) {
    if (b < 0) raiseZeroDivide();
    return 0;
  }
  return std::pow(a, b);
}

L intPower(L a, int64_t n) {
  if (n == 0) return 1;
  if (a == 0 && n < 0) raiseZeroDivide();
  L r = 1, base = a;
  // Negating n directly would overflow for the lowest int64_t; n = -3 gives -(-2) + 1 = 3. The
  // loop then walks the bits of e: 2 to the -3 builds r = 2, then 8, and returns 0.125.
  uint64_t e = n < 0 ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n);
  while (e) {
    if (e & 1) r *= base;
    base *= base;
    e >>= 1;
  }
  return n < 0 ? 1 / r : r;
}

L logChecked(L a, bool base10) {
  if (a == 0) raiseZeroDivide();
  if (a < 0) raiseInvalidOp();
  return base10 ? std::log10(a) : std::log(a);
}

// The hardware sine and cosine give up at 2^63.
constexpr L kTrigLimit = 9.223372036854775808e18L;

}  // namespace

const BcOperators& bcOperators() {
  // The initialisers follow the member order of BcOperators. The table is built once, so its
  // addresses stay fixed for the nodes that store them and for IsUsed, which compares them.
  static const BcOperators ops{
      [](L a) -> L { return a == 0 ? 1 : 0; },
      [](L a) -> L { return a; },
      [](L a) -> L { return -a; },
      [](L a, L b) -> L { return (a != 0 || b != 0) ? 1 : 0; },
      [](L a, L b) -> L { return (a != 0 && b != 0) ? 1 : 0; },
      [](L a, L b) -> L { return a == b ? 1 : 0; },
      [](L a, L b) -> L { return a < b ? 1 : 0; },
      [](L a, L b) -> L { return a > b ? 1 : 0; },
      [](L a, L b) -> L { return a <= b ? 1 : 0; },
      [](L a, L b) -> L { return a >= b ? 1 : 0; },
      [](L a, L b) -> L { return a != b ? 1 : 0; },
      [](L a, L b) -> L { return a + b; },
      [](L a, L b) -> L { return a - b; },
      [](L a, L b) -> L { return a * b; },
      [](L a, L b) -> L { return b == 0 ? 0 : a / b; },
      [](L a, L b) -> L {
        int64_t d = toInt64(b);
        if (d == 0) return 0;
        int64_t n = toInt64(a);
        if (n == std::numeric_limits<int64_t>::min() && d == -1) raiseOverflow("Integer overflow");
        return static_cast<L>(n / d);
      },
      [](L a, L b) -> L { return power(a, b); },
  };
  return ops;
}

void addDefaultFunctions(TbcParser& p) {
  p.CreateOneParamFunc("SQR", [](L a) { return a * a; });
  p.CreateOneParamFunc("SIN", [](L a) -> L { return std::fabs(a) >= kTrigLimit ? 0 : std::sin(a); });
  p.CreateOneParamFunc("COS", [](L a) -> L { return std::fabs(a) >= kTrigLimit ? 0 : std::cos(a); });
  p.CreateOneParamFunc("ATAN", [](L a) { return std::atan(a); });
  p.CreateOneParamFunc("SINH", [](L a) { return (std::exp(a) - std::exp(-a)) * 0.5L; });
  p.CreateOneParamFunc("COSH", [](L a) { return (std::exp(a) + std::exp(-a)) * 0.5L; });
  p.CreateOneParamFunc("COTAN", [](L a) -> L {
    L t = std::tan(a);
    if (t == 0) raiseZeroDivide();
    return 1 / t;
  });
  p.CreateOneParamFunc("TAN", [](L a) { return std::tan(a); });
  p.CreateOneParamFunc("EXP", [](L a) { return std::exp(a); });
  p.CreateOneParamFunc("LN", [](L a) { return logChecked(a, false); });
  p.CreateOneParamFunc("LOG", [](L a) { return logChecked(a, true); });
  p.CreateOneParamFunc("SQRT", [](L a) -> L {
    if (a < 0) raiseInvalidOp();
    return std::sqrt(a);
  });
  p.CreateOneParamFunc("ABS", [](L a) { return std::fabs(a); });
  p.CreateOneParamFunc("SIGN", [](L a) -> L { return a < 0 ? -1 : (a > 0 ? 1 : 0); });
  p.CreateOneParamFunc("TRUNC", [](L a) { return std::trunc(a); });
  // Truncation goes toward zero, so only a positive fraction moves up: 2.3 gives trunc(3.3) = 3,
  // and -2.3 gives -2.
  p.CreateOneParamFunc("CEIL", [](L a) -> L { return a - std::trunc(a) > 0 ? std::trunc(a + 1) : std::trunc(a); });
  p.CreateOneParamFunc("FLOOR", [](L a) -> L { return a - std::trunc(a) < 0 ? std::trunc(a - 1) : std::trunc(a); });
  // random01 stays below 1, so RND(6.9) yields a whole number from 0 to 5.
  p.CreateOneParamFunc("RND", [&p](L a) { return std::trunc(p.random01() * std::trunc(a)); });
  p.CreateOneParamFunc("RANDOM", [&p](L a) { return p.random01() * a; });
  p.CreateTwoParamFunc("INTPOW", [](L a, L b) { return intPower(a, toInt64(b)); });
  p.CreateTwoParamFunc("POW", [](L a, L b) { return power(a, b); });
  p.CreateTwoParamFunc("LOGN", [](L a, L b) { return logChecked(b, false) / logChecked(a, false); });
  p.CreateTwoParamFunc("MIN", [](L a, L b) { return a < b ? a : b; });
  p.CreateTwoParamFunc("MAX", [](L a, L b) { return a > b ? a : b; });
  p.CreateTwoParamFunc("MOD", [](L a, L b) -> L {
    int64_t d = toInt64(b);
    if (d == 0) raiseZeroDivide("Division by zero");
    int64_t n = toInt64(a);
    // The lowest int64_t % -1 is undefined in C++, and the remainder by -1 is 0 for every value.
    if (d == -1) return 0;
    return static_cast<L>(n % d);
  });
  // TNParamNode computes all three arguments before this choice, so an error in the branch not
  // taken still surfaces.
  p.CreateNParamFunc("IF", [](const std::vector<L>& v) { return v[0] != 0 ? v[1] : v[2]; }, 3);
}

}  // namespace fis::script
