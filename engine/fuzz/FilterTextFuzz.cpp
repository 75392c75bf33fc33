// A filter text from outside (a catalogue query, a smartdb query): parsed over a row with a
// field of every kind, evaluated with every option.
#include <exception>

#include "FuzzTarget.h"
#include "filter/DateText.h"
#include "filter/FilterParser.h"
#include "../filter/tests/FilterTestRow.h"

using namespace fis::engine;
using namespace fis::engine::test;

namespace {

// Values sit at the edges of their types, such as INT64_MIN and the last millisecond of a day. The
// blob is given its length of 2 because its first byte is zero and would otherwise end the text.
TestRow makeRow() {
  TestRow r;
  r.set("FState", i32(0))
      .set("FName", str("abc"))
      .set("F Name", str("spaced"))
      .set("FAmount", FilterValue::ofFloat(FieldType::Float, 2.5))
      .set("FMoney", FilterValue::ofFloat(FieldType::Currency, -0.0001))
      .set("FSmall", FilterValue::ofInt(FieldType::SmallInt, 32767))
      .set("FWord", FilterValue::ofInt(FieldType::Word, 65535))
      .set("FBig", FilterValue::ofInt(FieldType::LargeInt, INT64_MIN))
      .set("FDate", FilterValue::ofInt(FieldType::Date, *dates::dayNumberOf(2024, 2, 29)))
      .set("FTime", FilterValue::ofInt(FieldType::Time, 86399999))
      .set("FWhen", FilterValue::ofFloat(FieldType::DateTime, 1e15))
      .set("FFlag", FilterValue::ofBool(true))
      .set("FMemo", FilterValue::ofText(FieldType::Memo, "say hello 世界"))
      .set("FBlob", FilterValue::ofText(FieldType::Blob, std::string("\0\xff", 2)));
  return r;
}

}  // namespace

FISCANA_FUZZ_TARGET(engine_filter) {
  // The row is built on the first run and shared by later ones, which works because it is const.
  static const TestRow row = makeRow();
  try {
    TFilterParser parser(row);
    parser.parse(fis::fuzz::textOf(data, size));
    // Options 0 to 3 cover every combination of the two lowest bits. Exceptions are swallowed
    // because refusing a malformed text is a normal outcome.
    for (int options = 0; options < 4; ++options) (void)parser.evaluate(row, options);
  } catch (const std::exception&) {
  }
  return 0;
}
