/*
 * Makes TDBCore available to scripts as a class of the same name. Each script object owns one
 * TDBCore, built from the single argument of Create, and a table of lambdas converts the
 * arguments, forwards the call and wraps the result in a Variant. Access goes through get(), which
 * refuses an object that was freed. Where a native call fills variables by reference, the lambda
 * copies them back into the argument list, and refParam marks those positions for the script side.
 */
#include "DBCoreScript.h"

#include <memory>

#include "TDBCore.h"

namespace fis::script {

using com::Variant;
using com::VariantList;
using pascal::ClassBuilder;
using pascal::refParam;

namespace {

// The wrapper can outlive its core: onFree drops the TDBCore while script variables may still
// refer to the wrapper, so core is null from then on.
class ScriptDBCore : public pascal::ScriptObject {
 public:
  ScriptDBCore(const pascal::ClassInfo* cls, const Variant& v) : ScriptObject(cls), core(std::make_unique<TDBCore>(v)) {}
  // Free ends the object's own remote connection at once, as Destroy does.
  void onFree() override { core.reset(); }
  // Table entries reach the core through this check, so using the object after Free raises an
  // error instead of dereferencing a null pointer.
  TDBCore& get() {
    if (!core) throw std::runtime_error("Access violation: TDBCore was freed");
    return *core;
  }
  std::unique_ptr<TDBCore> core;
};

// Reads a text argument with an empty string as the fallback.
std::string s(const Variant& v) { return v.toStringOr(""); }

}  // namespace

pascal::LibraryP makeDBCoreLibrary() {
  auto lib = std::make_shared<pascal::Library>("uDBCoreScript");
  pascal::ClassInfo& cls = lib->addClass("TDBCore");
  // The constructor lambda keeps this pointer to create objects of the class, so the class info
  // must stay valid as long as scripts can call Create.
  const pascal::ClassInfo* clsPtr = &cls;
  using D = ScriptDBCore;
  ClassBuilder<D> b(cls);
  // Exactly one argument is required, and it goes to TDBCore's constructor unconverted.
  b.constructor("Create", 1, 1, [clsPtr](VariantList& a) { return Variant(std::make_shared<D>(clsPtr, a[0])); })
      .property("DefDB", [](D& d) { return d.get().DefDB(); })
      .property("DBType", [](D& d) { return Variant(d.get().DBType()); })
      .property("ExecPath", [](D& d) { return d.get().ExecPath(); })
      .property("Debug", [](D& d) { return Variant(d.get().Debug()); },
                [](D& d, const Variant& v) { d.get().SetDebug(v.toBool()); })
      .property("CurHandle", [](D& d) { return d.get().CurHandle(); })
      .property("AppHandle", [](D& d) { return Variant(d.get().AppHandle()); })
      .method("GetParams", 1, [](D& d, VariantList& a) { return d.get().GetParams(a[0].toInt32()); })
      .method("GetParamsToString", 1, [](D& d, VariantList& a) { return Variant(d.get().GetParamsToString(a[0].toInt32())); })
      .method("GetParamsToInt", 1, [](D& d, VariantList& a) { return Variant(d.get().GetParamsToInt(a[0].toInt32())); })
      .method("ErrorMessage", 1, [](D& d, VariantList& a) { return Variant(d.get().ErrorMessage(s(a[0]))); })
      .method("WarnMessage", 1, [](D& d, VariantList& a) { return Variant(d.get().WarnMessage(s(a[0]))); })
      .method("ChoiceMessage", 1, [](D& d, VariantList& a) { return Variant(d.get().ChoiceMessage(s(a[0]))); })
      .method("WarnChoiceMessage", 1, [](D& d, VariantList& a) { return Variant(d.get().WarnChoiceMessage(s(a[0]))); })
      .method("CheckMessage", 1, [](D& d, VariantList& a) { return Variant(d.get().CheckMessage(s(a[0]))); })
      .method("InfoMessage", 1, [](D& d, VariantList& a) { return Variant(d.get().InfoMessage(s(a[0]))); })
      .method("GetValue", 1, [](D& d, VariantList& a) { return Variant(d.get().GetValue(s(a[0]))); })
      .method("GetB", 1, [](D& d, VariantList& a) { return Variant(d.get().GetB(s(a[0]))); })
      .method("ACCT", 1, [](D& d, VariantList& a) { return Variant(d.get().ACCT(s(a[0]))); })
      .method("GETT", 1, [](D& d, VariantList& a) { return Variant(d.get().GETT(s(a[0]))); })
      // (GETB is GetB to a script: its names are compared without regard to case.)
      .method("CellPosition", 3, [](D& d, VariantList& a) {
        return Variant(d.get().CellPosition(s(a[0]), s(a[1]), s(a[2])));
      })
      .method("_GetDataBySQL", 1, [](D& d, VariantList& a) { return d.get()._GetDataBySQL(s(a[0])); })
      .method("_SQLCmd", 1, [](D& d, VariantList& a) { return Variant(d.get()._SQLCmd(s(a[0]))); })
      .method("_MultiExecSQL", 1, [](D& d, VariantList& a) { return Variant(d.get()._MultiExecSQL(a[0])); })
      .method("_AlterMultiData", 1, [](D& d, VariantList& a) {
        // The argument is forwarded as a Variant, without text conversion. The native call gives
        // no result, so the script receives an empty Variant.
        d.get()._AlterMultiData(a[0]);
        return Variant();
      })
      .method("_UpdateData", 2, [](D& d, VariantList& a) {
        // Only the first argument is read as text; the second goes on as the Variant it is.
        d.get()._UpdateData(s(a[0]), a[1]);
        return Variant();
      })
      .method("_UpdateWithCmd", 2, [](D& d, VariantList& a) {
        d.get()._UpdateWithCmd(a[0], a[1]);
        return Variant();
      })
      .method("_GetMaxID", 3, [](D& d, VariantList& a) { return Variant(d.get()._GetMaxID(s(a[0]), s(a[1]), s(a[2]))); })
      .method("_GetDocCode", 3, [](D& d, VariantList& a) { return d.get()._GetDocCode(a[0], a[1], a[2]); })
      .method("_GetDataWithCnn2", 2, [](D& d, VariantList& a) { return d.get()._GetDataWithCnn2(s(a[0]), s(a[1])); })
      .method("_GetMaxIDWithCnn", 3, [](D& d, VariantList& a) {
        return Variant(d.get()._GetMaxIDWithCnn(s(a[0]), s(a[1]), s(a[2])));
      })
      .method("_GetMaxIDWithCnn2", 4, [](D& d, VariantList& a) {
        return Variant(d.get()._GetMaxIDWithCnn2(s(a[0]), s(a[1]), s(a[2]), s(a[3])));
      })
      .method("_CheckCnt", 1, [](D& d, VariantList& a) { return Variant(d.get()._CheckCnt(s(a[0]))); })
      .method("_GetLimitData", 5, [](D& d, VariantList& a) {
        // The native call fills both numbers by reference, so locals are used and then copied into
        // a[3] and a[4]. Whatever the script passed in those two places is not read. The refParam
        // positions count from zero and must stay the same as these indexes.
        int count = 0, total = 0;
        Variant packet = d.get()._GetLimitData(s(a[0]), a[1].toInt32(), a[2].toInt32(), count, total);
        a[3] = Variant(count);
        a[4] = Variant(total);
        return packet;
      }, refParam(3) | refParam(4))
      .method("_GetFieldsType", 1, [](D& d, VariantList& a) { return d.get()._GetFieldsType(s(a[0])); })
      .method("_GetSPFieldsType", 1, [](D& d, VariantList& a) { return d.get()._GetSPFieldsType(s(a[0])); })
      .method("ExecScript", 4, [](D& d, VariantList& a) {
        // The result is collected in a local and stored in a[3] only after ExecScript returns, so
        // an exception leaves the script's argument as it was. The refParam(3) below has to match
        // that index.
        Variant result;
        d.get().ExecScript(a[0].toInt32(), a[1], a[2], result);
        a[3] = result;
        return Variant();
      }, refParam(3))
      .method("GenInsertProc", 4, [](D& d, VariantList& a) {
        std::string proc, fields;
        return Variant(d.get().GenInsertProc(proc, fields, s(a[2]), s(a[3])));
      })
      .method("InitPeriod", 0, [](D& d, VariantList&) {
        d.get().InitPeriod();
        return Variant();
      });
  return lib;
}

}  // namespace fis::script
