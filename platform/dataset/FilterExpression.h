// Filter expressions of a client dataset ("FormID = 12 and FTabID= 3", "FName = 'A*'",
// "not (FState <> 0) or FMemo is null").
//  - operands: field names (plain, [bracketed] or "double-quoted"), 'texts' ('' for a quote),
//    numbers, NULL, TRUE, FALSE, and the functions UPPER, LOWER, TRIM, TRIMLEFT, TRIMRIGHT,
//    SUBSTRING(text, start[, length]), YEAR, MONTH, DAY;
//  - operators, loosest first: OR; AND; NOT; = <> != < > <= >=, IS [NOT] NULL, [NOT] IN (list);
//    + -; * /; unary -. Keywords ignore case.
//  - a comparison with a Null operand is unknown, and unknown records are left out (as in SQL);
//  - a text compared with a number or a date is read as one; with partial compare on, "= 'ab*'"
//    matches every text that begins with "ab".
#pragma once

#include <memory>
#include <string_view>

#include "FieldDef.h"
#include "UpdateStatus.h"

namespace fis::dataset {

struct FilterOptions {
  bool caseInsensitive = false;
  bool noPartialCompare = false;
};

class FilterExpression {
 public:
  FilterExpression();
  ~FilterExpression();
  FilterExpression(FilterExpression&&) noexcept;
  FilterExpression& operator=(FilterExpression&&) noexcept;

  // Raises DatabaseError naming the position for a syntax error, and for an unknown field.
  // An empty (blank) text gives an expression that accepts every record.
  static FilterExpression parse(std::string_view text, const FieldDefs& fields);

  bool acceptsAll() const { return root_ == nullptr; }
  bool matches(const Row& values, const FilterOptions& options = {}) const;
  // The value of the expression for a record (Null when unknown): for tools and tests.
  com::Variant evaluate(const Row& values, const FilterOptions& options = {}) const;

  struct Node;

 private:
  std::shared_ptr<const Node> root_;
};

}  // namespace fis::dataset
