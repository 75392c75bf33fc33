/*
 * Orders two GBK texts by ICU's Chinese collation. Identical bytes return at once; otherwise the
 * collator is picked by case sensitivity and the texts go to ICU directly when both are ASCII, or
 * as UTF-16 when either is not. Converter, collators and buffers belong to the calling thread, so
 * concurrent calls share no state.
 */
#include "TextCollation.h"

#include <unicode/ucnv.h>
#include <unicode/ucol.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace fis::engine {
namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};

// One converter and two collators per thread: ICU objects keep state while they work.
struct Collation {
  std::unique_ptr<UConverter, ConverterCloser> gbk;
  std::unique_ptr<UCollator, CollatorCloser> exact;
  std::unique_ptr<UCollator, CollatorCloser> noCase;
  std::vector<UChar> bufA, bufB;

  Collation() {
    UErrorCode err = U_ZERO_ERROR;
    gbk.reset(ucnv_open("GBK", &err));
    if (U_FAILURE(err)) throw std::runtime_error("GBK converter not available");
    exact.reset(ucol_open("zh", &err));
    // Only failures stop the setup. ICU warnings, such as falling back to another locale's data,
    // pass this check.
    if (U_FAILURE(err)) throw std::runtime_error("collation not available");
    ucol_setStrength(exact.get(), UCOL_TERTIARY);
    noCase.reset(ucol_open("zh", &err));
    if (U_FAILURE(err)) throw std::runtime_error("collation not available");
    // Letter case is a tertiary difference, so secondary strength leaves it out while still
    // telling accents apart.
    ucol_setStrength(noCase.get(), UCOL_SECONDARY);
  }

  int32_t toUtf16(std::string_view s, std::vector<UChar>& buf) {
    if (s.empty()) return 0;
    buf.resize(s.size() + 1);
    UErrorCode err = U_ZERO_ERROR;
    // A GBK character of one or two bytes normally gives one UTF-16 unit, so a buffer of the byte
    // length plus one is normally enough. On overflow ICU returns the length it needs, and the
    // second call uses that.
    int32_t n = ucnv_toUChars(gbk.get(), buf.data(), static_cast<int32_t>(buf.size()), s.data(),
                              static_cast<int32_t>(s.size()), &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
      buf.resize(static_cast<size_t>(n) + 1);
      err = U_ZERO_ERROR;
      n = ucnv_toUChars(gbk.get(), buf.data(), static_cast<int32_t>(buf.size()), s.data(),
                        static_cast<int32_t>(s.size()), &err);
    }
    return U_FAILURE(err) ? 0 : n;
  }
};

// Built on a thread's first comparison and kept until the thread ends. If the constructor throws,
// the next call on that thread tries again.
Collation& collation() {
  thread_local Collation c;
  return c;
}

bool isAscii(std::string_view s) {
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}

}  // namespace

int compareText(std::string_view a, std::string_view b, bool caseInsensitive) {
  if (a == b) return 0;
  Collation& c = collation();
  UCollator* col = caseInsensitive ? c.noCase.get() : c.exact.get();
  UCollationResult r;
  // ASCII bytes are already valid UTF-8, which spares the conversion and the buffers.
  if (isAscii(a) && isAscii(b)) {
    UErrorCode err = U_ZERO_ERROR;
    r = ucol_strcollUTF8(col, a.data(), static_cast<int32_t>(a.size()), b.data(),
                         static_cast<int32_t>(b.size()), &err);
  } else {
    int32_t na = c.toUtf16(a, c.bufA);
    int32_t nb = c.toUtf16(b, c.bufB);
    r = ucol_strcoll(col, c.bufA.data(), na, c.bufB.data(), nb);
  }
  if (r == UCOL_EQUAL && !caseInsensitive) {
    // Texts the collation cannot tell apart still differ as stored bytes: keep a strict
    // order so that distinct values never look equal to a unique index.
    return a < b ? -1 : 1;
  }
  return r == UCOL_LESS ? -1 : (r == UCOL_EQUAL ? 0 : 1);
}

}  // namespace fis::engine
