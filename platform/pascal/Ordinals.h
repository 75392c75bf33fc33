// Ordinal values and sets as scripts hold them. An ordinal is an integer, a Boolean or a text of
// one character (Char); a set is a Variant array of its members, sorted, each member once.
#pragma once

#include <cstdint>

#include "ScriptTypes.h"
#include "VariantOps.h"

namespace fis::pascal {

// The ordinal number of a value (Ord); raises for texts that are not one character and for
// values that are no ordinals.
int64_t ordinalOf(const Variant& v);
bool isCharValue(const Variant& v);
// The value of ordinal number n held the way `kind` holds it.
Variant ordinalValue(OrdKind kind, int64_t n);

// Sets.
Variant setOf(const Variant& members);  // sorted, duplicates removed
bool setHas(const Variant& set, const Variant& member);
Variant setUnion(const Variant& a, const Variant& b);
Variant setDifference(const Variant& a, const Variant& b);
Variant setIntersection(const Variant& a, const Variant& b);
bool setSubset(const Variant& a, const Variant& b);  // a <= b
bool setEqual(const Variant& a, const Variant& b);
// Set operators: + - * = <> <= >=.
Variant setOp(BinOp op, const Variant& a, const Variant& b);

}  // namespace fis::pascal
