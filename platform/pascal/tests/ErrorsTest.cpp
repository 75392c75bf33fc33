// Syntax errors with their position and text, run-time errors as script exceptions with the
// line, and the limits that keep a bad script from taking the process down.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Scripter.h"

using namespace fis::pascal;

namespace {

// Checks what a host sees when a script is wrong, runs away or is stopped. Syntax rows must fail
// in loadSource with line and column; runtime rows must load, fail in run, and also be catchable
// by the script. Further tests bound recursion by call count and by stack, cancel endless scripts
// from a second thread, and feed the parser damaged text. Limits and host names are set on a
// Scripter before loadSource, and run comes last.
struct SyntaxCase {
  const char* source;
  int line, col;
  const char* message;
};

// Lines and columns count from 1, and the column marks the token at fault: in "begin x := ; end."
// the semicolon is character 12. For an unclosed string or comment it is the opening mark, for a
// wrong number of arguments the routine's name, and for "1 div 0" the operator. That division has
// two constants, so it is already refused on loading; with a variable divisor it is a runtime
// error, as in kRuntimeErrors.
const SyntaxCase kSyntaxErrors[] = {
    {"begin x := ; end.", 1, 12, "Expression expected but ';' found"},
    {"begin\n  WriteLn(1);\n", 3, 1, "'end' expected but end of file found"},
    {"var i: Integer;\nbegin\n  i := 'abc';\nend.", 3, 8, "Incompatible types: 'Integer' and 'string'"},
    {"var i: Integer;\nbegin\n  i := 2.5;\nend.", 3, 8, "Incompatible types: 'Integer' and 'Double'"},
    {"procedure P(n: Integer); begin end;\nbegin\n  P('7');\nend.", 3, 5, "Incompatible types: 'Integer' and 'string'"},
    {"function F(s: string): string; begin Result := 1.5; end;\nbegin end.", 1, 48, "Incompatible types: 'string' and 'Double'"},
    {"begin\n  Foo(1);\nend.", 2, 3, "Undeclared identifier: 'Foo'"},
    {"begin\n  x := y + 1;\nend.", 2, 8, "Undeclared identifier: 'y'"},
    {"begin\n  x := 'abc;\nend.", 2, 8, "Unterminated string"},
    {"x := 1; { never closed", 1, 9, "Unterminated comment"},
    {"begin\n  1 := 2;\nend.", 2, 3, "Statement expected but integer constant found"},
    {"procedure P; begin end;\nbegin\n  x := P;\nend.", 3, 8, "Procedure 'P' has no value"},
    {"begin\n  break;\nend.", 2, 3, "BREAK or CONTINUE outside of a loop"},
    {"function F(a: Integer): Integer; begin Result := a; end;\nbegin F(1, 2); end.", 2, 7,
     "Too many actual parameters for 'F'"},
    {"function F(a, b: Integer): Integer; begin Result := a; end;\nbegin F(1); end.", 2, 7,
     "Not enough actual parameters for 'F'"},
    {"procedure P(var a: Integer); begin end;\nbegin P(3); end.", 2, 9, "Variable required for parameter 'a' of 'P'"},
    {"begin\n  raise;\nend.", 2, 3, "Re-raise outside an exception handler"},
    {"uses Nowhere;\nbegin end.", 1, 6, "Unit 'Nowhere' not found"},
    {"begin\n  x := 1 div 0;\nend.", 2, 10, "Division by zero"},
    {"procedure P; forward;\nbegin end.", 1, 11, "Forward declaration not solved: 'P'"},
    {"var i: Integer;\n    i: string;\nbegin end.", 2, 5, "Identifier redeclared: 'i'"},
    {"begin\n  x := 5 ? 3;\nend.", 2, 10, "Illegal character '?'"},
    {"begin\n  if x then\nend.", 2, 6, "Undeclared identifier: 'x'"},
    {"begin\n  for i := 1 to do x := 1;\nend.", 2, 17, "Expression expected but 'do' found"},
    {"type T = class end;\nbegin end.", 1, 10, "Classes declared in a script are not supported"},
    {"begin end. extra", 1, 12, "Text after the final 'end.'"},
    {"var a: array[5..1] of Integer;\nbegin end.", 1, 14, "High range limit < low range limit"},
    {"begin\n  case 1 of x: ; end;\nend.", 2, 13, "Constant expression expected"},
    {"begin\n  try x := 1; except on E: Integer do ; end;\nend.", 2, 28, "Exception class expected: 'Integer'"},
    {"unit U;\ninterface\nend.", 1, 1, "Units are not supported; a script is a program or a list of statements"},
};

class SyntaxError : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(SyntaxError, NamesLineColumnAndWhatWasExpected) {
  const SyntaxCase& c = GetParam();
  Scripter s;
  try {
    s.loadSource(c.source);
    FAIL() << "no error for: " << c.source;
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.kind(), ScriptError::Kind::Syntax);
    EXPECT_EQ(e.message(), c.message) << c.source;
    EXPECT_EQ(e.line(), c.line) << c.source;
    EXPECT_EQ(e.column(), c.col) << c.source;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SyntaxError, ::testing::ValuesIn(kSyntaxErrors));

// The parentheses balance, so depth is the only fault the parser can report.
TEST(SyntaxError, DeepNestingIsAnErrorNotACrash) {
  std::string src = "x := " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";";
  Scripter s;
  try {
    s.loadSource(src);
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.message(), "Expression or statement nested too deeply");
  }
}

struct RuntimeCase {
  const char* source;
  const char* className;
  const char* message;
  int line;
};

const RuntimeCase kRuntimeErrors[] = {
    {"var a: array[0..2] of Integer;\nbegin\n  a[3] := 1;\nend.", "ERangeError", "Array index out of bounds: 3 (bounds 0..2)", 3},
    {"var s: string;\nbegin\n  s := 'abc';\n  x := s[5];\nend.", "ERangeError", "String index out of range: 5 (length 3)", 4},
    {"var v: Variant;\nbegin\n  v := 'abc';\n  x := v + 1;\nend.", "EVariantTypeCastError",
     "Could not convert variant of type (String) into type (Double)", 4},
    {"var i: Integer;\nbegin\n  i := StrToInt('12x');\nend.", "EConvertError", "'12x' is not a valid integer value", 3},
    {"var o: TStringList;\nbegin\n  o := nil;\n  o.Add('x');\nend.", "EAccessViolation", "Access to 'Add' of a nil object", 4},
    {"var l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.Frobnicate;\nend.", "EScriptError",
     "Unknown method or property 'Frobnicate' of class TStringList", 4},
    {"begin\n  raise Exception.Create('boom');\nend.", "Exception", "boom", 2},
    {"var l: TStringList;\nbegin\n  l := TStringList.Create;\n  with l do Frob;\nend.", "EScriptError",
     "Undeclared identifier: 'Frob'", 4},
    {"var d: Double;\nbegin\n  d := 0;\n  d := 1 / d;\nend.", "EZeroDivide", "Floating point division by zero", 4},
    {"var z: Integer;\nfunction F: Integer;\nbegin\n  Result := 1 div z;\nend;\nbegin\n  z := 0;\n  x := F;\nend.",
     "EDivByZero", "Division by zero", 4},
    {"var l: TStringList;\nbegin\n  l := TStringList.Create;\n  x := l[0];\nend.", "EStringListError",
     "List index out of bounds (0)", 4},
    {"var v: Variant;\nbegin\n  v := Null;\n  i := Integer(v);\nend.", "EVariantTypeCastError",
     "Could not convert variant of type (Null) into type (Integer)", 4},
    {"begin\n  x := Sqrt(-1);\nend.", "EInvalidOp", "Invalid floating point operation", 2},
};

class RuntimeError : public ::testing::TestWithParam<RuntimeCase> {};

TEST_P(RuntimeError, ReachesTheHostWithClassMessageAndLine) {
  const RuntimeCase& c = GetParam();
  Scripter s;
  s.loadSource(c.source);
  try {
    s.run();
    FAIL() << "no error for: " << c.source;
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.kind(), ScriptError::Kind::Runtime);
    EXPECT_EQ(e.className(), c.className) << c.source;
    EXPECT_EQ(e.message(), c.message) << c.source;
    EXPECT_EQ(e.line(), c.line) << c.source;
  }
}

// The same faults, caught by the script itself.
TEST_P(RuntimeError, ExceptCatchesIt) {
  const RuntimeCase& c = GetParam();
  std::string src = c.source;
  // Wrap the main block: "begin" ... "end." becomes try ... except ... end.
  size_t b = src.rfind("begin\n");
  size_t e = src.rfind("end.");
  // The 6 is the length of "begin" and its line break. For the row that raises 'boom', b is 0 and
  // e is 40, so the body is the 34 characters from position 6, line break included.
  std::string body = src.substr(b + 6, e - b - 6);
  // Declarations and routines before b stay outside the try. The added line shifts the body down
  // by one, so this test compares class and message but no line.
  src = src.substr(0, b) + "begin\n try\n" + body + " except\n  on E: Exception do caught := E.ClassName + ': ' + E.Message;\n end;\nend.";
  Variant caught;
  Scripter s;
  s.host().addVariable("caught", [&] { return caught; }, [&](const Variant& v) { caught = v; });
  s.loadSource(src);
  s.run();
  EXPECT_EQ(caught.toStringOr(), std::string(c.className) + ": " + c.message);
}

INSTANTIATE_TEST_SUITE_P(Table, RuntimeError, ::testing::ValuesIn(kRuntimeErrors));

TEST(Limits, RecursionDepthIsAScriptError) {
  Scripter s;
  s.setMaxCallDepth(500);
  s.loadSource("procedure R(n: Integer);\nbegin\n  R(n + 1);\nend;\nbegin\n  R(0);\nend.");
  try {
    s.run();
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.className(), "EStackOverflow");
    EXPECT_EQ(e.message(), "Stack overflow: more than 500 nested calls");
    EXPECT_EQ(e.line(), 3);
  }
}

// R counts its own entries in n before it calls itself. With a limit of 1000 the 1000th body still
// runs, and the next call is refused before its Inc, so n is exactly 1000. The main block does not
// count as a call.
TEST(Limits, ScriptCanCatchStackOverflowAndCarryOn) {
  Scripter s;
  s.setMaxCallDepth(1000);
  Variant depth;
  s.host().addVariable("depth", [&] { return depth; }, [&](const Variant& v) { depth = v; });
  s.loadSource(
      "var n: Integer;\nprocedure R;\nbegin\n  Inc(n);\n  R;\nend;\n"
      "begin\n  try R; except on E: EStackOverflow do depth := n; end;\nend.");
  s.run();
  EXPECT_EQ(depth.toInt32(), 1000);
}

// With no depth limit to speak of, the machine stack guard stops the recursion on a thread
// with a small stack before it overflows.
TEST(Limits, StackGuardProtectsSmallThreadStacks) {
  // A pthread start routine takes one pointer, and the lambda can convert to one only if it
  // captures nothing, so the result travels through this struct. It is read after pthread_join and
  // needs no lock.
  struct Job {
    std::string error;
  } job;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 1 << 20 is 1048576 bytes. pthread is used directly because std::thread offers no way to choose
  // the stack size.
  pthread_attr_setstacksize(&attr, 1 << 20);
  pthread_t t;
  auto body = [](void* p) -> void* {
    auto* j = static_cast<Job*>(p);
    Scripter s;
    // Set so high that the stack runs short first. The expected text is therefore the plain "Stack
    // overflow", without the count of nested calls that the depth limit adds.
    s.setMaxCallDepth(100000000);
    s.loadSource("function R(n: Integer): Integer;\nbegin\n  Result := R(n + 1) + 1;\nend;\nbegin\n  R(0);\nend.");
    try {
      s.run();
    } catch (const ScriptError& e) {
      j->error = e.className() + ": " + e.message();
    }
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, body, &job), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(job.error, "EStackOverflow: Stack overflow");
}

struct CancelCase {
  const char* name;
  const char* source;
};

// None of these would end in useful time. P(60) makes about 2 to the power of 61 calls but nests
// only 61 deep, so it tests cancelling inside calls and not the stack limit. In the except row the
// handler sits inside the loop: if it could catch the cancellation, the script would simply go on.
const CancelCase kCancelScripts[] = {
    {"while", "while True do x := 1;"},
    {"repeat", "repeat until False;"},
    {"for", "for i := 1 to 2000000000 do for j := 1 to 2000000000 do ;"},
    {"recursion", "procedure P(n: Integer); begin if n > 0 then begin P(n - 1); P(n - 1); end; end;\nbegin P(60); end."},
    {"except does not catch it", "while True do try x := 1; except x := 2; end;"},
    {"finally still runs", "try while True do ; finally Mark; end;"},
};

class Cancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(Cancel, HostStopsARunningScript) {
  Scripter s;
  std::atomic<int> marks{0};
  s.host().addProcedure("Mark", 0, [&](fis::com::VariantList&) {
    ++marks;
    return Variant();
  });
  s.loadSource(GetParam().source);
  std::atomic<bool> started{false};
  // Starts as a kind that run is not expected to give, so a script that ends without an error
  // fails the check below.
  ScriptError::Kind kind = ScriptError::Kind::Syntax;
  std::thread t([&] {
    started = true;
    try {
      s.run();
    } catch (const ScriptError& e) {
      kind = e.kind();
    }
  });
  while (!started) std::this_thread::yield();
  // started is set just before run, so the pause gives the script time to be inside its loop when
  // cancel comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  s.cancel();
  // kind is a plain variable written by the other thread, so it may be read only after the join. A
  // script that ignored cancel would hang the test here.
  t.join();
  EXPECT_EQ(kind, ScriptError::Kind::Cancelled);
  if (std::string(GetParam().name) == "finally still runs") {
    EXPECT_EQ(marks.load(), 1);
  }
}

// googletest accepts only letters, digits and underscores in these names, so "finally still runs"
// becomes finally_still_runs. Two names that differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Loops, Cancel, ::testing::ValuesIn(kCancelScripts), [](const auto& info) {
  std::string n = info.param.name;
  for (auto& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

// Every prefix and many damaged copies of a real script either load or fail with a syntax
// error; none may crash the parser.
TEST(MalformedSource, PrefixesAndMutationsFailCleanly) {
  std::string src = "program p;\nuses SysUtils;\ntype T = array[1..3] of Integer;\nconst C = 5;\nvar a: T; s: string;\n"
                    "function F(x: Integer; var y: string; z: Integer = 2): Integer;\n  procedure G; begin y := y + '#'; end;\n"
                    "begin G; Result := x * z; end;\nbegin\n  try\n    for i := 1 to 3 do a[i] := F(i, s);\n"
                    "    case a[1] of 1..3: s := 'x'#13; else s := 'y' end;\n    with TStringList.Create do begin Add(s); Free; end;\n"
                    "    if (a[2] > 1) and not (a[3] in [1, 5..9]) then raise Exception.Create('e');\n"
                    "  except on E: Exception do s := E.Message; end;\n  repeat Dec(i) until i < 0;\nend.";
  {
    // The undamaged source must load; otherwise the cuts and changes below could all stop at the
    // same early error and test little.
    Scripter s0;
    ASSERT_NO_THROW(s0.loadSource(src));
  }
  auto tryLoad = [](const std::string& text) {
    Scripter s;
    try {
      s.loadSource(text);
    } catch (const ScriptError& e) {
      EXPECT_EQ(e.kind(), ScriptError::Kind::Syntax);
      EXPECT_GE(e.line(), 1);
    }
  };
  // Starts with the empty text and stops one character short of the whole, which was loaded above.
  for (size_t n = 0; n < src.size(); ++n) tryLoad(src.substr(0, n));
  // A fixed seed gives the same 2000 damaged copies on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  const char junk[] = "();[]:=.,'#$^@{}*/+-<>beginend0123456789 \n";
  for (int k = 0; k < 2000; ++k) {
    std::string t = src;
    for (int m = 0; m < 3; ++m) {
      seed = seed * 1103515245u + 12345u;
      // The low bits of such a generator repeat after a few steps, so they are shifted out before
      // the remainder is taken.
      size_t at = (seed >> 8) % t.size();
      seed = seed * 1103515245u + 12345u;
      // The - 1 leaves out the terminating zero of junk.
      t[at] = junk[(seed >> 8) % (sizeof junk - 1)];
    }
    tryLoad(t);
  }
}

// Names inside `with` have two meanings; their arguments are still parsed once, so nesting
// does not multiply the work.
TEST(MalformedSource, NestedCallsInsideWithParseOnce) {
  // Builds Max(Max(1, 0), 0) and so on, 60 deep, with the value 1. If each level parsed its
  // arguments twice, the innermost one would be parsed 2 to the power of 60 times and the test
  // would not finish. The list then holds the one text "1" and Count is 1, which gives "11".
  std::string call = "1";
  for (int i = 0; i < 60; ++i) call = "Max(" + call + ", 0)";
  Scripter s;
  Variant out;
  s.host().addVariable("Out", [&] { return out; }, [&](const Variant& v) { out = v; });
  s.loadSource("l := TStringList.Create;\nwith l, l do begin Add(IntToStr(" + call + ")); Out := Strings[0] + IntToStr(Count); end;");
  s.run();
  EXPECT_EQ(out.toString(), "11");
}

// Compiled code is turned down with an exception, and the Scripter must still count as not loaded
// afterwards.
TEST(CompiledCode, IsRefusedWithAClearMessage) {
  Scripter s;
  try {
    s.loadCompiled({1, 2, 3});
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.message(), kCompiledCodeUnsupported);
  }
  EXPECT_FALSE(s.loaded());
}

}  // namespace
