// The expression parser of filter texts: a recursive-descent parser that checks operand
// types while it builds the tree, and the evaluator of that tree for one record.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ExprNode.h"
#include "FilterSource.h"
#include "SyntaxParser.h"

namespace fis::engine {

class TExprParserBase : public TSyntaxParserBase {
 public:
  // Parses a whole text; an empty (or blank) text gives no tree. A failure leaves no tree.
  void parse(std::string_view text);
  // True for a record the tree accepts; no tree accepts every record.
  bool evaluate(const FilterRecord& record, int options) const;
  bool hasTree() const { return root_ != nullptr; }
  const TExprNode* root() const { return root_; }

 protected:
  virtual TExprNode* parseExpression();
  // Type and index of a field; nullopt when there is no such field.
  virtual std::optional<FilterField> fieldInfo(std::string_view name) const = 0;
  virtual FilterValue fieldValue(const TExprNode& node, const FilterRecord& record) const;
  // Checks a function call's arguments and sets its result type (and, for a function that
  // is fixed at parse time, its value).
  virtual void typeFunction(TExprNode* call) const;
  virtual FilterValue evaluateFunction(const TExprNode& call,
                                       const std::vector<FilterValue>& args) const;
  // The code of a function name; ExprFunc::None when the name is none.
  virtual ExprFunc functionCode(std::string_view /*name*/) const { return ExprFunc::None; }
  virtual void checkEnd();
  virtual FilterValue evaluateNode(const TExprNode& node, const FilterRecord& record,
                                   int options) const;

  TExprNodes nodes_;

 private:
  int nesting_ = 0;  // brackets, argument lists and IN lists open while parsing
  TExprNode* parseOrChain();
  TExprNode* parseAndTerm();
  TExprNode* parseNotTerm();
  TExprNode* parseRelation();
  TExprNode* parseSum();
  TExprNode* parseTerm();
  TExprNode* parseFactor();
  TExprNode* parseFunction(ExprFunc func);
  TExprNode* parseNumber();
  TExprNode* makeOperator(ExprOp op, TExprNode* left, TExprNode* right);
  // Sets the height of a node whose operands are complete; refuses a tree too tall to evaluate.
  void seal(TExprNode* n) const;
  bool isKeyword(const char* word) const;

  // Type rules.
  void typeLogical(TExprNode* n);
  void typeComparison(TExprNode* n);
  void typeLike(TExprNode* n);
  void typeIn(TExprNode* n);
  void typeArithmetic(TExprNode* n);
  FieldType typeTemporalMinus(TExprNode* n);

  // Evaluation.
  FilterValue evalOperator(const TExprNode& n, const FilterRecord& r, int options) const;
  FilterValue evalArithmetic(const TExprNode& n, const FilterValue& a,
                             const FilterValue& b) const;
  bool evalEquals(const TExprNode& leftNode, const FilterValue& a, const TExprNode& rightNode,
                  const FilterValue& b, int options) const;
  int compareOperands(const FilterValue& a, const TExprNode& rightNode, const FilterValue& b,
                      int options) const;

  TExprNode* root_ = nullptr;
};

// Turns a string constant node into a constant of the temporal type `to`; false when its
// text does not read as such a value.
bool convertStringConstant(TExprNode* node, FieldType to);

}  // namespace fis::engine
