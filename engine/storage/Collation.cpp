#include "Collation.h"

#include <unicode/ucnv.h>
#include <unicode/ucol.h>

#include <memory>
#include <vector>

#include "crypto/EngineError.h"

namespace fis::engine {

namespace {

struct ThreadCollation {
  UConverter* gbk = nullptr;
  UCollator* cs = nullptr;  // tertiary: letter case counts
  UCollator* ci = nullptr;  // secondary: letter case ignored
  std::vector<UChar> a, b;
  ThreadCollation() {
    UErrorCode e = U_ZERO_ERROR;
    gbk = ucnv_open("GBK", &e);
    UErrorCode e2 = U_ZERO_ERROR;
    cs = ucol_open("zh", &e2);
    UErrorCode e3 = U_ZERO_ERROR;
    ci = ucol_open("zh", &e3);
    if (U_FAILURE(e) || U_FAILURE(e2) || U_FAILURE(e3)) throw EDatabaseError("ICU collation is not available");
    ucol_setStrength(cs, UCOL_TERTIARY);
    ucol_setStrength(ci, UCOL_SECONDARY);
    // The "zh" tailoring sorts Han before Latin; keep the common order instead (digits,
    // Latin, then Han by pinyin), as the locale comparison of the system's files does.
    const int32_t none[] = {UCOL_REORDER_CODE_NONE};
    UErrorCode e4 = U_ZERO_ERROR;
    ucol_setReorderCodes(cs, none, 1, &e4);
    ucol_setReorderCodes(ci, none, 1, &e4);
  }
  ~ThreadCollation() {
    ucnv_close(gbk);
    ucol_close(cs);
    ucol_close(ci);
  }
  int32_t toUtf16(std::string_view s, std::vector<UChar>& out) {
    out.resize(s.size() + 1);
    UErrorCode e = U_ZERO_ERROR;
    int32_t n = ucnv_toUChars(gbk, out.data(), int32_t(out.size()), s.data(), int32_t(s.size()), &e);
    if (e == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(size_t(n) + 1);
      e = U_ZERO_ERROR;
      n = ucnv_toUChars(gbk, out.data(), int32_t(out.size()), s.data(), int32_t(s.size()), &e);
    }
    return U_FAILURE(e) ? 0 : n;
  }
};

ThreadCollation& collation() {
  thread_local ThreadCollation c;
  return c;
}

bool isLead(uint8_t c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

namespace {

}  // namespace

static bool isAscii(std::string_view s) {
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}

int compareGbkText(std::string_view a, std::string_view b, bool caseInsensitive) {
  ThreadCollation& c = collation();
  if (isAscii(a) && isAscii(b)) {  // GBK and UTF-8 agree on ASCII: no conversion needed
    UErrorCode e = U_ZERO_ERROR;
    UCollationResult r = ucol_strcollUTF8(caseInsensitive ? c.ci : c.cs, a.data(), int32_t(a.size()), b.data(),
                                          int32_t(b.size()), &e);
    if (U_SUCCESS(e)) {
      if (r == UCOL_EQUAL && !caseInsensitive) {
        int cmp = a.compare(b);
        return cmp < 0 ? -1 : cmp > 0 ? 1 : 0;
      }
      return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
    }
  }
  int32_t na = c.toUtf16(a, c.a);
  int32_t nb = c.toUtf16(b, c.b);
  UCollationResult r = ucol_strcoll(caseInsensitive ? c.ci : c.cs, c.a.data(), na, c.b.data(), nb);
  if (r == UCOL_EQUAL && !caseInsensitive) {
    // Texts the collator cannot tell apart still differ as bytes.
    int cmp = a.compare(b);
    return cmp < 0 ? -1 : cmp > 0 ? 1 : 0;
  }
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

size_t gbkPrefixBytes(std::string_view s, size_t chars) {
  size_t i = 0;
  for (size_t k = 0; k < chars && i < s.size(); ++k) i += (isLead(uint8_t(s[i])) && i + 1 < s.size()) ? 2 : 1;
  return i;
}

size_t gbkCharCount(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) i += (isLead(uint8_t(s[i])) && i + 1 < s.size()) ? 2 : 1;
  return n;
}

}  // namespace fis::engine
