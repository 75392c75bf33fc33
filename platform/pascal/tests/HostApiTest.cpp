// The host registration API: globals with getter and setter, read-only globals, constants,
// functions with by-reference parameters, classes, libraries loaded always or through uses,
// late-bound Dispatch objects, and objects handed back to the host.
#include <gtest/gtest.h>

#include <filesystem>

#include "DataPacket.h"
#include "Scripter.h"
#include "ServerObjects.h"

using namespace fis::pascal;
using fis::com::DispatchPtr;
using fis::com::LambdaDispatch;
using fis::com::VariantList;

namespace {

// A scripter with an Out(value) procedure that collects what the script reports.
struct Harness {
  Scripter s;
  std::vector<std::string> out;
  // The callback keeps a pointer to this harness, so a Harness must stay where it was built for as
  // long as its scripter runs.
  Harness() {
    s.host().addProcedure("Out", 1, [this](VariantList& a) {
      out.push_back(a[0].toStringOr("<null>"));
      return Variant();
    });
  }
  // Empties out before loading, so the result covers this script alone, and joins the reported
  // values with a bar: 16 and 2 become "16|2". A ScriptError from loading or running passes
  // through to the test.
  std::string run(const std::string& src) {
    out.clear();
    s.loadSource(src);
    s.run();
    std::string joined;
    for (size_t i = 0; i < out.size(); ++i) joined += (i ? "|" : "") + out[i];
    return joined;
  }
  // Loads the source without running it, so a message returned here proves that the mistake is
  // found at load time. Source that loads gives "no error".
  std::string syntaxError(const std::string& src) {
    try {
      s.loadSource(src);
    } catch (const ScriptError& e) {
      return e.message();
    }
    return "no error";
  }
};

TEST(HostGlobals, GetterAndSetterSeeEveryReadAndWrite) {
  Harness h;
  Variant params = Variant::arrayOf({Variant("scnn"), Variant("001"), Variant(int32_t{2024})});
  int reads = 0, writes = 0;
  // The setter receives a whole value and replaces params with it, so the script's Params[2] :=
  // 2025 must arrive as one write of the full array with one element changed.
  h.s.host().addVariable("Params", [&] { ++reads; return params; }, [&](const Variant& v) { ++writes; params = v; });
  EXPECT_EQ(h.run("Out(Params[1]); Out(Params[2] + 1); Params[2] := 2025; Out(Params[2]);"), "001|2025|2025");
  EXPECT_EQ(params.at(2).toInt32(), 2025);
  EXPECT_EQ(writes, 1);
  // Three Out calls name Params, which makes three reads the minimum; the element assignment may
  // need one more, so the count is not pinned.
  EXPECT_GE(reads, 3);
  h.run("Params := 5;");
  EXPECT_EQ(params.toInt32(), 5);
}

TEST(HostGlobals, ReadOnlyGlobalsAndConstants) {
  Harness h;
  bool inTrans = false;
  h.s.host().addReadOnly("InTransaction", [&] { return Variant(inTrans); });
  h.s.host().addConstant("wdGoToBookmark", Variant(int32_t{-1}));
  EXPECT_EQ(h.run("Out(InTransaction); Out(wdGoToBookmark);"), "False|-1");
  // The getter holds inTrans by reference, so the next script sees the new value without a second
  // registration.
  inTrans = true;
  EXPECT_EQ(h.run("if InTransaction then Out('open');"), "open");
  // Neither name has a setter, and the assignment is refused while loading, before a getter could
  // be called.
  EXPECT_EQ(h.syntaxError("InTransaction := True;"), "Left side cannot be assigned to");
  EXPECT_EQ(h.syntaxError("wdGoToBookmark := 1;"), "Left side cannot be assigned to");
}

TEST(HostFunctions, ByReferenceParametersWriteBack) {
  Harness h;
  // Three arguments are expected, and the mask at the end marks indexes 1 and 2, counted from 0,
  // as by-reference: what is stored in a[1] and a[2] goes back to the caller's variables.
  h.s.host().addFunction("SplitName", 3, [](VariantList& a) {
    std::string full = a[0].toString();
    size_t sp = full.find(' ');
    // Without a space sp is npos, so the first part is the whole string, the second is empty and
    // the function returns False. For 'x y' sp is 1, which gives "x" and "y".
    a[1] = Variant(full.substr(0, sp));
    a[2] = Variant(sp == std::string::npos ? std::string() : full.substr(sp + 1));
    return Variant(sp != std::string::npos);
  }, refParam(1) | refParam(2));
  // Array elements serve as by-reference arguments just as plain variables do.
  EXPECT_EQ(h.run("var f, l: string; arr: array[0..1] of string;\n"
                  "begin\n  if SplitName('Ada Lovelace', f, l) then Out(l + ', ' + f);\n"
                  "  SplitName('x y', arr[0], arr[1]); Out(arr[1]);\nend."),
            "Lovelace, Ada|y");
  // The message counts arguments from 1, so the literal at index 1 is reported as argument 2.
  EXPECT_EQ(h.syntaxError("var f: string;\nbegin SplitName('a b', 'c', f); end."),
            "Variable required for argument 2 of 'SplitName'");
  EXPECT_EQ(h.syntaxError("var f, l: string;\nbegin SplitName('a b', f); end."),
            "Not enough actual parameters for 'SplitName'");
  EXPECT_EQ(h.syntaxError("var f, l: string;\nbegin SplitName('a b', f, l, 1); end."),
            "Too many actual parameters for 'SplitName'");
}

TEST(HostFunctions, ProceduresHaveNoValueAndErrorsBecomeScriptExceptions) {
  Harness h;
  // The value returned by the lambda is out of the script's reach: a name added with addProcedure
  // cannot stand in an expression, which is checked at load.
  h.s.host().addProcedure("Nothing", 0, [](VariantList&) { return Variant(1); });
  h.s.host().addFunction("Refuse", 1, [](VariantList& a) -> Variant {
    throw ScriptException("EConvertError", "refused " + a[0].toString());
  });
  // ScriptException names the script class to raise, while an OleError reaches the script as
  // EOleException with its code in ErrorCode.
  h.s.host().addFunction("ServerFails", 0, [](VariantList&) -> Variant {
    throw fis::com::OleError(-1004, "数据库连接失败");
  });
  EXPECT_EQ(h.syntaxError("x := Nothing;"), "Procedure 'Nothing' has no value");
  EXPECT_EQ(h.run("try Refuse('it'); except on E: EConvertError do Out(E.Message); end;"), "refused it");
  EXPECT_EQ(h.run("try ServerFails; except on E: EOleException do Out(IntToStr(E.ErrorCode) + ' ' + E.Message); end;"),
            "-1004 数据库连接失败");
  // Not caught by the script, the same error leaves run() as a ScriptError that keeps the code and
  // message and adds the line of the call, here 2.
  h.s.loadSource("x := 1;\nServerFails;");
  try {
    h.s.run();
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.errorCode(), -1004);
    EXPECT_EQ(e.message(), "数据库连接失败");
    EXPECT_EQ(e.line(), 2);
  }
}

// A host class with a constructor, methods, a plain, an indexed and a default property.
class Counter : public ScriptObject {
 public:
  using ScriptObject::ScriptObject;
  int32_t value = 0;
  // Gets one entry for each Inc, holding the value after that step; setting Value directly adds
  // none.
  std::vector<int32_t> history;
  // Lets a test see that a script's Free reached the object, which is possible because the host
  // can still hold a reference to it.
  bool freed = false;
  void onFree() override { freed = true; }
};

struct CounterClasses {
  ClassInfo* base;
  ClassInfo* derived;
};

// Registers TCounter and, with it as parent, TBigCounter, which inherits Inc, Value and the other
// members and adds only its own Create and Describe. The returned pointers refer to the classes
// created in lib.
CounterClasses addCounterClasses(Library& lib) {
  ClassInfo& base = lib.addClass("TCounter");
  ClassInfo& derived = lib.addClass("TBigCounter", &base);
  // The constructor lambdas are called after this function has returned, so they capture these
  // pointers by value and not the local references. The class passed to a Counter is the one that
  // the script sees in ClassName and tests with the is operator.
  const ClassInfo* b = &base;
  const ClassInfo* d = &derived;
  ClassBuilder<Counter>(base)
      .constructor("Create", 0, 1, [b](VariantList& a) {
        auto c = std::make_shared<Counter>(b);
        // The argument is optional, so the list may be empty and must be checked before a[0] is
        // read.
        c->value = a.empty() ? 0 : a[0].toInt32();
        return Variant(DispatchPtr(c));
      })
      .method("Inc", 0, 1, [](Counter& c, VariantList& a) {
        // Starting from 10, Inc without an argument gives 11 and Inc(5) then gives 16, so history
        // becomes 11, 16.
        c.value += a.empty() ? 1 : a[0].toInt32();
        c.history.push_back(c.value);
        return Variant(c.value);
      })
      .method("TakeValue", 1, [](Counter& c, VariantList& a) {
        // Argument 0 is registered as by-reference below, which is what carries this value back to
        // the caller's variable.
        a[0] = Variant(c.value);
        return Variant();
      }, refParam(0))
      .property("Value", [](Counter& c) { return Variant(c.value); }, [](Counter& c, const Variant& v) { c.value = v.toInt32(); })
      .property("Steps", [](Counter& c) { return Variant(static_cast<int32_t>(c.history.size())); })
      .indexed("History", 1,
               [](Counter& c, VariantList& i) {
                 // A negative index becomes a huge size_t, so the single comparison below rejects
                 // it as well as an index past the end.
                 size_t k = static_cast<size_t>(i[0].toInt32());
                 if (k >= c.history.size()) throw ScriptException("ERangeError", "no step " + std::to_string(k));
                 return Variant(c.history[k]);
               },
               [](Counter& c, VariantList& i, const Variant& v) {
                 // Writing replaces a step already recorded and leaves value alone; an index equal
                 // to the size is refused, so the list cannot grow this way.
                 size_t k = static_cast<size_t>(i[0].toInt32());
                 if (k >= c.history.size()) throw ScriptException("ERangeError", "no step " + std::to_string(k));
                 c.history[k] = v.toInt32();
               })
      .defaultProperty("History");
  // Hides the parent's Create for TBigCounter. The start value of 1000 shows which of the two ran:
  // one Inc must give 1001.
  derived.addClassMethod({"Create", 0, 0, 0, [d](VariantList&) {
                            auto c = std::make_shared<Counter>(d);
                            c->value = 1000;
                            return Variant(DispatchPtr(c));
                          }});
  // Takes no Counter, so a script can call it on the class name itself, as in
  // TBigCounter.Describe.
  derived.addClassMethod({"Describe", 0, 0, 0, [](VariantList&) { return Variant("counts big"); }});
  return {&base, &derived};
}

TEST(HostClasses, ConstructorsMethodsAndProperties) {
  Harness h;
  addCounterClasses(h.s.host());
  // The history is 11, 16 after the two Inc calls, and c[1] reads it through the default property.
  // c[0] := 42 changes only the history, so Value doubles from 16 to 32 and TakeValue puts 32 into
  // n. Inside the with block Inc means the counter's method, which gives 132.
  EXPECT_EQ(h.run("var c: TCounter; n: Integer;\nbegin\n"
                  "  c := TCounter.Create(10);\n  c.Inc; c.Inc(5); Out(c.Value); Out(c.Steps);\n"
                  "  Out(c.History[0]); Out(c[1]);\n  c[0] := 42; Out(c.History[0]);\n"
                  "  c.Value := c.Value * 2; Out(c.Value);\n  c.TakeValue(n); Out(n + 1);\n"
                  "  with c do begin Inc(100); Out(Value); end;\n"
                  "  Out(c is TCounter); Out(c is TBigCounter); Out(c.ClassName);\nend."),
            "16|2|11|16|42|32|33|132|True|False|TCounter");
}

TEST(HostClasses, InheritanceAndClassFunctions) {
  Harness h;
  addCounterClasses(h.s.host());
  EXPECT_EQ(h.run("var c: TCounter;\nbegin\n  c := TBigCounter.Create;\n  c.Inc;\n"
                  "  Out(c.Value); Out(c is TCounter); Out(TBigCounter.Describe); Out(c.ClassName);\nend."),
            "1001|True|counts big|TBigCounter");
  // Members named on a class are looked up while loading, so the unknown one is a syntax error.
  EXPECT_EQ(h.syntaxError("x := TCounter.Nope;"), "Undeclared identifier: 'Nope' of class TCounter");
}

TEST(HostClasses, PropertyErrorsAreScriptExceptions) {
  Harness h;
  addCounterClasses(h.s.host());
  // These errors arise while the script runs, so its own except blocks can catch them. Steps was
  // registered without a setter, which makes it read-only, and Inc accepts at most one argument.
  EXPECT_EQ(h.run("c := TCounter.Create;\n"
                  "try c.Steps := 3; except on E: Exception do Out(E.Message); end;\n"
                  "try Out(c.History[7]); except on E: ERangeError do Out(E.Message); end;\n"
                  "try c.Inc(1, 2); except on E: Exception do Out(E.Message); end;"),
            "Property 'Steps' is read-only|no step 7|Too many actual parameters for 'Inc'");
}

TEST(HostClasses, ObjectsGoBackToTheHostAsDispatch) {
  Harness h;
  Variant handed;
  // Result is an ordinary host global here; assigning to it is how the script hands an object out.
  h.s.host().addVariable("Result", [&] { return handed; }, [&](const Variant& v) { handed = v; });
  addCounterClasses(h.s.host());
  h.run("l := TStringList.Create; l.Add('b'); l.Add('a'); l.Sorted := True; Result := l;");
  ASSERT_TRUE(handed.isDispatch());
  DispatchPtr list = handed.toDispatch();
  EXPECT_EQ(list->className(), "TStringList");
  EXPECT_EQ(list->getProperty("Count").toInt32(), 2);
  // From the host an indexed property is read with call(), the index being the argument. Index 0
  // holds "a", although "b" was added first, because the script set Sorted.
  EXPECT_EQ(list->call("Strings", {Variant(int32_t{0})}).toString(), "a");
  // The sorted list already holds a and b, so c goes to index 2, which Add returns.
  EXPECT_EQ(list->call("Add", {Variant("c")}).toInt32(), 2);
  // Setting CommaText replaces the three items with two, and Text then ends each of them with CR
  // LF.
  list->setProperty("CommaText", Variant("x,y"));
  EXPECT_EQ(list->getProperty("Text").toString(), "x\r\ny\r\n");
  EXPECT_THROW(list->call("NoSuchMethod"), fis::com::OleError);
  // Free has run before the object is handed over, yet the reference keeps the C++ instance alive,
  // so its freed flag can still be read.
  h.run("c := TCounter.Create(3); c.Free; Result := c;");
  auto* c = dynamic_cast<Counter*>(handed.toDispatch().get());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->freed);
}

TEST(HostClasses, ObjectsOutliveTheScripterThatMadeThem) {
  Variant kept;
  {
    // The harness and its scripter end with this block, while kept, declared outside it, holds on
    // to the object. That object must still know its class name and find its methods: 41 and one
    // Inc make 42.
    Harness h;
    addCounterClasses(h.s.host());
    h.s.host().addVariable("Result", [&] { return kept; }, [&](const Variant& v) { kept = v; });
    h.run("Result := TCounter.Create(41);");
  }
  DispatchPtr c = kept.toDispatch();
  EXPECT_EQ(c->className(), "TCounter");
  EXPECT_EQ(c->call("Inc").toInt32(), 42);
}

TEST(LateBound, AnyDispatchIsCalledByName) {
  Harness h;
  // The script knows no class for this object, so its members are found by name when a call is
  // made.
  auto obj = std::make_shared<LambdaDispatch>("Server");
  std::vector<std::string> calls;
  obj->on("GetData", [&](VariantList& a) {
    calls.push_back("GetData");
    a[1] = Variant(int32_t{3});  // out: row count
    return Variant("rows of " + a[0].toString());
  });
  obj->on("Ping", [&](VariantList&) {
    calls.push_back("Ping");
    return Variant("pong");
  });
  h.s.host().addReadOnly("Srv", [obj] { return Variant(DispatchPtr(obj)); });
  // Nothing marks the second argument of GetData as by-reference, yet n must receive 3: variables
  // passed to a late-bound call are written back. A name the object does not have raises
  // EOleException at run time.
  EXPECT_EQ(h.run("var n: Integer;\nbegin\n  Out(Srv.GetData('T1', n)); Out(n);\n  Out(Srv.Ping); Srv.Ping;\n"
                  "  try Srv.Unknown(1); except on E: EOleException do Out(E.ClassName); end;\nend."),
            "rows of T1|3|pong|EOleException");
  // Srv.Ping without parentheses is a call both as a value and as a statement, hence two entries.
  EXPECT_EQ(calls, (std::vector<std::string>{"GetData", "Ping", "Ping"}));
}

TEST(Libraries, UsesGatedLibraryIsInvisibleWithoutTheClause) {
  Harness h;
  auto lib = std::make_shared<Library>("uReportTools");
  lib->addFunction("Twice", 1, [](VariantList& a) { return Variant(a[0].toInt32() * 2); });
  lib->addConstant("ToolVersion", Variant(int32_t{7}));
  // With OnUses the names can be seen only by a script whose uses clause lists the library;
  // qualifying a name with the unit works there too.
  h.s.addLibrary(lib, LoadMode::OnUses);
  EXPECT_EQ(h.syntaxError("Out(Twice(2));"), "Undeclared identifier: 'Twice'");
  EXPECT_EQ(h.run("uses uReportTools;\nOut(Twice(21)); Out(ToolVersion); Out(uReportTools.Twice(1));"), "42|7|2");
  // Unit names are matched without regard to case.
  EXPECT_EQ(h.run("uses SysUtils, UREPORTTOOLS;\nbegin Out(Twice(5)); end."), "10");
}

TEST(Libraries, AlwaysLoadedLibraryAndQualifiedNames) {
  Harness h;
  auto lib = std::make_shared<Library>("uDBCoreScript");
  lib->addFunction("CoreName", 0, [](VariantList&) { return Variant("core"); });
  // With Always no uses clause is needed, and names can still be qualified with the library's
  // name.
  h.s.addLibrary(lib, LoadMode::Always);
  EXPECT_EQ(h.run("Out(CoreName); Out(uDBCoreScript.CoreName); Out(SysUtils.IntToStr(3));"), "core|core|3");
}

TEST(Libraries, StandardUnitsThroughUsesOnly) {
  Harness h;
  // The harness adds none of these units itself; they come with the scripter but stay hidden until
  // a uses clause names them.
  EXPECT_EQ(h.syntaxError("p := Point(1, 2);"), "Undeclared identifier: 'Point'");
  EXPECT_EQ(h.run("uses Types;\np := Point(1, 2); Out(p[1]);"), "2");
  EXPECT_EQ(h.syntaxError("x := VarFMTBcdCreate(1.5);"), "Undeclared identifier: 'VarFMTBcdCreate'");
  // The decimal text drops the trailing zero of 12.50, and a date without a time prints as the
  // date alone.
  EXPECT_EQ(h.run("uses FMTBcd, SqlTimSt;\nOut(BcdToStr(StrToBcd('12.50'))); Out(VarToStr(SQLTimeStampToDateTime(EncodeDate(2024, 1, 2))));"),
            "12.5|2024-01-02");
}

TEST(Libraries, GlobalRegistrationReachesNewScripters) {
  auto lib = std::make_shared<Library>("bcParserTest");
  lib->addConstant("MAX_NAME_LEN_TEST", Variant(int32_t{255}));
  // Must come before the harness is built, since it is new scripters that get the library. Nothing
  // here takes the registration back, so the names should not clash with those of other tests in
  // the process.
  Scripter::registerGlobalLibrary(lib, LoadMode::Always);
  Harness h;
  EXPECT_EQ(h.run("Out(MAX_NAME_LEN_TEST);"), "255");
}

TEST(Scripter, ReloadKeepsHostNamesAndRunsOnlyTheNewText) {
  Harness h;
  h.s.host().addConstant("K", Variant(int32_t{1}));
  EXPECT_EQ(h.run("var a: Integer;\nbegin a := K + 1; Out(a); end."), "2");
  // Loading a new text replaces the old script, while K, which belongs to the host, stays.
  EXPECT_EQ(h.run("Out(K);"), "1");
  // The list is emptied by hand because s.run() is called directly here, not through the harness;
  // running again without loading repeats the current text.
  h.out.clear();
  h.s.run();
  EXPECT_EQ(h.out, (std::vector<std::string>{"1"}));
}

TEST(DataSets, ScriptBuiltDataSetIsReadBackAsAPacket) {
  Harness h;
  Variant packet;
  h.s.host().addVariable("Params", [&] { return packet; }, [&](const Variant& v) { packet = v; });
  // The filter FCount >= 50 first holds at i = 8, where i * i is 64, so the view shows rows 8 to
  // 10 and Locate can find the eighth. MergeChangeLog folds the pending edits into the data, which
  // is why the packet is expected to carry no changes.
  h.run(
      "var cds: TClientDataSet; i: Integer;\nbegin\n"
      "  cds := TClientDataSet.Create(nil);\n"
      "  cds.FieldDefs.Add('FNumber', ftString, 20);\n  cds.FieldDefs.Add('FValue', ftFloat);\n"
      "  cds.FieldDefs.Add('FCount', ftInteger);\n  cds.CreateDataSet;\n"
      "  for i := 1 to 10 do begin\n    cds.Append;\n    cds.FieldByName('FNumber').AsString := '项目' + IntToStr(i);\n"
      "    cds.FieldByName('FValue').AsFloat := i / 4;\n    cds.FieldByName('FCount').AsInteger := i * i;\n    cds.Post;\n  end;\n"
      "  cds.Filter := 'FCount >= 50';\n  cds.Filtered := True;\n"
      "  if cds.Locate('FNumber', '项目8', []) then begin cds.Edit; cds.FieldByName('FValue').AsFloat := -1; cds.Post; end;\n"
      "  cds.MergeChangeLog;\n  Params := cds.Data;\nend.");
  fis::dataset::DataPacket p = fis::dataset::DataPacket::fromVariant(packet);
  ASSERT_EQ(p.fields.size(), 3u);
  EXPECT_EQ(p.fields[0].name, "FNumber");
  EXPECT_EQ(p.fields[0].type, fis::dataset::FieldType::String);
  EXPECT_EQ(p.fields[0].size, 20);
  ASSERT_EQ(p.rows.size(), 10u);  // the filter limits the view, not the data
  // Rows count from 0, so row 7 is the record made with i = 8, whose value 2 was edited to -1. Row
  // 2 keeps 3 / 4 = 0.75.
  EXPECT_EQ(p.value(7, "FNumber").toString(), "项目8");
  EXPECT_DOUBLE_EQ(p.value(7, "FValue").toDouble(), -1.0);
  EXPECT_DOUBLE_EQ(p.value(2, "FValue").toDouble(), 0.75);
  EXPECT_EQ(p.value(9, "FCount").toInt32(), 100);
  EXPECT_TRUE(p.changes.empty());
}

TEST(DataSets, HostPacketIsBrowsedInTheScript) {
  Harness h;
  fis::dataset::DataPacket p;
  p.fields = {{.name = "FID", .type = fis::dataset::FieldType::Integer},
              {.name = "FName", .type = fis::dataset::FieldType::String, .size = 40}};
  p.rows.push_back({Variant(int32_t{1}), Variant("现金")});
  p.rows.push_back({Variant(int32_t{2}), Variant::null()});
  Variant data = p.toVariant();
  h.s.host().addReadOnly("HostData", [&] { return data; });
  // AsString turns the null name into an empty string, so only IsNull tells it apart from a name
  // that is really empty.
  EXPECT_EQ(h.run("cds := TClientDataSet.Create(nil);\ncds.Data := HostData;\n"
                  "while not cds.Eof do begin Out(cds.FieldByName('FID').AsString + '=' + cds.FieldByName('FName').AsString); "
                  "Out(cds.FieldByName('FName').IsNull); cds.Next; end;"),
            "1=现金|False|2=|True");
}

// The default script of a new indicator, as stored (lines separated by LF CR), with the
// window's `cds` and `getvalue` registered by the host.
TEST(SystemScripts, DefaultIndicatorScriptRuns) {
  Harness h;
  fis::dataset::DataPacket p;
  p.fields = {{.name = "Fformular", .type = fis::dataset::FieldType::String, .size = 200},
              {.name = "FValue", .type = fis::dataset::FieldType::Float}};
  p.rows.push_back({Variant("ACCT(1001)+2"), Variant::null()});
  Variant cds;
  {
    // A second scripter builds the dataset and is gone before the tested script starts, so that
    // script works on an object that has outlived its maker.
    Scripter maker;
    Variant data = p.toVariant();
    maker.host().addReadOnly("Packet", [&] { return data; });
    maker.host().addVariable("Made", [&] { return cds; }, [&](const Variant& v) { cds = v; });
    maker.loadSource("Made := TClientDataSet.Create(nil); Made.Data := Packet;");
    maker.run();
  }
  std::string asked;
  h.s.host().addReadOnly("cds", [&] { return cds; });
  // Returns text and not a number, because the script passes the result to StrToFloat; asked
  // records which formula it sent.
  h.s.host().addFunction("getvalue", 1, [&](VariantList& a) {
    asked = a[0].toString();
    return Variant("12.5");
  });
  // Fvalue must find the field FValue, so field names ignore case. The script calls edit but no
  // post, and the value is read back from the dataset in that state.
  h.run("jv:=cds.FieldByName('Fformular').asstring;\n\rxx:= StrToFloat(getvalue(jv));\n\rcds.edit;\n\r"
        "cds.FieldByName('Fvalue').asfloat:= xx;");
  EXPECT_EQ(asked, "ACCT(1001)+2");
  DispatchPtr d = cds.toDispatch();
  VariantList name{Variant("FValue")};
  Variant field = d->invoke("FieldByName", name);
  EXPECT_DOUBLE_EQ(field.toDispatch()->getProperty("AsFloat").toDouble(), 12.5);
}

class ServerByProgId : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("FISCANA_TEST_TMP");
    // The process id gives each test process a directory of its own, so parallel runs do not
    // disturb each other's registry file.
    dir_ = std::filesystem::path(tmp ? tmp : "/tmp") / ("pascal_server_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    ::setenv("FISCANA_REGISTRY", (dir_ / "classes.reg").c_str(), 1);
    // Without FISCANA_BIN the library is looked for relative to the working directory.
    const char* bin = std::getenv("FISCANA_BIN");
    std::string lib = std::string(bin ? bin : "build/bin") + "/TestSrv.so";
    // Keep this after the setting of FISCANA_REGISTRY, which names the registry file in the
    // scratch directory; teardown removes both.
    ASSERT_EQ(fis::com::registerServerLibrary(lib), 0);
  }
  void TearDown() override {
    ::unsetenv("FISCANA_REGISTRY");
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(ServerByProgId, ScriptCallsTheTestServerWithAnOutArgument) {
  Harness h;
  // Swap writes to both variables, so a comes back as 2 and b as 'left'. The code and message
  // given to Fail return in the exception.
  EXPECT_EQ(h.run("var srv: Variant; a, b: Variant;\nbegin\n  srv := CreateOleObject('TestSrv.Echo');\n"
                  "  a := 'left'; b := 2;\n  if srv.Swap(a, b) then Out(VarToStr(a) + ' ' + b);\n"
                  "  Out(srv.Add(1.5, 2)); Out(srv.Echo('回声'));\n"
                  "  try srv.Fail(-1003, '无权限'); except on E: EOleException do Out(IntToStr(E.ErrorCode) + ' ' + E.Message); end;\n"
                  "  Out(srv.Calls);\nend."),
            "2 left|3.5|回声|-1003 无权限|3");
  // An unknown ProgID raises the same exception class as a failing server call.
  EXPECT_EQ(h.run("try x := CreateOleObject('TestSrv.Missing'); except on E: EOleException do Out(E.ClassName); end;"),
            "EOleException");
}

}  // namespace
