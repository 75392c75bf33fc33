// Comparison of two values the way the filter's "=" and "<" see them; index keys are
// ordered by the same rules.
#pragma once

#include "FilterValue.h"

namespace fis::engine {

// -1, 0 or 1. Texts use the locale collation (case ignored when asked); when `prefixBytes`
// is not negative only that many leading bytes of each text are compared (a shorter text
// whole), cut on a character boundary. Numbers compare by value across their types;
// temporal values by their moment (a date as its midnight); booleans false before true.
// Values of classes that do not compare raise "Type mismatch in expression".
int compareFilterValues(const FilterValue& a, const FilterValue& b, bool caseInsensitive,
                  int prefixBytes = -1);

// Key comparison for index searches: with `partial` the key text matches the beginning of
// the stored text over the key's own length.
int compareFilterKey(const FilterValue& key, const FilterValue& stored, bool caseInsensitive,
               bool partial);

}  // namespace fis::engine
