// A data-access object for the script host's tests (ProgID "TessalyTestDsp.Recorder"): it
// records every SetManualTrans call as "token:flag" and fails the flags it is told to.
#include <set>
#include <stdexcept>

#include "ServerObjects.h"

using namespace fis::com;

namespace {

class Recorder : public DispatchImpl<Recorder> {
 public:
  static const MethodTable<Recorder>& methods() {
    static const MethodTable<Recorder> t = {
        {"SetManualTrans", 2, &Recorder::setManualTrans},
        {"Log", 0, &Recorder::log},
        {"FailOn", 1, &Recorder::failOn},
    };
    return t;
  }
  std::string className() const override { return "Recorder"; }

  Variant setManualTrans(VariantList& a) {
    int flag = a[1].toInt32();
    calls_.push_back(Variant(a[0].toString() + ":" + std::to_string(flag)));
    if (fail_.count(flag)) throw MyError("事务失败", -1004);
    return Variant();
  }
  Variant log(VariantList&) { return Variant::counted(calls_); }
  Variant failOn(VariantList& a) {
    fail_.insert(a[0].toInt32());
    return Variant();
  }

 private:
  std::vector<Variant> calls_;
  std::set<int> fail_;
};

DispatchPtr create() { return std::make_shared<Recorder>(); }

}  // namespace

FISCANA_SERVER_LIBRARY({"TessalyTestDsp.Recorder", &create})
