// The type rules of filter expressions, checked while the tree is built.
#include "DateText.h"
#include "ExprParser.h"
#include "FilterError.h"

namespace fis::engine {
namespace {

[[noreturn]] void mismatch() { raiseFilterError(filtermsg::kTypeMismatch); }

ValueClass cls(const TExprNode* n) { return valueClassOf(n->dataType); }

// Width order of numeric results.
int numericRank(FieldType t) {
  switch (t) {
    case FieldType::SmallInt: return 0;
    case FieldType::Word: return 1;
    case FieldType::Integer: case FieldType::AutoInc: return 2;
    case FieldType::LargeInt: return 3;
    case FieldType::Float: return 4;
    case FieldType::Currency: return 5;
    default: return -1;
  }
}

// On equal rank the left type wins, but the narrow types are then raised to Integer: SmallInt with
// Word gives Integer, LargeInt with Float gives Float. Both arguments must be numeric.
FieldType widerNumeric(FieldType a, FieldType b) {
  FieldType w = numericRank(a) >= numericRank(b) ? a : b;
  if (w == FieldType::SmallInt || w == FieldType::Word || w == FieldType::AutoInc)
    return FieldType::Integer;
  return w;
}

}  // namespace

// The node changes only after its text has been read, so a false result leaves it as it was.
bool convertStringConstant(TExprNode* node, FieldType to) {
  if (!node->isStringConstant()) return false;
  std::string_view s = node->value.text();
  switch (to) {
    case FieldType::Date: {
      auto d = dates::readDateText(s);
      if (!d) return false;
      node->value = FilterValue::ofInt(FieldType::Date, *d);
      break;
    }
    case FieldType::Time: {
      auto t = dates::readTimeText(s);
      if (!t) return false;
      node->value = FilterValue::ofInt(FieldType::Time, *t);
      break;
    }
    case FieldType::DateTime: {
      auto m = dates::readDateTimeText(s);
      if (!m) return false;
      node->value = FilterValue::ofFloat(FieldType::DateTime, *m);
      break;
    }
    default:
      return false;
  }
  node->dataType = to;
  // The value is no longer a text, so a "*" position has no meaning for it.
  node->starPos = -1;
  return true;
}

// NOT has no right operand, hence the null test.
void TExprParserBase::typeLogical(TExprNode* n) {
  if (cls(n->left) != ValueClass::Boolean) mismatch();
  if (n->right && cls(n->right) != ValueClass::Boolean) mismatch();
  n->dataType = FieldType::Boolean;
}

// A string constant opposite a temporal operand takes that operand's exact type, in place, so its
// text is read once at parse time and not for each record. Only constants are converted: a text
// field against a date is a mismatch.
void TExprParserBase::typeComparison(TExprNode* n) {
  TExprNode* l = n->left;
  TExprNode* r = n->right;
  if (cls(l) == ValueClass::Temporal && r->isStringConstant()) {
    if (!convertStringConstant(r, l->dataType)) mismatch();
  } else if (l->isStringConstant() && cls(r) == ValueClass::Temporal) {
    if (!convertStringConstant(l, r->dataType)) mismatch();
  }
  // The classes are read after the conversion, which may have changed one from Text to Temporal.
  // Boolean operands allow only equality and inequality, as they have no order here.
  ValueClass a = cls(l), b = cls(r);
  bool ok = a == b && (a == ValueClass::Numeric || a == ValueClass::Temporal ||
                       a == ValueClass::Text ||
                       (a == ValueClass::Boolean && (n->op == ExprOp::Eq || n->op == ExprOp::Ne)));
  if (!ok) mismatch();
  n->dataType = FieldType::Boolean;
}

void TExprParserBase::typeLike(TExprNode* n) {
  if (cls(n->left) != ValueClass::Text || cls(n->right) != ValueClass::Text) mismatch();
  n->dataType = FieldType::Boolean;
}

void TExprParserBase::typeIn(TExprNode* n) {
  ValueClass a = cls(n->left);
  if (a == ValueClass::Other) mismatch();
  // Items need the class of the left operand, not its exact type, so an Integer field may be
  // tested against Float items.
  for (TExprNode* item : n->args) {
    if (a == ValueClass::Temporal && item->isStringConstant() &&
        !convertStringConstant(item, n->left->dataType))
      mismatch();
    if (cls(item) != a) mismatch();
  }
  n->dataType = FieldType::Boolean;
}

void TExprParserBase::typeArithmetic(TExprNode* n) {
  TExprNode* l = n->left;
  TExprNode* r = n->right;
  ValueClass a = cls(l), b = cls(r);
  if (a == ValueClass::Numeric && b == ValueClass::Numeric) {
    // Division is typed Float even for two integers; the other operators keep the wider operand
    // type.
    n->dataType = n->op == ExprOp::Div ? FieldType::Float : widerNumeric(l->dataType, r->dataType);
    return;
  }
  if (n->op == ExprOp::Add) {
    if (a == ValueClass::Text && b == ValueClass::Text) {
      n->dataType = FieldType::String;
      return;
    }
    // The temporal operand must stand on the left: a date plus 7 passes, 7 plus a date is a
    // mismatch.
    if (a == ValueClass::Temporal && b == ValueClass::Numeric) {
      n->dataType = l->dataType;
      return;
    }
    mismatch();
  }
  if (n->op == ExprOp::Sub) {
    if (a == ValueClass::Temporal) {
      n->dataType = typeTemporalMinus(n);
      return;
    }
    // The constant is read as a date and time whatever temporal type stands on the right, and the
    // difference is a Float.
    if (l->isStringConstant() && b == ValueClass::Temporal) {
      if (!convertStringConstant(l, FieldType::DateTime)) mismatch();
      n->dataType = FieldType::Float;
      return;
    }
  }
  mismatch();
}

FieldType TExprParserBase::typeTemporalMinus(TExprNode* n) {
  TExprNode* l = n->left;
  TExprNode* r = n->right;
  // This must come before the class of the right operand is read. The constant takes the left
  // type, so a Date field minus a date text counts as Date minus Date and gives Integer, while
  // Date minus a DateTime field gives Float.
  if (r->isStringConstant() && !convertStringConstant(r, l->dataType)) mismatch();
  ValueClass b = cls(r);
  if (b != ValueClass::Numeric && b != ValueClass::Temporal) mismatch();
  if ((l->dataType == FieldType::Date || l->dataType == FieldType::Time) &&
      (b == ValueClass::Numeric || r->dataType == l->dataType))
    return FieldType::Integer;
  return FieldType::Float;
}

}  // namespace fis::engine
