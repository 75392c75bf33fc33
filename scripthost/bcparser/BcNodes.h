// The nodes of a parsed expression tree. A node owns its children.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace fis::script {

using BcFloat = long double;
using BcOneParamFunc = std::function<BcFloat(BcFloat)>;
using BcTwoParamFunc = std::function<BcFloat(BcFloat, BcFloat)>;
using BcNParamFunc = std::function<BcFloat(const std::vector<BcFloat>&)>;

// What a node may refer to, for IsUsed: a variable's storage or a function.
struct BcUseKey {
  const BcFloat* variable = nullptr;
  const void* function = nullptr;
};

class TNode {
 public:
  virtual ~TNode() = default;
  virtual BcFloat GetValue() const = 0;
  virtual bool IsUsed(const BcUseKey& key) const = 0;
  // Folds the children: a child whose own children are all constants becomes a constant.
  virtual void Optimize() = 0;
  virtual bool isConstant() const { return false; }
  // A function node whose children are all constants.
  virtual bool foldable() const { return false; }
};
using TNodePtr = std::unique_ptr<TNode>;

class TBasicNode : public TNode {
 public:
  explicit TBasicNode(BcFloat v) : value_(v) {}
  BcFloat GetValue() const override { return value_; }
  bool IsUsed(const BcUseKey&) const override { return false; }
  void Optimize() override {}
  bool isConstant() const override { return true; }

 private:
  BcFloat value_;
};

class TVarNode : public TNode {
 public:
  explicit TVarNode(const BcFloat* storage) : storage_(storage) {}
  BcFloat GetValue() const override { return *storage_; }
  bool IsUsed(const BcUseKey& key) const override { return key.variable == storage_; }
  void Optimize() override {}

 private:
  const BcFloat* storage_;
};

class TOneParamNode : public TNode {
 public:
  TOneParamNode(const BcOneParamFunc* f, TNodePtr child) : f_(f), child_(std::move(child)) {}
  BcFloat GetValue() const override;
  bool IsUsed(const BcUseKey& key) const override;
  void Optimize() override;
  bool foldable() const override;

 private:
  const BcOneParamFunc* f_;
  TNodePtr child_;
};

class TTwoParamNode : public TNode {
 public:
  TTwoParamNode(const BcTwoParamFunc* f, TNodePtr first, TNodePtr second)
      : f_(f), first_(std::move(first)), second_(std::move(second)) {}
  BcFloat GetValue() const override;
  bool IsUsed(const BcUseKey& key) const override;
  void Optimize() override;
  bool foldable() const override;

 private:
  const BcTwoParamFunc* f_;
  TNodePtr first_, second_;
};

class TNParamNode : public TNode {
 public:
  TNParamNode(const BcNParamFunc* f, std::vector<TNodePtr> children) : f_(f), children_(std::move(children)) {}
  BcFloat GetValue() const override;
  bool IsUsed(const BcUseKey& key) const override;
  void Optimize() override;
  bool foldable() const override;

 private:
  const BcNParamFunc* f_;
  std::vector<TNodePtr> children_;
  mutable std::vector<BcFloat> values_;  // reused between evaluations
};

// Operators of one level applied from the left, ((a op1 b) op2 c) ..., as one node: a long
// flat chain costs no stack depth to evaluate, fold or free.
class TChainNode : public TNode {
 public:
  explicit TChainNode(TNodePtr first) : first_(std::move(first)) {}
  void add(const BcTwoParamFunc* f, TNodePtr operand);
  BcFloat GetValue() const override;
  bool IsUsed(const BcUseKey& key) const override;
  void Optimize() override;
  bool foldable() const override;

 private:
  struct Link {
    const BcTwoParamFunc* f;
    TNodePtr operand;
  };
  TNodePtr first_;
  std::vector<Link> links_;
};

// Replaces `node` by a constant when it is a function node whose children are all constants;
// folds its children first.
void foldConstants(TNodePtr& node);

// Checks a function result: a NaN from numbers, or an infinity from finite numbers, is an
// arithmetic error (invalid operation, overflow).
BcFloat checkedResult(BcFloat r);

}  // namespace fis::script
