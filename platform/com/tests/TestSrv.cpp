// A server library used by tests only (ProgID "TestSrv.Echo").
#include <stdexcept>

#include "ServerObjects.h"

using namespace fis::com;

namespace {

class Echo : public DispatchImpl<Echo> {
 public:
  static const MethodTable<Echo>& methods() {
    // The number in each entry matches the count of arguments its method reads, from none for
    // Calls to two for Add.
    static const MethodTable<Echo> t = {
        {"Echo", 1, &Echo::echo},
        {"Add", 2, &Echo::add},
        {"Swap", 2, &Echo::swap},
        {"Fail", 2, &Echo::fail},
        {"Crash", 1, &Echo::crash},
        {"Counted", 1, &Echo::countedArray},
        {"Calls", 0, &Echo::calls},
    };
    return t;
  }
  std::string className() const override { return "Echo"; }

  Variant echo(VariantList& a) { ++calls_; return a[0]; }
  Variant add(VariantList& a) { ++calls_; return Variant(a[0].toDouble() + a[1].toDouble()); }
  // Both arguments are in-out: the caller reads them back swapped.
  Variant swap(VariantList& a) {
    ++calls_;
    std::swap(a[0], a[1]);
    return Variant(true);
  }
  Variant fail(VariantList& a) { throw MyError(a[1].toString(), a[0].toInt32()); }
  // Unlike Fail, which raises MyError with a code and a message, this throws a plain standard
  // exception, so callers can exercise both error paths.
  Variant crash(VariantList& a) { throw std::runtime_error(a[0].toString()); }
  Variant countedArray(VariantList& a) {
    std::vector<Variant> items;
    // An argument of 3 gives the items 0, 10 and 20; zero or less gives no items.
    for (int i = 0; i < a[0].toInt32(); ++i) items.emplace_back(i * 10);
    return Variant::counted(std::move(items));
  }
  Variant calls(VariantList&) { return Variant(calls_); }

 private:
  // Counts per object: createEcho makes a new Echo each time, and only Echo, Add and Swap raise
  // it.
  int32_t calls_ = 0;
};

DispatchPtr createEcho() { return std::make_shared<Echo>(); }

}  // namespace

FISCANA_SERVER_LIBRARY({"TestSrv.Echo", &createEcho})
