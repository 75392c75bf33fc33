/*
 * Turns a filter text into a typed tree by recursive descent and starts the evaluation of that
 * tree for a record. Each precedence level has its own method, from OR as the loosest down to a
 * single factor, and reads its operands through a tighter level. A node gets its operands first,
 * then its height, then its type, so the type rules can rely on typed operands. root_ is set only
 * after the whole text has passed, so evaluate sees either a complete Boolean tree or none.
 */
#include "ExprParser.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "FilterError.h"
#include "GbkText.h"

namespace fis::engine {
namespace {

// Evaluation recurses once per tree level and parsing once per bracket or argument list:
// deeper texts are refused before they can run out of stack.
constexpr int kMaxHeight = 1000;
constexpr int kMaxNesting = 256;

struct ComparisonToken {
  Token token;
  ExprOp op;
};
constexpr ComparisonToken kComparisons[] = {
    {Token::Eq, ExprOp::Eq}, {Token::Ne, ExprOp::Ne}, {Token::Gt, ExprOp::Gt},
    {Token::Lt, ExprOp::Lt}, {Token::Ge, ExprOp::Ge}, {Token::Le, ExprOp::Le},
};

}  // namespace

void TExprParserBase::parse(std::string_view text) {
  root_ = nullptr;
  nodes_.clear();
  nesting_ = 0;
  try {
    start(text);
    if (token_ == Token::End) return;  // an empty filter
    TExprNode* root = parseExpression();
    checkEnd();
    // A text such as PRICE + 1 parses, but it is no condition: evaluate reads the result with
    // asBool, which only a Boolean value fills.
    if (root->dataType != FieldType::Boolean) raiseFilterError(filtermsg::kTypeMismatch);
    root_ = root;
  } catch (...) {
    // Half-built nodes are dropped here. The caller has to heed the rethrown error, because
    // without a tree evaluate accepts every record.
    root_ = nullptr;
    nodes_.clear();
    throw;
  }
}

bool TExprParserBase::evaluate(const FilterRecord& record, int options) const {
  if (!root_) return true;
  return evaluateNode(*root_, record, options).asBool();
}

void TExprParserBase::checkEnd() {
  if (token_ != Token::End) raiseFilterError(filtermsg::kIncorrectlyTerminated);
}

// Only the token is folded to upper case, so the word passed in must already be in upper case. A
// FieldName token never counts as a keyword, whatever its spelling.
bool TExprParserBase::isKeyword(const char* word) const {
  return token_ == Token::Name && gbk::upper(tokenText_) == word;
}

TExprNode* TExprParserBase::makeOperator(ExprOp op, TExprNode* left, TExprNode* right) {
  TExprNode* n = nodes_.add(NodeKind::Operator);
  n->op = op;
  n->left = left;
  n->right = right;
  seal(n);
  return n;
}

// The height is one more than that of the tallest operand: A = 1 has height 2. A chain such as A
// OR B OR C opens no brackets but grows one level per operator, so the nesting limit alone would
// not bound it. Calling this again is harmless, as the height only rises.
void TExprParserBase::seal(TExprNode* n) const {
  auto below = [n](const TExprNode* c) {
    if (c) n->height = std::max(n->height, c->height + 1);
  };
  below(n->left);
  below(n->right);
  for (const TExprNode* a : n->args) below(a);
  if (n->height > kMaxHeight) raiseFilterError(filtermsg::kNestedTooDeeply);
}

TExprNode* TExprParserBase::parseExpression() {
  // The outermost expression takes one level itself, so 255 nested brackets pass and the 256th is
  // refused.
  if (nesting_ >= kMaxNesting) raiseFilterError(filtermsg::kNestedTooDeeply);
  ++nesting_;
  // The destructor gives the level back on return and on an exception alike.
  struct Leave {
    int& n;
    ~Leave() { --n; }
  } leave{nesting_};
  return parseOrChain();
}

TExprNode* TExprParserBase::parseOrChain() {
  TExprNode* left = parseAndTerm();
  while (isKeyword("OR")) {
    next();
    left = makeOperator(ExprOp::Or, left, parseAndTerm());
    typeLogical(left);
  }
  return left;
}

TExprNode* TExprParserBase::parseAndTerm() {
  TExprNode* left = parseNotTerm();
  while (isKeyword("AND")) {
    next();
    left = makeOperator(ExprOp::And, left, parseNotTerm());
    typeLogical(left);
  }
  return left;
}

// NOT covers one whole relation: NOT A = 1 means NOT (A = 1). A second NOT directly after the
// first is refused in parseFactor; it needs brackets.
TExprNode* TExprParserBase::parseNotTerm() {
  if (isKeyword("NOT")) {
    next();
    TExprNode* n = makeOperator(ExprOp::Not, parseRelation(), nullptr);
    typeLogical(n);
    return n;
  }
  return parseRelation();
}

// Takes at most one comparison. In A = B = C the second "=" stays unread, and the caller then
// fails on it.
TExprNode* TExprParserBase::parseRelation() {
  TExprNode* left = parseSum();
  for (const auto& c : kComparisons) {
    if (token_ == c.token) {
      next();
      TExprNode* n = makeOperator(c.op, left, parseSum());
      typeComparison(n);
      return n;
    }
  }
  if (token_ == Token::Like) {
    next();
    TExprNode* n = makeOperator(ExprOp::Like, left, parseSum());
    typeLike(n);
    return n;
  }
  if (token_ == Token::In) {
    next();
    if (token_ != Token::LParen) raiseFilterError(filtermsg::kLParenExpected, tokenName());
    next();
    TExprNode* n = makeOperator(ExprOp::In, left, nullptr);
    if (token_ == Token::RParen) raiseFilterError(filtermsg::kEmptyInList);
    while (true) {
      // Items are full expressions, so each one counts as a nesting level while it is read.
      n->args.push_back(parseExpression());
      if (token_ == Token::RParen) break;
      if (token_ != Token::Comma) raiseFilterError(filtermsg::kRParenOrCommaExpected, tokenName());
      next();
    }
    next();
    // makeOperator sealed this node while its list was still empty; only this second call counts
    // the items.
    seal(n);
    typeIn(n);
    return n;
  }
  return left;
}

// The loop makes the operators group to the left: 10 - 3 - 2 becomes (10 - 3) - 2, which is 5,
// where recursion on the right side would give 9.
TExprNode* TExprParserBase::parseSum() {
  TExprNode* left = parseTerm();
  while (token_ == Token::Plus || token_ == Token::Minus) {
    ExprOp op = token_ == Token::Plus ? ExprOp::Add : ExprOp::Sub;
    next();
    left = makeOperator(op, left, parseTerm());
    typeArithmetic(left);
  }
  return left;
}

TExprNode* TExprParserBase::parseTerm() {
  TExprNode* left = parseFactor();
  while (token_ == Token::Star || token_ == Token::Slash) {
    ExprOp op = token_ == Token::Star ? ExprOp::Mul : ExprOp::Div;
    next();
    left = makeOperator(op, left, parseFactor());
    typeArithmetic(left);
  }
  return left;
}

TExprNode* TExprParserBase::parseFactor() {
  switch (token_) {
    case Token::Name: {
      if (isKeyword("AND") || isKeyword("OR") || isKeyword("NOT")) break;
      // A function name counts only when "(" follows, so a field called YEAR can still be written
      // without brackets.
      if (ExprFunc f = functionCode(tokenText_); f != ExprFunc::None && nextCharIs('('))
        return parseFunction(f);
      std::string upper = gbk::upper(tokenText_);
      if (upper == "TRUE" || upper == "FALSE") {
        TExprNode* n = nodes_.add(NodeKind::Constant);
        n->dataType = FieldType::Boolean;
        n->value = FilterValue::ofBool(upper == "TRUE");
        next();
        return n;
      }
      [[fallthrough]];
    }
    // Plain names that are no keyword, function call or truth word arrive here too, by falling
    // through.
    case Token::FieldName: {
      auto info = fieldInfo(tokenText_);
      if (!info) raiseFilterError(filtermsg::kFieldNotFound, tokenText_);
      TExprNode* n = nodes_.add(NodeKind::Field);
      n->fieldName = tokenText_;
      n->fieldIndex = info->index;
      n->dataType = info->type;
      n->isBlob = info->isBlob;
      next();
      return n;
    }
    case Token::Number:
      return parseNumber();
    case Token::String: {
      TExprNode* n = nodes_.add(NodeKind::Constant);
      n->dataType = FieldType::String;
      n->value = FilterValue::ofText(FieldType::String, tokenText_);
      n->starPos = tokenStarPos_;
      next();
      return n;
    }
    case Token::LParen: {
      next();
      // Brackets leave no node of their own, so they add to the nesting count but not to the
      // height.
      TExprNode* n = parseExpression();
      if (token_ != Token::RParen) raiseFilterError(filtermsg::kRParenExpected, tokenName());
      next();
      return n;
    }
    default:
      break;
  }
  raiseFilterError(filtermsg::kExpressionExpected, tokenName());
}

TExprNode* TExprParserBase::parseNumber() {
  TExprNode* n = nodes_.add(NodeKind::Constant);
  const std::string& s = tokenText_;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  int32_t iv = 0;
  // Both tests are needed: "12.5" stops at the dot, and 3000000000 does not fit 32 bits. Either
  // way the text is read again as a Float.
  auto ir = std::from_chars(first, last, iv);
  if (ir.ec == std::errc() && ir.ptr == last) {
    n->dataType = FieldType::Integer;
    n->value = FilterValue::ofInt(FieldType::Integer, iv);
  } else {
    // Read independently of the process locale: the decimal separator is ".".
    double d = 0;
    auto fr = std::from_chars(first, last, d);
    if (fr.ec != std::errc() || fr.ptr != last) raiseFilterError(filtermsg::kInvalidFloat, s);
    n->dataType = FieldType::Float;
    n->value = FilterValue::ofFloat(FieldType::Float, d);
  }
  next();
  return n;
}

TExprNode* TExprParserBase::parseFunction(ExprFunc func) {
  TExprNode* n = nodes_.add(NodeKind::Function);
  n->func = func;
  next();  // the name
  if (token_ != Token::LParen) raiseFilterError(filtermsg::kLParenExpected, tokenName());
  next();
  // An empty list such as GETDATE() is allowed here; typeFunction checks the number of arguments.
  // After a comma another expression must follow.
  if (token_ != Token::RParen) {
    while (true) {
      n->args.push_back(parseExpression());
      if (token_ == Token::RParen) break;
      if (token_ != Token::Comma) raiseFilterError(filtermsg::kRParenOrCommaExpected, tokenName());
      next();
    }
  }
  next();
  seal(n);
  typeFunction(n);
  return n;
}

FilterValue TExprParserBase::fieldValue(const TExprNode& node, const FilterRecord& record) const {
  return record.fieldValue(node.fieldIndex);
}

}  // namespace fis::engine

namespace fis::engine {

// These defaults serve a parser without functions. A class that overrides functionCode must
// override both of them as well, or its calls fail.
void TExprParserBase::typeFunction(TExprNode*) const { raiseFilterError(filtermsg::kTypeMismatch); }

FilterValue TExprParserBase::evaluateFunction(const TExprNode&,
                                              const std::vector<FilterValue>&) const {
  raiseFilterError(filtermsg::kTypeMismatch);
}

}  // namespace fis::engine
