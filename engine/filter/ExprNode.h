// The tree a filter text parses into: one TExprNode per field reference, constant, function
// call or operator, all owned by the TExprNodes list of that parse.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FilterValue.h"

namespace fis::engine {

enum class NodeKind { Field, Constant, Function, Operator };

// Operator codes.
enum class ExprOp : int {
  None = 0, Eq = 3, Ne = 4, Gt = 5, Lt = 6, Ge = 7, Le = 8, Not = 9, And = 10, Or = 11,
  Add = 12, Sub = 13, Mul = 14, Div = 15, Like = 17, In = 18,
};

// Function codes.
enum class ExprFunc : int {
  None = 0, Upper = 1, Lower = 2, Substring = 3, Trim = 4, TrimLeft = 5, TrimRight = 6,
  Year = 7, Month = 8, Day = 9, Hour = 10, Minute = 11, Second = 12, GetDate = 13,
};

struct TExprNode {
  NodeKind kind = NodeKind::Constant;
  FieldType dataType = FieldType::Unknown;
  ExprOp op = ExprOp::None;
  ExprFunc func = ExprFunc::None;
  FilterValue value;                 // constants
  TExprNode* left = nullptr;         // operators (NOT uses left only)
  TExprNode* right = nullptr;
  std::vector<TExprNode*> args;      // functions and the IN list
  std::string fieldName;             // field references
  int fieldIndex = -1;
  bool isBlob = false;
  int starPos = -1;                  // string constants: characters before the first "*"
  int height = 1;                    // levels of the subtree below and including this node
  bool isStringConstant() const {
    return kind == NodeKind::Constant && valueClassOf(dataType) == ValueClass::Text;
  }
};

class TExprNodes {
 public:
  TExprNode* add(NodeKind kind) {
    nodes_.push_back(std::make_unique<TExprNode>());
    nodes_.back()->kind = kind;
    return nodes_.back().get();
  }
  void clear() { nodes_.clear(); }
  size_t size() const { return nodes_.size(); }

 private:
  std::vector<std::unique_ptr<TExprNode>> nodes_;
};

}  // namespace fis::engine
