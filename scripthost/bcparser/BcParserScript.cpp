/*
 * Lets scripts use TbcParser: each script object holds one native parser, and a table of
 * properties and methods forwards to it. Arguments arrive as Variants and are turned into names
 * and doubles; numeric results go back as doubles. Operations that can fail with parser or math
 * errors run inside guarded, which rethrows them as exceptions a script can catch. The class of
 * the parser errors sits in a file-wide pointer, so makeBcParserLibrary has to run before guarded
 * can report one.
 */
#include "BcParserScript.h"

#include "BcParser.h"
#include "Exceptions.h"
#include "Runtime.h"

#include <mutex>

namespace fis::script {

using com::Variant;
using com::VariantList;
using pascal::ClassBuilder;
using pascal::ScriptException;

namespace {

// The parser is held by value, so it lives exactly as long as its script object, and two script
// objects share neither variables nor expression.
class ScriptBcParser : public pascal::ScriptObject {
 public:
  explicit ScriptBcParser(const pascal::ClassInfo* cls) : ScriptObject(cls) {}
  TbcParser parser;
};

// The script class of the parser's errors, set when the library is made.
const pascal::ClassInfo* gParserErrorClass = nullptr;

// Runs a parser operation; its errors reach the script as EbcParserError or a math error.
template <class F>
Variant guarded(F&& f) {
  // The callable must yield something that converts to Variant, which is why lambdas around void
  // operations end with an empty Variant. Exceptions other than the two caught here pass through
  // unchanged.
  try {
    return f();
  } catch (const EbcParserError& e) {
    throw pascal::ScriptRaise{pascal::makeException(gParserErrorClass, e.what()), {}};
  } catch (const EbcMathError& e) {
    // A math error names its own script class, for example EZeroDivide for MOD(7,0), so no class
    // pointer is needed here.
    throw ScriptException(e.scriptClass(), e.what());
  }
}

// Scripts work in double, so any extra precision of BcFloat ends here.
Variant num(BcFloat v) { return Variant(static_cast<double>(v)); }
std::string name(const Variant& v) { return v.toString(); }

}  // namespace

pascal::LibraryP makeBcParserLibrary() {
  auto lib = std::make_shared<pascal::Library>("bcParser");
  lib->addConstant("MAX_NAME_LEN", Variant(MAX_NAME_LEN));
  // The error class is created once per process and shared by every library made afterwards. The
  // static owner keeps the raw pointer in gParserErrorClass valid, and a script error has the same
  // class whichever library raised it.
  static std::once_flag once;
  static pascal::ClassInfoP errorClass;
  std::call_once(once, [] { errorClass = std::make_shared<pascal::ClassInfo>("EbcParserError", pascal::exceptionBaseClass()); });
  gParserErrorClass = errorClass.get();
  lib->addClass(errorClass);
  pascal::ClassInfo& node = lib->addClass("TNode");
  (void)node;  // nodes belong to a parser's tree; scripts see the class name only

  pascal::ClassInfo& cls = lib->addClass("TbcParser");
  // The constructor lambda keeps this pointer, so the class info has to outlive every call of
  // Create.
  const pascal::ClassInfo* clsPtr = &cls;
  using P = ScriptBcParser;
  // The lambdas index a[0] and a[1] directly and rely on the argument count given beside each
  // name. Reading Value evaluates the expression again on each read, just as Evaluate does.
  ClassBuilder<P>(cls)
      .constructor("Create", 0, 1, [clsPtr](VariantList&) { return Variant(std::make_shared<P>(clsPtr)); })
      .property("Expression", [](P& s) { return Variant(s.parser.Expression()); },
                [](P& s, const Variant& v) { s.parser.SetExpression(v.toString()); })
      .property("Value", [](P& s) { return guarded([&] { return num(s.parser.Evaluate()); }); })
      .property("X", [](P& s) { return guarded([&] { return num(s.parser.X()); }); },
                [](P& s, const Variant& v) { guarded([&] { s.parser.SetX(v.toDouble()); return Variant(); }); })
      .property("Y", [](P& s) { return guarded([&] { return num(s.parser.Y()); }); },
                [](P& s, const Variant& v) { guarded([&] { s.parser.SetY(v.toDouble()); return Variant(); }); })
      .indexed("Variable", 1, [](P& s, VariantList& i) { return guarded([&] { return num(s.parser.GetVar(name(i[0]))); }); },
               [](P& s, VariantList& i, const Variant& v) {
                 guarded([&] {
                   s.parser.AssignVar(name(i[0]), v.toDouble());
                   return Variant();
                 });
               })
      .method("Parse", 0, [](P& s, VariantList&) { return guarded([&] { s.parser.Parse(); return Variant(); }); })
      .method("Evaluate", 0, [](P& s, VariantList&) { return guarded([&] { return num(s.parser.Evaluate()); }); })
      .method("CreateVar", 2, [](P& s, VariantList& a) {
        return guarded([&] { s.parser.CreateVar(name(a[0]), a[1].toDouble()); return Variant(); });
      })
      .method("AssignVar", 2, [](P& s, VariantList& a) {
        // Assigning to an existing variable keeps the parse tree, so changing a value between
        // evaluations costs no new parse.
        return guarded([&] { s.parser.AssignVar(name(a[0]), a[1].toDouble()); return Variant(); });
      })
      .method("GetVar", 1, [](P& s, VariantList& a) { return guarded([&] { return num(s.parser.GetVar(name(a[0]))); }); })
      .method("DeleteVar", 1, [](P& s, VariantList& a) { s.parser.DeleteVar(name(a[0])); return Variant(); })
      .method("DeleteFunc", 1, [](P& s, VariantList& a) { s.parser.DeleteFunc(name(a[0])); return Variant(); })
      .method("DeleteAllVars", 0, [](P& s, VariantList&) { s.parser.DeleteAllVars(); return Variant(); })
      .method("DeleteAllFuncs", 0, [](P& s, VariantList&) { s.parser.DeleteAllFuncs(); return Variant(); })
      .method("CreateDefaultFuncs", 0, [](P& s, VariantList&) {
        // Guarded because a name that is already taken raises EbcParserError; on a new parser this
        // already happens at SQR.
        return guarded([&] { s.parser.CreateDefaultFuncs(); return Variant(); });
      })
      .method("CreateDefaultVars", 0, [](P& s, VariantList&) { s.parser.CreateDefaultVars(); return Variant(); })
      .method("Randomize", 0, [](P& s, VariantList&) { s.parser.Randomize(); return Variant(); })
      .method("FreeParseTree", 0, [](P& s, VariantList&) { s.parser.FreeParseTree(); return Variant(); })
      .method("IsVariableUsed", 1, [](P& s, VariantList& a) {
        // The usage queries build the parse tree when needed, so a syntax error in the expression
        // can surface here.
        return guarded([&] { return Variant(s.parser.IsVariableUsed(name(a[0]))); });
      })
      .method("IsFunctionUsed", 1, [](P& s, VariantList& a) {
        return guarded([&] { return Variant(s.parser.IsFunctionUsed(name(a[0]))); });
      })
      .method("IsVariable", 1, [](P& s, VariantList& a) { return Variant(s.parser.IsVariable(name(a[0]))); })
      .method("IsOneParamFunction", 1, [](P& s, VariantList& a) { return Variant(s.parser.IsOneParamFunction(name(a[0]))); })
      .method("IsTwoParamFunction", 1, [](P& s, VariantList& a) { return Variant(s.parser.IsTwoParamFunction(name(a[0]))); })
      .method("IsNParamFunction", 1, [](P& s, VariantList& a) { return Variant(s.parser.IsNParamFunction(name(a[0]))); })
      .method("IsFunction", 1, [](P& s, VariantList& a) { return Variant(s.parser.IsFunction(name(a[0]))); });
  return lib;
}

}  // namespace fis::script
