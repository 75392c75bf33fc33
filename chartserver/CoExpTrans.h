// The script-visible period-expression object "Pellow.CoExpTrans": the current period as four
// integer properties, period texts shifted back, placeholder replacement and text helpers.
#pragma once

#include "PeriodExpressions.h"
#include "Dispatch.h"

namespace fis::pellow {

class CoExpTrans : public com::DispatchImpl<CoExpTrans> {
 public:
  static const com::MethodTable<CoExpTrans>& methods();
  std::string className() const override { return "TCoExpTrans"; }
  com::Variant getProperty(std::string_view name) override;
  void setProperty(std::string_view name, const com::Variant& value) override;

  com::Variant currentYear(com::VariantList& a) { return property(a, periods_.year); }
  com::Variant currentMonth(com::VariantList& a) { return property(a, periods_.month); }
  com::Variant currentSeason(com::VariantList& a) { return property(a, periods_.season); }
  com::Variant currentDataType(com::VariantList& a) { return property(a, periods_.dataType); }
  com::Variant getValueMonth(com::VariantList& a);
  com::Variant upPyear(com::VariantList& a);
  com::Variant upPmonth(com::VariantList& a);
  com::Variant replStr(com::VariantList& a);
  com::Variant timeRepl(com::VariantList& a);
  com::Variant judge(com::VariantList& a);
  com::Variant readStream(com::VariantList& a);
  com::Variant getXlsCol(com::VariantList& a);
  com::Variant getXlsRow(com::VariantList& a);
  com::Variant getAnyStr(com::VariantList& a);

 private:
  // Called with no argument it reads the property, with one it writes it.
  static com::Variant property(com::VariantList& a, int32_t& field);
  int32_t* propertyField(std::string_view name);
  PeriodExpressions periods_;
};

com::DispatchPtr createCoExpTrans();

}  // namespace fis::pellow
