// The filter of one table: the expression parser over the table's fields with the thirteen
// functions of the filter language.
#pragma once

#include <string_view>

#include "ExprParser.h"
#include "FilterSource.h"

namespace fis::engine {

class TFilterParser : public TExprParserBase {
 public:
  explicit TFilterParser(const FilterFields& fields) : fields_(fields) {}

 protected:
  std::optional<FilterField> fieldInfo(std::string_view name) const override;
  ExprFunc functionCode(std::string_view name) const override;
  void typeFunction(TExprNode* call) const override;
  FilterValue evaluateFunction(const TExprNode& call,
                               const std::vector<FilterValue>& args) const override;

 private:
  const FilterFields& fields_;
};

}  // namespace fis::engine
