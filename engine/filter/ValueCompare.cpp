/*
 * Compares two filter values of the same class and reduces the result to -1, 0 or 1. Texts are cut
 * to a prefix if asked and then collated, while the other classes go through sign().
 * compareFilterKey only works out the prefix and passes the rest on.
 */
#include "ValueCompare.h"

#include "FilterError.h"
#include "GbkText.h"
#include "TextCollation.h"

namespace fis::engine {
namespace {

template <class T>
int sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

std::string_view cutBytes(std::string_view s, size_t limit) {
  if (s.size() <= limit) return s;
  size_t cut = 0;
  while (cut < s.size()) {
    size_t n = gbk::charLength(s, cut);
    // A double-byte character that would cross the limit is left out whole: "ab" followed by one,
    // with a limit of 3, is cut to "ab".
    if (cut + n > limit) break;
    cut += n;
  }
  return s.substr(0, cut);
}

}  // namespace

int compareFilterValues(const FilterValue& a, const FilterValue& b, bool caseInsensitive,
                  int prefixBytes) {
  ValueClass ca = a.valueClass(), cb = b.valueClass();
  if (ca != cb) raiseFilterError(filtermsg::kTypeMismatch);
  switch (ca) {
    case ValueClass::Text: {
      std::string_view x = a.text(), y = b.text();
      if (prefixBytes >= 0) {
        x = cutBytes(x, static_cast<size_t>(prefixBytes));
        y = cutBytes(y, static_cast<size_t>(prefixBytes));
      }
      return compareText(x, y, caseInsensitive);
    }
    case ValueClass::Numeric:
      // Two integers are compared as integers, without passing through numeric().
      if (isIntegerType(a.type()) && isIntegerType(b.type())) return sign(a.asInt(), b.asInt());
      return sign(a.numeric(), b.numeric());
    case ValueClass::Temporal:
      if (a.type() == b.type() && a.type() != FieldType::DateTime)
        return sign(a.asInt(), b.asInt());
      return sign(a.moment(), b.moment());
    case ValueClass::Boolean:
      return sign(a.asBool() ? 1 : 0, b.asBool() ? 1 : 0);
    default:
      raiseFilterError(filtermsg::kTypeMismatch);
  }
}

int compareFilterKey(const FilterValue& key, const FilterValue& stored, bool caseInsensitive,
               bool partial) {
  int prefix = -1;
  // The key's length in bytes becomes the prefix, so an empty partial key equals every stored
  // text. Keys that are not texts are compared whole.
  if (partial && key.valueClass() == ValueClass::Text)
    prefix = static_cast<int>(key.text().size());
  return compareFilterValues(key, stored, caseInsensitive, prefix);
}

}  // namespace fis::engine
