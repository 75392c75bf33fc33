/*
 * Turns catalogue records into nested variant arrays, one inner array for each account set.
 */
#include "AccountSet.h"

#include "Strings.h"

namespace fis::dsp {

bool AccountSetRec::isFirebird() const { return text::sameText(dataBaseType, "FireBird"); }

com::Variant AccountSetRec::toVariant() const {
  // The values carry no names, so their order is the contract with whoever reads the array.
  return com::Variant::arrayOf({server, dataEntry, sysUser, sysPsw, set, number, dataBaseType});
}

com::Variant accountSetList(const std::vector<AccountSetRec>& rows) {
  if (rows.empty()) return com::Variant::null();
  std::vector<com::Variant> items;
  items.reserve(rows.size());
  for (const auto& r : rows) items.push_back(r.toVariant());
  return com::Variant::counted(std::move(items));
}

}  // namespace fis::dsp
