/*
 * Supplies the expression parser with a table's fields and with functions on texts, dates and
 * times. The function list links the steps: a name gives a code while parsing, and the code finds
 * the row whose argument kind selects the type check. That check runs once per call, and
 * evaluation then reads its arguments by position without checking them again.
 */
#include "FilterParser.h"

#include <cmath>

#include "DateText.h"
#include "FilterError.h"
#include "GbkText.h"

namespace fis::engine {
namespace {

enum class ArgKind { Text, DateLike, TimeLike, None };

struct FunctionSpec {
  const char* name;
  ExprFunc code;
  ArgKind arg;  // kind of the first argument
};

constexpr FunctionSpec kFunctions[] = {
    {"UPPER", ExprFunc::Upper, ArgKind::Text},
    {"LOWER", ExprFunc::Lower, ArgKind::Text},
    {"SUBSTRING", ExprFunc::Substring, ArgKind::Text},
    {"TRIM", ExprFunc::Trim, ArgKind::Text},
    {"TRIMLEFT", ExprFunc::TrimLeft, ArgKind::Text},
    {"TRIMRIGHT", ExprFunc::TrimRight, ArgKind::Text},
    {"YEAR", ExprFunc::Year, ArgKind::DateLike},
    {"MONTH", ExprFunc::Month, ArgKind::DateLike},
    {"DAY", ExprFunc::Day, ArgKind::DateLike},
    {"HOUR", ExprFunc::Hour, ArgKind::TimeLike},
    {"MINUTE", ExprFunc::Minute, ArgKind::TimeLike},
    {"SECOND", ExprFunc::Second, ArgKind::TimeLike},
    {"GETDATE", ExprFunc::GetDate, ArgKind::None},
};

// A new function needs a row in the list above and a case in evaluateFunction; a code without a
// row ends here as a type mismatch.
const FunctionSpec& specOf(ExprFunc f) {
  for (const auto& s : kFunctions)
    if (s.code == f) return s;
  raiseFilterError(filtermsg::kTypeMismatch);
}

[[noreturn]] void mismatch() { raiseFilterError(filtermsg::kTypeMismatch); }

bool isIntegerConstant(const TExprNode* n) {
  return n->kind == NodeKind::Constant && isIntegerType(n->dataType);
}

// The day number and milliseconds of a date or date-and-time value.
int64_t dayOf(const FilterValue& v) {
  if (v.type() == FieldType::Date) return v.asInt();
  // Rounding down, not toward zero, keeps moments before day 0 on the right day: -21600000 ms is
  // -0.25 days, so day -1, and msOf then gives 64800000, which is 18:00.
  return static_cast<int64_t>(std::floor(v.moment() / dates::kMsPerDay));
}
int64_t msOf(const FilterValue& v) {
  if (v.type() == FieldType::Time) return v.asInt();
  double m = v.moment();
  return static_cast<int64_t>(m - std::floor(m / dates::kMsPerDay) * dates::kMsPerDay);
}

// Positions start at 1 and count characters, not bytes. A start below 1 uses up part of the
// length: start -1 with length 4 leaves length 2 from position 1, the first two characters. A
// start past the end gives an empty text.
std::string substring(std::string_view s, int64_t start, int64_t length) {
  if (length <= 0) return {};
  if (start < 1) {
    length += start - 1;
    start = 1;
    if (length <= 0) return {};
  }
  size_t from = gbk::charOffset(s, static_cast<size_t>(start - 1));
  if (from >= s.size()) return {};
  std::string_view rest = s.substr(from);
  size_t to = gbk::charOffset(rest, static_cast<size_t>(length));
  return std::string(rest.substr(0, to));
}

}  // namespace

std::optional<FilterField> TFilterParser::fieldInfo(std::string_view name) const {
  return fields_.findField(name);
}

ExprFunc TFilterParser::functionCode(std::string_view name) const {
  std::string upper = gbk::upper(name);
  // Only the searched name is folded, so the names in the list must stay in upper case.
  for (const auto& s : kFunctions)
    if (upper == s.name) return s.code;
  return ExprFunc::None;
}

void TFilterParser::typeFunction(TExprNode* call) const {
  const FunctionSpec& spec = specOf(call->func);
  const auto& args = call->args;
  switch (spec.arg) {
    case ArgKind::None:
      if (!args.empty()) mismatch();
      // The moment of parsing, kept until the filter is parsed again.
      call->value = FilterValue::ofFloat(
          FieldType::DateTime, static_cast<double>(dates::todayDayNumber()) * dates::kMsPerDay + dates::nowTimeMs());
      call->dataType = FieldType::DateTime;
      return;
    case ArgKind::Text:
      if (call->func == ExprFunc::Substring) {
        // The count is tested first, which keeps args[1] and args[2] in range. Start and length
        // must be integer constants; a field or a sum is refused.
        if (args.size() != 3 || !isIntegerConstant(args[1]) || !isIntegerConstant(args[2])) mismatch();
      } else if (args.size() != 1) {
        mismatch();
      }
      if (valueClassOf(args[0]->dataType) != ValueClass::Text) mismatch();
      call->dataType = FieldType::String;
      return;
    case ArgKind::DateLike:
      // A string constant is not converted here, so YEAR of a quoted date is a mismatch.
      if (args.size() != 1 ||
          (args[0]->dataType != FieldType::Date && args[0]->dataType != FieldType::DateTime))
        mismatch();
      call->dataType = FieldType::Integer;
      return;
    case ArgKind::TimeLike:
      if (args.size() != 1 ||
          (args[0]->dataType != FieldType::Time && args[0]->dataType != FieldType::DateTime))
        mismatch();
      call->dataType = FieldType::Integer;
      return;
  }
}

// Relies on typeFunction for the number and types of the arguments. Text results own their bytes,
// so they do not depend on the record buffer an argument may point into.
FilterValue TFilterParser::evaluateFunction(const TExprNode& call,
                                            const std::vector<FilterValue>& args) const {
  auto text = [&](std::string s) { return FilterValue::ofText(FieldType::String, std::move(s)); };
  auto number = [](int64_t v) { return FilterValue::ofInt(FieldType::Integer, v); };
  switch (call.func) {
    case ExprFunc::Upper: return text(gbk::upper(args[0].text()));
    case ExprFunc::Lower: return text(gbk::lower(args[0].text()));
    case ExprFunc::Trim: return text(std::string(gbk::trimBlanks(args[0].text(), true, true)));
    case ExprFunc::TrimLeft: return text(std::string(gbk::trimBlanks(args[0].text(), true, false)));
    case ExprFunc::TrimRight: return text(std::string(gbk::trimBlanks(args[0].text(), false, true)));
    case ExprFunc::Substring:
      return text(substring(args[0].text(), args[1].asInt(), args[2].asInt()));
    case ExprFunc::Year: return number(dates::calendarOf(static_cast<int32_t>(dayOf(args[0]))).year);
    case ExprFunc::Month: return number(dates::calendarOf(static_cast<int32_t>(dayOf(args[0]))).month);
    case ExprFunc::Day: return number(dates::calendarOf(static_cast<int32_t>(dayOf(args[0]))).day);
    // For 13:45:30 the time is 49530000 ms: the hour is 13, the minute is 825 % 60 = 45 and the
    // second is 49530 % 60 = 30.
    case ExprFunc::Hour: return number(msOf(args[0]) / 3600000);
    case ExprFunc::Minute: return number(msOf(args[0]) / 60000 % 60);
    case ExprFunc::Second: return number(msOf(args[0]) / 1000 % 60);
    case ExprFunc::GetDate: return call.value;
    default: mismatch();
  }
}

}  // namespace fis::engine
