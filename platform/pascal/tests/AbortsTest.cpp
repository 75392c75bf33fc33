// Scripts that once took the host down (an uncaught C++ exception, a read outside a table, an
// integer overflow, a run-away allocation) and now end in a script error with the line, or
// run to the right result. Run in-process: an abort fails the whole test program.
#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "Scripter.h"

using namespace fis::pascal;
using fis::com::Variant;

namespace {

// Runs small scripts through Scripter and compares the ScriptError that comes out with the
// expected one. Parse faults must surface in loadSource; run faults must load and then surface in
// run, and the same rows are run again inside the script's own try..except. A third table has
// native callbacks throw C++ exceptions and checks what the script makes of them. The recursion
// tests vary the Limit constant and the stack used. Host names are added first, then the source is
// loaded, then run.
struct ParseCase {
  const char* source;
  int line;
  const char* message;
};

const ParseCase kParseFaults[] = {
    {"var a: array[0..'x'] of Integer;\nbegin end.", 1, "Type mismatch in array bounds"},
    {"var a: array[0..2, 0..'x'] of Integer;\nbegin end.", 1, "Type mismatch in array bounds"},
    {"var a: array[0..2.5] of Integer;\nbegin end.", 1, "Ordinal constant expected"},
    {"const C: array[0..1] of Integer = ('a', 'b');\nbegin end.", 1, "Incompatible types: 'Integer' and 'string'"},
    {"var a: array[2147483640..2147483647] of Integer;\nbegin end.", 1, "Array bounds out of range"},
    {"var a: array[0..9999, 0..9999] of Integer;\nbegin end.", 1, "Array too large"},
    {"type T = array[0..99999] of Integer;\nvar a: array[0..99999] of T;\nbegin end.", 2, "Array too large"},
    {"type S = set of 0..1000;\nbegin end.", 1, "A set may only have up to 256 elements"},
    {"type S = set of string;\nbegin end.", 1, "Ordinal type expected"},
    {"type R = record a: Integer; case b: Integer of 0: (c: Integer); end;\nbegin end.", 1,
     "Variant parts of records are not supported"},
    {"type P = ^Integer;\nbegin end.", 1, "Pointers are not supported"},
    {"label 10;\nbegin end.", 1, "Labels and 'goto' are not supported"},
    {"begin\n  goto 10;\nend.", 2, "'goto' is not supported"},
    {"type TFoo = class\n end;\nbegin end.", 1, "Classes declared in a script are not supported"},
    {"type TRec = record a: Integer; end;\nvar r: TRec;\nbegin\n  r.b := 1;\nend.", 4, "Unknown record field: 'b'"},
    {"const C: array[0..1] of Integer = (1, 2, 3);\nbegin end.", 1, "Number of elements (3) differs from declaration (2)"},
};

class ParseFault : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseFault, IsASyntaxErrorWithTheLine) {
  const ParseCase& c = GetParam();
  Scripter s;
  try {
    s.loadSource(c.source);
    FAIL() << "no error for: " << c.source;
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.kind(), ScriptError::Kind::Syntax) << c.source;
    EXPECT_EQ(e.message(), c.message) << c.source;
    EXPECT_EQ(e.line(), c.line) << c.source;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ParseFault, ::testing::ValuesIn(kParseFaults));

// The depth limit of the parser has to cover type declarations as well as expressions, and it
// reports both with the same message. The text is otherwise valid, so depth is the only fault to
// find.
TEST(ParseFault, TypesNestedTooDeeplyAreAnError) {
  std::string src = "var a: ";
  for (int i = 0; i < 5000; ++i) src += "array of ";
  src += "Integer;\nbegin end.";
  Scripter s;
  try {
    s.loadSource(src);
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.message(), "Expression or statement nested too deeply");
  }
}

// The name becomes part of the googletest name, so it must be unique and hold only letters, digits
// and underscores. The line counts from 1 within the source, so adding a line break to a script
// can move it.
struct RunCase {
  const char* name;
  const char* source;
  const char* className;  // of the error; "Exception" for a script that reports its result
  const char* message;
  int line;
};

// Scripts whose right result is a value report it with `raise Exception.Create(...)`, so
// every row is checked the same way.
const RunCase kRunFaults[] = {
    {"BoundsAtTheLowEndOfInteger",
     "var a: array[-2147483648..-2147483640] of Integer; i: Integer;\nbegin\n  for i := Low(a) to High(a) do a[i] := i;\n"
     "  raise Exception.Create(IntToStr(a[High(a)]) + ' ' + IntToStr(Length(a)));\nend.",
     "Exception", "-2147483640 9", 4},
    {"LoopToTheLastInt64",
     "var i, n: Int64;\nbegin\n  n := 0;\n  for i := High(Int64) - 2 to High(Int64) do n := n + 1;\n"
     "  raise Exception.Create(IntToStr(n));\nend.",
     "Exception", "3", 5},
    {"DaysInMonthOfAHugeDate", "begin\n  x := DaysInMonth(1.7976931348623157e308);\nend.", "EConvertError",
     "Invalid date: 1.79769313486232E308 is outside 0001-01-01..9999-12-31", 2},
    {"DaysInMonthOfANegativeDate", "begin\n  x := DaysInMonth(-1e10);\nend.", "EConvertError",
     "Invalid date: -10000000000 is outside 0001-01-01..9999-12-31", 2},
    {"EndOfTheMonthOfLowInteger", "begin\n  x := EndOfTheMonth(Low(Integer));\nend.", "EConvertError",
     "Invalid date: -2147483648 is outside 0001-01-01..9999-12-31", 2},
    {"IncYearByHighInt64", "begin\n  x := 1;\n  x := IncYear(Now, High(Int64));\nend.", "EConvertError",
     "Invalid argument to date encode", 3},
    {"IncMonthOfAHugeDate", "begin\n  x := IncMonth(1.79e308, Low(Int64));\nend.", "EConvertError",
     "Invalid date: 1.79E308 is outside 0001-01-01..9999-12-31", 2},
    {"IncMonthByLowInt64", "begin\n  x := IncMonth(Now, Low(Int64));\nend.", "EConvertError",
     "Invalid argument to date encode", 2},
    {"MoveByMaxInt",
     "var d: TClientDataSet;\nbegin\n  d := TClientDataSet.Create(nil);\n  d.FieldDefs.Add('A', ftInteger);\n"
     "  d.CreateDataSet;\n  d.AppendRecord([1]);\n  d.AppendRecord([2]);\n  d.First;\n  d.MoveBy(MaxInt);\n"
     "  d.MoveBy(-MaxInt);\n  d.MoveBy(MaxInt);\n  raise Exception.Create(IntToStr(d.RecNo) + ' ' + BoolToStr(d.Eof, True));\nend.",
     "Exception", "2 True", 12},
    {"StringOfALongStringManyTimes", "begin\n  x := StringOfChar(StringOfChar('x', 70000), 50000);\nend.", "EOutOfMemory",
     "Out of memory: a text of 3500000000 bytes is larger than a script may build", 2},
    {"IntToHexWithMaxIntDigits", "begin\n  x := IntToHex(1, 2147483647);\nend.", "ERangeError",
     "IntToHex: 2147483647 digits is too many", 2},
    {"TextInAnIntegerVariable", "var i: Integer; v: Variant;\nbegin\n  v := 'abc';\n  i := v;\nend.",
     "EVariantTypeCastError", "Could not convert variant of type (String) into type (Integer)", 4},
    {"TextAsAnOrdinal", "var c: Char;\nbegin\n  c := 'a';\n  x := Succ('ab');\nend.", "EConvertError",
     "An ordinal value is expected, not the text 'ab'", 4},
    {"CharArrayIndexOutOfRange", "var a: array['a'..'c'] of Integer;\nbegin\n  x := a['d'];\nend.", "ERangeError",
     "Array index out of bounds: 100 (bounds 97..99)", 3},
    {"VarArrayBoundAtMaxInt", "begin\n  x := VarArrayCreate([2147483640, 2147483647], varVariant);\nend.",
     "EVariantError", "Variant array bounds error: 2147483640..2147483647", 2},
    {"ForInOverANumber", "var v: Variant;\nbegin\n  for v in 5 do x := v;\nend.", "EScriptError",
     "for..in needs an array, a set, a string or a list, not a value of type (Integer)", 3},
    {"VarArgumentWhoseArrayIsReplaced",
     "var a: array of Integer;\nprocedure P(var x: Integer);\nbegin\n  SetLength(a, 0);\n  x := 5;\nend;\n"
     "begin\n  SetLength(a, 3);\n  P(a[1]);\nend.",
     "ERangeError", "Array index out of bounds: 1 (bounds 0..-1)", 9},
    {"VarArgumentKeepsItsItem",
     "var a: array of Integer;\nprocedure P(var x: Integer);\nbegin\n  a[0] := 9;\n  x := 5;\nend;\n"
     "begin\n  SetLength(a, 3);\n  P(a[1]);\n  raise Exception.Create(IntToStr(a[0]) + IntToStr(a[1]));\nend.",
     "Exception", "95", 10},
    {"WithRecordWhoseArrayIsReplaced",
     "type R = record x: Integer; end;\nvar a, b: array of R;\nbegin\n  SetLength(a, 3);\n  SetLength(b, 1);\n"
     "  with a[1] do begin a := b; x := 7; end;\nend.",
     "ERangeError", "Array index out of bounds: 1 (bounds 0..0)", 6},
    {"IndexCallReplacesTheArray",
     "type R = record x: Integer; end;\nvar a: array of R;\nfunction F: Integer;\nbegin\n  SetLength(a, 0);\n"
     "  Result := 1;\nend;\nbegin\n  SetLength(a, 3);\n  a[F].x := 1;\nend.",
     "ERangeError", "Array index out of bounds: 1 (bounds 0..-1)", 10},
    {"SetLengthOfTwoLargeDimensions", "var a: array of array of Integer;\nbegin\n  SetLength(a, 100000, 100000);\nend.",
     "EOutOfMemory", "Out of memory: array of 10000000000 items", 3},
    {"VarArrayOfTwoLargeDimensions", "begin\n  x := VarArrayCreate([0, 99999, 0, 99999], varVariant);\nend.",
     "EOutOfMemory", "Out of memory: a Variant array of 10000000000 items", 2},
    {"ArraysNestedMillionsDeep", "var v: Variant; i: Integer;\nbegin\n  v := 1;\n  for i := 1 to 2000000 do v := VarArrayOf([v]);\nend.",
     "ERangeError", "Variant arrays nested more than 1000 deep", 4},
    {"ArrayStoredIntoItself",
     "var a: array of Variant; i: Integer; v: Variant;\nbegin\n  SetLength(a, 1);\n  for i := 1 to 20000 do begin v := a; a[0] := v; end;\nend.",
     "ERangeError", "Variant arrays nested more than 1000 deep", 4},
    {"RecordFieldOfAVariant", "type R = record a: Integer; end;\nfunction F: R;\nbegin\n  Result := R(5);\nend;\n"
     "begin\n  x := F.a;\nend.", "EInvalidCast", "Incompatible types: a record is expected, not a value of type (Integer)", 4},
};

class RunFault : public ::testing::TestWithParam<RunCase> {};

// Rows of class Exception carry a right answer as the message: -2147483648..-2147483640 gives 9
// items, and the loop from High(Int64) - 2 makes 3 passes and must end without stepping past the
// largest value. Other rows are refused by a computed size: 70000 * 50000 is 3500000000 bytes,
// above the 268435456 of kMaxTextBytes.
TEST_P(RunFault, ReachesTheHostAsAScriptErrorWithTheLine) {
  const RunCase& c = GetParam();
  Scripter s;
  // Loading stays outside the try, so a syntax error here fails the test instead of being taken
  // for the expected fault.
  s.loadSource(c.source);
  // Timing starts after loading, so the limit at the end covers run alone.
  auto t0 = std::chrono::steady_clock::now();
  try {
    s.run();
    FAIL() << "no error for: " << c.source;
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.kind(), ScriptError::Kind::Runtime);
    EXPECT_EQ(e.className(), c.className);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(e.line(), c.line);
  }
  // Refused at once, not after the machine's memory was taken.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 2.0);
}

// Turns the main block into a try..except by editing the source text, then compares the class and
// message the script itself saw. The line is not compared, since the added try line moves the body
// down by one.
TEST_P(RunFault, ExceptCatchesIt) {
  const RunCase& c = GetParam();
  std::string src = c.source;
  // The last begin followed by a line break has to be the main block's. A script that opens a
  // block inside it must put text after that begin on the same line, as the with and for rows do,
  // or the wrap would cut the main block in two.
  size_t b = src.rfind("begin\n");
  size_t e = src.rfind("end.");
  src = src.substr(0, b) + "begin\n try\n" + src.substr(b + 6, e - b - 6) +
        " except\n  on E: Exception do caught := E.ClassName + ': ' + E.Message;\n end;\nend.";
  Variant caught;
  Scripter s;
  s.host().addVariable("caught", [&] { return caught; }, [&](const Variant& v) { caught = v; });
  s.loadSource(src);
  s.run();
  EXPECT_EQ(caught.toStringOr(), std::string(c.className) + ": " + c.message);
}

INSTANTIATE_TEST_SUITE_P(Table, RunFault, ::testing::ValuesIn(kRunFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever a host routine throws reaches the script as an exception at the calling line.
struct HostThrowCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table must capture nothing.
  void (*raise)();
  const char* className;
  const char* message;
};

// Not derived from std::exception, so a handler for that base misses it and only catch (...) or
// its own type can take it. The row that throws an int is the same in this.
struct NotAStdException {};

// An ordinary std::exception keeps its what() text under class Exception, as "disk on fire" shows.
// Two kinds get a class of their own: bad_alloc becomes EOutOfMemory, and a failed Variant
// conversion becomes EVariantTypeCastError, with the same text as the script conversion in
// kRunFaults. Types without what() get one fixed message.
const HostThrowCase kHostThrows[] = {
    {"StdRuntimeError", [] { throw std::runtime_error("disk on fire"); }, "Exception", "disk on fire"},
    {"OutOfRange", [] { (void)std::string("ab").at(5); }, "Exception", ""},
    {"BadAlloc", [] { throw std::bad_alloc(); }, "EOutOfMemory", "Out of memory"},
    {"VariantError", [] { (void)Variant("x").toInt32(); }, "EVariantTypeCastError",
     "Could not convert variant of type (String) into type (Integer)"},
    {"NotAnException", [] { throw NotAStdException{}; }, "Exception",
     "A called routine failed with an exception of unknown type"},
    {"AnInt", [] { throw 42; }, "Exception", "A called routine failed with an exception of unknown type"},
};

class HostThrow : public ::testing::TestWithParam<HostThrowCase> {};

TEST_P(HostThrow, BecomesAScriptErrorAtTheCallingLine) {
  const HostThrowCase& c = GetParam();
  Scripter s;
  auto raise = c.raise;
  s.host().addFunction("Fails", 0, [raise](fis::com::VariantList&) -> Variant {
    raise();
    return Variant();
  });
  s.loadSource("begin\n  x := 1;\n  x := Fails;\nend.");
  try {
    s.run();
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.kind(), ScriptError::Kind::Runtime);
    EXPECT_EQ(e.className(), c.className);
    // A row without text skips this check, because the wording of the library's own out_of_range
    // differs between standard libraries.
    if (*c.message) EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(e.line(), 3);
  }
  Variant caught;
  Scripter t;
  t.host().addFunction("Fails", 0, [raise](fis::com::VariantList&) -> Variant {
    raise();
    return Variant();
  });
  t.host().addVariable("caught", [&] { return caught; }, [&](const Variant& v) { caught = v; });
  t.loadSource("begin\n  try\n    x := Fails;\n  except\n    on E: Exception do caught := E.ClassName;\n  end;\nend.");
  t.run();
  EXPECT_EQ(caught.toStringOr(), c.className);
}

INSTANTIATE_TEST_SUITE_P(Table, HostThrow, ::testing::ValuesIn(kHostThrows),
                         [](const auto& info) { return std::string(info.param.name); });

const char* const kDepthScript =
    "function Depth(k: Integer): Integer;\nbegin\n  if k = 0 then Result := 0\n"
    "  else Result := Depth(k - 1) + 1;\nend;\nbegin\n  Outcome := Depth(Limit);\nend.";

// The sanitizer builds run scripts on a smaller stack.
bool fullStack() { return Scripter::scriptStackBytes() >= (size_t{256} << 20); }

TEST(Recursion, HundredThousandNestedCallsWork) {
  if (!fullStack()) GTEST_SKIP() << "script stack of this build is too small";
  Scripter s;
  Variant result;
  s.host().addConstant("Limit", Variant(int32_t{100000}));
  s.host().addVariable("Outcome", [&] { return result; }, [&](const Variant& v) { result = v; });
  s.loadSource(kDepthScript);
  s.run();
  EXPECT_EQ(result.toInt32(), 100000);
}

TEST(Recursion, TenMillionNestedCallsAreAStackOverflow) {
  Scripter s;
  Variant result;
  s.host().addConstant("Limit", Variant(int32_t{10000000}));
  s.host().addVariable("Outcome", [&] { return result; }, [&](const Variant& v) { result = v; });
  s.loadSource(kDepthScript);
  try {
    s.run();
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.className(), "EStackOverflow");
    // Compares just the 14 characters of "Stack overflow", so a longer text, such as one that goes
    // on to name a call limit, passes too.
    EXPECT_EQ(e.message().substr(0, 14), "Stack overflow");
    EXPECT_EQ(e.line(), 4);
    // Outcome is assigned only after the outermost Depth returns, so it stays Empty when the
    // recursion is cut off.
    EXPECT_TRUE(result.isEmpty());
  }
}

TEST(Recursion, WithoutAStackOfItsOwnHostFunctionsRunOnTheCallingThread) {
  Scripter s;
  s.setOwnStack(false);
  std::thread::id seen;
  s.host().addProcedure("Where", 0, [&](fis::com::VariantList&) {
    seen = std::this_thread::get_id();
    return Variant();
  });
  Variant result;
  // Added before the first load although only the second script uses them: host names stay when
  // another source is loaded into the same Scripter.
  s.host().addConstant("Limit", Variant(int32_t{10000000}));
  s.host().addVariable("Outcome", [&] { return result; }, [&](const Variant& v) { result = v; });
  s.loadSource("begin\n  Where;\nend.");
  s.run();
  EXPECT_EQ(seen, std::this_thread::get_id());
  // The calling thread's own stack still ends a run-away recursion cleanly.
  s.loadSource(kDepthScript);
  try {
    s.run();
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.className(), "EStackOverflow");
  }
}

// Without a setOwnStack call the script, and with it the host routines it calls, runs on a
// different thread from the caller of run. A host routine tied to the calling thread, for example
// through thread-local data, needs setOwnStack(false).
TEST(Recursion, WithAStackOfItsOwnHostFunctionsRunOnTheScriptThread) {
  Scripter s;
  std::thread::id seen;
  s.host().addProcedure("Where", 0, [&](fis::com::VariantList&) {
    seen = std::this_thread::get_id();
    return Variant();
  });
  s.loadSource("begin\n  Where;\nend.");
  s.run();
  EXPECT_NE(seen, std::this_thread::get_id());
}

}  // namespace
