// Arithmetic, comparison and logic on script values, as Object Pascal does them on Variants:
// Integer op Integer stays integral (widening to Int64 rather than overflowing), "/" always
// gives a float, Null propagates through arithmetic, "+" joins two strings and adds
// otherwise, and/or/xor/not are logical on booleans and bitwise on integers.
#pragma once

#include "Variant.h"

namespace fis::pascal {

using com::Variant;
using com::VarKind;

enum class BinOp : uint8_t {
  Add, Sub, Mul, Divide, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Le, Gt, Ge,
};

// The longest text a script value may hold.
constexpr size_t kMaxTextBytes = size_t{256} << 20;

// Variant arrays nest at most this deep: a value nested deeper could not be released without
// running out of stack. checkNesting raises ERangeError for a value that holds deeper arrays.
constexpr int kMaxArrayNesting = 1000;
void checkNesting(const Variant& v);

Variant binaryOp(BinOp op, const Variant& a, const Variant& b);
Variant negate(const Variant& a);
Variant logicalNot(const Variant& a);

// Three-way comparison: <0, 0, >0. Null equals Null and sorts before everything else.
int compareValues(const Variant& a, const Variant& b);
bool valuesEqual(const Variant& a, const Variant& b);
// Equality that never raises: values that cannot be compared are different (list searches).
bool sameValue(const Variant& a, const Variant& b);
// Truth of a condition (if, while, until): Boolean or a value that converts to one.
bool truthOf(const Variant& v);

// An object reference or nil: Empty and a Dispatch holding no object are nil.
bool isNil(const Variant& v);

const char* binOpText(BinOp op);

}  // namespace fis::pascal
