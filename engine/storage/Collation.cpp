#include "Collation.h"

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>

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

// The collator's order of plain ASCII texts as two tables, so that the searches of an index
// compare them without a call into ICU. Each ASCII character is one collation element of its
// own (the tables are built only when no contraction involves ASCII alone): its primary
// weight's rank (0 for a completely ignorable character), and its rank among the characters
// of equal primary weight (letter case). Texts compare by the primary ranks of their
// non-ignorable characters, then, with letter case counting, by the case ranks.
struct AsciiOrder {
  bool usable = false;
  uint8_t primary[128] = {};
  uint8_t tertiary[128] = {};

  AsciiOrder() {
    UErrorCode e = U_ZERO_ERROR;
    UCollator* c = ucol_open("zh", &e);
    if (U_FAILURE(e)) return;
    const int32_t none[] = {UCOL_REORDER_CODE_NONE};
    ucol_setReorderCodes(c, none, 1, &e);
    usable = U_SUCCESS(e) && build(c);
    ucol_close(c);
  }

  static int cmp(UCollator* c, UCollationStrength strength, const char* a, int32_t na, const char* b, int32_t nb) {
    ucol_setStrength(c, strength);
    UErrorCode e = U_ZERO_ERROR;
    UCollationResult r = ucol_strcollUTF8(c, a, na, b, nb, &e);
    return U_FAILURE(e) ? 2 : r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
  }

  bool build(UCollator* c) {
    // No contraction or expansion may consist of ASCII characters alone (those with other
    // characters never occur in ASCII texts).
    UErrorCode e = U_ZERO_ERROR;
    USet* contractions = uset_openEmpty();
    USet* expansions = uset_openEmpty();
    ucol_getContractionsAndExpansions(c, contractions, expansions, false, &e);
    bool clean = U_SUCCESS(e);
    for (USet* set : {contractions, expansions})
      for (int32_t i = 0; clean && i < uset_getItemCount(set); ++i) {
        UChar32 lo, hi;
        UChar str[64];
        UErrorCode e2 = U_ZERO_ERROR;
        int32_t len = uset_getItem(set, i, &lo, &hi, str, 64, &e2);
        if (U_FAILURE(e2) || len < 0)
          clean = false;
        else if (len == 0)
          clean = lo >= 0x80;  // a range of single characters
        else
          clean = std::any_of(str, str + len, [](UChar u) { return u >= 0x80; });
      }
    uset_close(contractions);
    uset_close(expansions);
    if (!clean) return false;
    // Characters 1..127 sorted by the collator, ties (equal primary weight) grouped.
    std::vector<char> chars;
    for (int ch = 1; ch < 128; ++ch) {
      char x = char(ch);
      int vsEmpty = cmp(c, UCOL_PRIMARY, &x, 1, "", 0);
      if (vsEmpty == 2) return false;
      if (vsEmpty == 0) {
        if (cmp(c, UCOL_TERTIARY, &x, 1, "", 0) != 0) return false;  // ignorable at one level only
        continue;                                                      // primary 0
      }
      chars.push_back(x);
    }
    auto order = [&](UCollationStrength st) {
      return [&, st](char x, char y) { return cmp(c, st, &x, 1, &y, 1) < 0; };
    };
    std::stable_sort(chars.begin(), chars.end(), order(UCOL_TERTIARY));
    int rank = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
      bool newGroup = i == 0 || cmp(c, UCOL_PRIMARY, &chars[i - 1], 1, &chars[i], 1) != 0;
      if (newGroup) {
        if (++rank > 255) return false;
      } else if (cmp(c, UCOL_SECONDARY, &chars[i - 1], 1, &chars[i], 1) != 0) {
        return false;  // only letter case may tell such characters apart
      }
      primary[uint8_t(chars[i])] = uint8_t(rank);
      tertiary[uint8_t(chars[i])] = newGroup ? 0 : uint8_t(tertiary[uint8_t(chars[i - 1])] +
                                                             (cmp(c, UCOL_TERTIARY, &chars[i - 1], 1, &chars[i], 1) != 0));
    }
    return true;
  }

  // One level: the ranks of the non-ignorable characters in turn; a text that runs out first
  // is the smaller.
  int level(std::string_view a, std::string_view b, const uint8_t* weight) const {
    size_t i = 0, j = 0;
    for (;;) {
      while (i < a.size() && primary[uint8_t(a[i])] == 0) ++i;
      while (j < b.size() && primary[uint8_t(b[j])] == 0) ++j;
      if (i == a.size() || j == b.size()) return (i == a.size()) == (j == b.size()) ? 0 : i == a.size() ? -1 : 1;
      uint8_t x = weight[uint8_t(a[i])], y = weight[uint8_t(b[j])];
      if (x != y) return x < y ? -1 : 1;
      ++i, ++j;
    }
  }

  int compare(std::string_view a, std::string_view b, bool caseInsensitive) const {
    // A common beginning weighs the same on both sides at every level.
    size_t same = 0;
    while (same < a.size() && same < b.size() && a[same] == b[same]) ++same;
    a.remove_prefix(same);
    b.remove_prefix(same);
    int r = level(a, b, primary);
    return r != 0 || caseInsensitive ? r : level(a, b, tertiary);
  }
};

const AsciiOrder& asciiOrder() {
  static const AsciiOrder order;
  return order;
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
  if (isAscii(a) && isAscii(b) && asciiOrder().usable) {
    int r = asciiOrder().compare(a, b, caseInsensitive);
    if (r == 0 && !caseInsensitive) {
      int cmp = a.compare(b);
      return cmp < 0 ? -1 : cmp > 0 ? 1 : 0;
    }
    return r;
  }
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

bool asciiOrderByTables() { return asciiOrder().usable; }

// Ranks are at most 127 (one per ASCII character): nine of 7 bits each, first in the highest
// bits, 0 where the text has ended, under a top bit that marks the number as telling.
uint64_t textOrderPrefix(std::string_view s) {
  const AsciiOrder& order = asciiOrder();
  if (!order.usable || !isAscii(s)) return 0;
  uint64_t v = 0;
  int taken = 0;
  for (size_t i = 0; i < s.size() && taken < 9; ++i) {
    uint8_t rank = order.primary[uint8_t(s[i])];
    if (rank == 0) continue;
    v |= uint64_t(rank & 0x7F) << (56 - 7 * taken);
    ++taken;
  }
  return v | (uint64_t(1) << 63);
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
