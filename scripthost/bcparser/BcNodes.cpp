/*
 * Evaluates, searches and folds expression trees by recursion from a node into its children.
 * Values travel upward, and each function result passes checkedResult before the parent uses it.
 * Function nodes hold bare pointers to function objects owned elsewhere, which must outlive the
 * tree; IsUsed compares those addresses. Optimize and foldable serve foldConstants, which swaps a
 * node for its value.
 */
#include <cmath>
#include <limits>

#include "BcParser.h"

namespace fis::script {

void raiseInvalidOp() { throw EbcMathError("EInvalidOp", "Invalid floating point operation"); }
void raiseZeroDivide(const char* message) { throw EbcMathError("EZeroDivide", message); }
void raiseOverflow(const char* message) { throw EbcMathError("EOverflow", message); }

BcFloat checkedResult(BcFloat r) {
  // NaN is tested apart because it would pass the range comparison below.
  if (std::isnan(r)) raiseInvalidOp();
  // Results travel on as doubles: beyond the double range is an overflow.
  if (std::isinf(r) || std::fabs(r) > std::numeric_limits<double>::max()) raiseOverflow();
  return r;
}

BcFloat TOneParamNode::GetValue() const { return checkedResult((*f_)(child_->GetValue())); }
bool TOneParamNode::IsUsed(const BcUseKey& key) const { return key.function == f_ || child_->IsUsed(key); }
void TOneParamNode::Optimize() { foldConstants(child_); }
bool TOneParamNode::foldable() const { return child_->isConstant(); }

BcFloat TTwoParamNode::GetValue() const {
  // Separate statements fix the order, left before right; it decides which error surfaces first
  // and the order of random draws.
  BcFloat a = first_->GetValue();
  BcFloat b = second_->GetValue();
  return checkedResult((*f_)(a, b));
}
bool TTwoParamNode::IsUsed(const BcUseKey& key) const {
  return key.function == f_ || first_->IsUsed(key) || second_->IsUsed(key);
}
void TTwoParamNode::Optimize() {
  foldConstants(first_);
  foldConstants(second_);
}
bool TTwoParamNode::foldable() const { return first_->isConstant() && second_->isConstant(); }

BcFloat TNParamNode::GetValue() const {
  // The buffer is written inside a const method, so one tree must not be evaluated by two threads
  // at once.
  values_.resize(children_.size());
  for (size_t i = 0; i < children_.size(); ++i) values_[i] = children_[i]->GetValue();
  return checkedResult((*f_)(values_));
}
bool TNParamNode::IsUsed(const BcUseKey& key) const {
  if (key.function == f_) return true;
  for (const auto& c : children_)
    if (c->IsUsed(key)) return true;
  return false;
}
void TNParamNode::Optimize() {
  for (auto& c : children_) foldConstants(c);
}
bool TNParamNode::foldable() const {
  for (const auto& c : children_)
    if (!c->isConstant()) return false;
  return true;
}

void TChainNode::add(const BcTwoParamFunc* f, TNodePtr operand) { links_.push_back({f, std::move(operand)}); }
BcFloat TChainNode::GetValue() const {
  BcFloat v = first_->GetValue();
  // Each step is checked, so 1E308*10/100 overflows at 1E309 although the final value would fit.
  for (const auto& l : links_) v = checkedResult((*l.f)(v, l.operand->GetValue()));
  return v;
}
bool TChainNode::IsUsed(const BcUseKey& key) const {
  if (first_->IsUsed(key)) return true;
  for (const auto& l : links_)
    if (key.function == l.f || l.operand->IsUsed(key)) return true;
  return false;
}
void TChainNode::Optimize() {
  foldConstants(first_);
  for (auto& l : links_) foldConstants(l.operand);
}
bool TChainNode::foldable() const {
  if (!first_->isConstant()) return false;
  for (const auto& l : links_)
    if (!l.operand->isConstant()) return false;
  return true;
}

void foldConstants(TNodePtr& node) {
  // Children go first so that foldable sees their new constants: in 2*(3+4) the sum becomes 7,
  // then the product 14. GetValue may throw here, leaving the old node in place.
  node->Optimize();
  if (node->foldable()) node = std::make_unique<TBasicNode>(node->GetValue());
}

}  // namespace fis::script
