// Evaluation of a filter tree for one record.
#include <cmath>
#include <cstdint>

#include "DateText.h"
#include "ExprParser.h"
#include "FilterError.h"
#include "GbkText.h"
#include "ValueCompare.h"

namespace fis::engine {
namespace {

// Adds as unsigned because signed overflow is undefined. The largest int64_t plus 1 becomes the
// smallest; wrapSub and wrapMul wrap in the same way.
int64_t wrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t wrapSub(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t wrapMul(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

int64_t truncInt(const FilterValue& v) {
  // Integers skip the conversion to double, which would lose digits above 2^53.
  if (isIntegerType(v.type())) return v.asInt();
  double d = std::trunc(v.numeric());
  // Written as a negated range test so that NaN fails too. The limit lies just under 2^63, which
  // keeps the cast below defined.
  if (!(d >= -9.2e18 && d <= 9.2e18)) raiseFilterError(filtermsg::kTypeMismatch);
  return static_cast<int64_t>(d);
}

FilterValue integerResult(FieldType type, int64_t v) {
  // Integer results keep only 32 bits, so 2147483647 + 1 becomes -2147483648. Other types keep the
  // full 64-bit value.
  if (type == FieldType::Integer) v = static_cast<int32_t>(static_cast<uint32_t>(v));
  return FilterValue::ofInt(type, v);
}

}  // namespace

// Walks the tree recursively, handing the same record and options to each child. Only operator
// nodes make use of the options here.
FilterValue TExprParserBase::evaluateNode(const TExprNode& n, const FilterRecord& r,
                                          int options) const {
  switch (n.kind) {
    case NodeKind::Constant:
      return n.value;
    case NodeKind::Field:
      return fieldValue(n, r);
    case NodeKind::Function: {
      std::vector<FilterValue> args;
      args.reserve(n.args.size());
      // Arguments are evaluated from left to right before the function runs, so an error in one of
      // them stops the call.
      for (const TExprNode* a : n.args) args.push_back(evaluateNode(*a, r, options));
      return evaluateFunction(n, args);
    }
    case NodeKind::Operator:
      return evalOperator(n, r, options);
  }
  raiseFilterError(filtermsg::kTypeMismatch);
}

// Returns a negative, zero or positive number for the order of a and b. The right node is needed
// besides its value because starPos is stored there. A prefix of -1 asks for a full comparison,
// and a star in a constant on the left has no effect.
int TExprParserBase::compareOperands(const FilterValue& a, const TExprNode& rightNode,
                                     const FilterValue& b, int options) const {
  bool ci = (options & foCaseInsensitive) != 0;
  int prefix = -1;
  if (a.valueClass() == ValueClass::Text && rightNode.isStringConstant() &&
      rightNode.starPos >= 0 && (options & foNoPartialCompare) == 0)
    prefix = rightNode.starPos;
  return compareFilterValues(a, b, ci, prefix);
}

FilterValue TExprParserBase::evalOperator(const TExprNode& n, const FilterRecord& r,
                                          int options) const {
  switch (n.op) {
    case ExprOp::Not:
      return FilterValue::ofBool(!evaluateNode(*n.left, r, options).asBool());
    case ExprOp::And:
      // The right side is evaluated only if the left is true, so in `x <> 0 and 1 / x > 2` a zero
      // x raises no division error. Or likewise skips its right side when the left is true.
      return FilterValue::ofBool(evaluateNode(*n.left, r, options).asBool() &&
                                 evaluateNode(*n.right, r, options).asBool());
    case ExprOp::Or:
      return FilterValue::ofBool(evaluateNode(*n.left, r, options).asBool() ||
                                 evaluateNode(*n.right, r, options).asBool());
    case ExprOp::In: {
      FilterValue a = evaluateNode(*n.left, r, options);
      // The left value is computed once and the items are evaluated only up to the first match.
      // Each item goes in as the right node, so partial comparison works inside the list too. An
      // empty list gives false.
      for (const TExprNode* item : n.args) {
        FilterValue b = evaluateNode(*item, r, options);
        if (compareOperands(a, *item, b, options) == 0) return FilterValue::ofBool(true);
      }
      return FilterValue::ofBool(false);
    }
    default:
      break;
  }
  // From here on both sides are needed. Not, And, Or and In have already returned, so their
  // short-circuit rules are untouched.
  FilterValue a = evaluateNode(*n.left, r, options);
  FilterValue b = evaluateNode(*n.right, r, options);
  switch (n.op) {
    case ExprOp::Eq: return FilterValue::ofBool(compareOperands(a, *n.right, b, options) == 0);
    case ExprOp::Ne: return FilterValue::ofBool(compareOperands(a, *n.right, b, options) != 0);
    case ExprOp::Lt: return FilterValue::ofBool(compareOperands(a, *n.right, b, options) < 0);
    case ExprOp::Ge: return FilterValue::ofBool(compareOperands(a, *n.right, b, options) >= 0);
    case ExprOp::Gt: return FilterValue::ofBool(compareOperands(a, *n.right, b, options) > 0);
    case ExprOp::Le: return FilterValue::ofBool(compareOperands(a, *n.right, b, options) <= 0);
    case ExprOp::Like:
      return FilterValue::ofBool(
          gbk::likeMatch(a.text(), b.text(), (options & foCaseInsensitive) != 0));
    default:
      return evalArithmetic(n, a, b);
  }
}

FilterValue TExprParserBase::evalArithmetic(const TExprNode& n, const FilterValue& a,
                                            const FilterValue& b) const {
  // The result type was fixed in the node beforehand and, together with the operand classes,
  // selects the branch below.
  const FieldType t = n.dataType;
  ValueClass ca = a.valueClass(), cb = b.valueClass();
  if (ca == ValueClass::Numeric && cb == ValueClass::Numeric) {
    // Division ignores the node's type and returns a Float even for two integers: 7 / 2 is 3.5.
    // The zero test comes first, so the quotient is never infinite through a zero divisor.
    if (n.op == ExprOp::Div) {
      if (b.numeric() == 0) raiseFilterError(filtermsg::kDivisionByZero);
      return FilterValue::ofFloat(FieldType::Float, a.numeric() / b.numeric());
    }
    if (isFloatType(t)) {
      double x = a.numeric(), y = b.numeric();
      // Division has already returned, so whatever is neither Add nor Sub is a multiplication.
      double v = n.op == ExprOp::Add ? x + y : n.op == ExprOp::Sub ? x - y : x * y;
      return FilterValue::ofFloat(t, v);
    }
    // Integer operands are not converted to double, so large 64-bit values stay exact.
    // integerResult then narrows the value if the node is an Integer.
    int64_t x = a.asInt(), y = b.asInt();
    int64_t v = n.op == ExprOp::Add ? wrapAdd(x, y) : n.op == ExprOp::Sub ? wrapSub(x, y)
                                                                          : wrapMul(x, y);
    return integerResult(t, v);
  }
  if (ca == ValueClass::Text && n.op == ExprOp::Add) {
    std::string s(a.text());
    s += b.text();
    return FilterValue::ofText(FieldType::String, std::move(s));
  }
  if (n.op == ExprOp::Add) {  // temporal + number: the left's type
    switch (a.type()) {
      // Fractions of a day are dropped: a date plus 1.9 moves one day.
      case FieldType::Date: return FilterValue::ofInt(FieldType::Date, wrapAdd(a.asInt(), truncInt(b)));
      // The number counts milliseconds, so adding 1500 moves the time by 1.5 seconds. The sum is
      // not reduced to a single day here.
      case FieldType::Time: return FilterValue::ofInt(FieldType::Time, wrapAdd(a.asInt(), truncInt(b)));
      // The number counts days and may be fractional: 0.5 adds 43200000 ms, or twelve hours.
      default: return FilterValue::ofFloat(FieldType::DateTime, a.moment() + b.numeric() * dates::kMsPerDay);
    }
  }
  // Subtraction with a temporal operand works on the stored forms: day numbers for two dates,
  // milliseconds otherwise; a number subtracted from a date counts days, from a time
  // milliseconds, from a date and time days.
  if (t == FieldType::Integer) {
    // A fractional number is cut toward zero before the subtraction, so a date minus 1.9 goes back
    // one day.
    int64_t y = cb == ValueClass::Numeric ? truncInt(b) : b.asInt();
    return integerResult(t, wrapSub(a.asInt(), y));
  }
  if (cb == ValueClass::Numeric) {
    double days = b.numeric();
    // moment() is in milliseconds, so a number of days is scaled first: 0.25 takes off 21600000
    // ms. For a time the number already counts milliseconds.
    double unit = a.type() == FieldType::Time ? 1.0 : static_cast<double>(dates::kMsPerDay);
    return FilterValue::ofFloat(FieldType::Float, a.moment() - days * unit);
  }
  // Two temporal values remain here, and their difference is a Float in milliseconds.
  return FilterValue::ofFloat(FieldType::Float, a.moment() - b.moment());
}

}  // namespace fis::engine
