// A period expression from outside (a report script's caption texts): the first line sets
// the current period ("year month quarter type"), the rest is the text that the period object's
// methods read, called by name as scripts call them.
#include <exception>
#include <sstream>
#include <string>

#include "CoExpTrans.h"
#include "FuzzTarget.h"

using fis::com::Variant;

FISCANA_FUZZ_TARGET(period_expression) {
  const std::string_view input = fis::fuzz::textOf(data, size);
  const size_t eol = input.find('\n');
  const std::string head(input.substr(0, eol == std::string_view::npos ? 0 : eol));
  const std::string text(eol == std::string_view::npos ? input : input.substr(eol + 1));
  long long year = 2005, month = 11, season = 4, type = 0;
  std::istringstream(head) >> year >> month >> season >> type;

  fis::com::DispatchPtr obj = fis::pellow::createCoExpTrans();
  try {
    obj->setProperty("CurrentYear", Variant(static_cast<int32_t>(year)));
    obj->setProperty("CurrentMonth", Variant(static_cast<int32_t>(month)));
    obj->setProperty("CurrentSeason", Variant(static_cast<int32_t>(season)));
    obj->setProperty("CurrentDataType", Variant(static_cast<int32_t>(type)));
  } catch (const std::exception&) {
    return 0;
  }
  const char* oneText[] = {"GetValueMonth", "TimeRepl", "GetXlsCol", "GetXlsRow"};
  for (const char* m : oneText) {
    try {
      (void)obj->call(m, {Variant(text)});
    } catch (const std::exception&) {
    }
  }
  const auto calls = {
      std::pair<const char*, fis::com::VariantList>{"upPyear", {}},
      {"upPmonth", {}},
      {"GetAnyStr", {Variant(text), Variant("_"), Variant(static_cast<int32_t>(season))}},
      {"ReplStr", {Variant(text), Variant("_"), Variant("<time>")}},
      {"Judge", {Variant(text), Variant(head)}},
  };
  for (const auto& [m, args] : calls) {
    try {
      (void)obj->call(m, args);
    } catch (const std::exception&) {
    }
  }
  return 0;
}
