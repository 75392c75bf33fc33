// The lookup data module over a fake data-access object: what each load asks for, and that
// making it asks for nothing.
#include <gtest/gtest.h>

#include "ClientDataSet.h"
#include "DataModules.h"
#include "LocalCds.h"
#include "../../../core/tests/FakeData.h"

namespace fis::reports {
namespace {

using app::testing::FakeDataObj;

// A packet of one text column holding the query, so that each dataset shows what filled it.
com::Variant packetOf(const std::string& sql) {
  dataset::ClientDataSet ds;
  ds.fieldDefs().push_back({"FSQL", dataset::FieldType::String, 200});
  ds.createDataSet();
  ds.appendRecord({com::Variant(sql)});
  // Merging makes the row part of the base data, so the packet carries it as loaded and not as a
  // pending insert.
  ds.mergeChangeLog();
  return ds.data();
}

class LocalCdsTest : public app::testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    obj = std::make_shared<FakeDataObj>();
    // The fake answers with a packet made from the second argument, the query, so a dataset's
    // content can be compared with the SQL sent. The fixture keeps its own pointer to read the
    // recorded calls.
    obj->on("GetDataBySQL", [](com::VariantList& a) { return packetOf(a[1].toStringOr()); });
    app::session().DataObj = obj;
  }
  std::vector<std::string> queries() const {
    std::vector<std::string> out;
    for (const auto& c : obj->calls) out.push_back(c.method + ": " + c.args[1].toStringOr());
    return out;
  }
  static std::string filledBy(dataset::ClientDataSet& ds) {
    // A closed dataset gives a marker, so a load that filled nothing shows up as a plain mismatch.
    if (!ds.active()) return "<closed>";
    ds.first();
    return ds.fieldByName("FSQL").asString();
  }
  std::shared_ptr<FakeDataObj> obj;
};

TEST_F(LocalCdsTest, MakingItLoadsNothingAndSetsTheInstance) {
  {
    TLocalCds m;
    EXPECT_EQ(LocalCds, &m);
    EXPECT_TRUE(obj->calls.empty());
    for (dataset::ClientDataSet* ds : {&m.Cds_ReportItem, &m.cdsVendor, &m.CdsDBLIst, &m.AccountTypeCds, &m.cds_Comp})
      EXPECT_FALSE(ds->active());
  }
  // The block has ended, so the destructor has cleared the pointer.
  EXPECT_EQ(LocalCds, nullptr);
}

TEST_F(LocalCdsTest, EachLoadFillsItsDatasets) {
  // One module serves all cases, as the last one needs: it fills cds_Comp again after
  // RefreshLookups and must replace the full company list with the filtered one.
  TLocalCds m;
  struct Case {
    std::function<void()> load;
    std::vector<std::string> queries;
    std::vector<std::pair<dataset::ClientDataSet*, std::string>> filled;
  };
  const std::string comp = "select Fnumber,FName from zq_Company";
  const Case cases[] = {
      {[&] { m.RefreshLookups(); },
       {"GetDataBySQL: select * from zq_Vendor", "GetDataBySQL: select * from zq_DBList", "GetDataBySQL: " + comp},
       {{&m.cdsVendor, "select * from zq_Vendor"}, {&m.CdsDBLIst, "select * from zq_DBList"}, {&m.cds_Comp, comp}}},
      {[&] { m.LoadAccountTypes(); },
       {"GetDataBySQL: select * from zq_GetAcctDataType"},
       {{&m.AccountTypeCds, "select * from zq_GetAcctDataType"}}},
      {[&] { m.LoadReportItems(); },
       {"GetDataBySQL: select FID,Fnumber,Fname,Fnote from zq_itemDiction order by FID"},
       {{&m.Cds_ReportItem, "select FID,Fnumber,Fname,Fnote from zq_itemDiction order by FID"}}},
      {[&] { m.LoadRealCompanies(); },
       {"GetDataBySQL: " + comp + " where Fnumber<>'000' and Fnumber<>'xcompany'"},
       {{&m.cds_Comp, comp + " where Fnumber<>'000' and Fnumber<>'xcompany'"}}},
  };
  for (const Case& c : cases) {
    // Without the clear, queries() would also list the calls of earlier cases. Contents are
    // checked right after the load, since a later case may overwrite them.
    obj->calls.clear();
    c.load();
    EXPECT_EQ(queries(), c.queries);
    for (const auto& [ds, sql] : c.filled) EXPECT_EQ(filledBy(*ds), sql);
  }
  // The dictionary's note is its fourth column.
  EXPECT_EQ(std::string(lookup_sql::kReportItems).find("FID,Fnumber,Fname,Fnote"), 7u);
}

TEST_F(LocalCdsTest, DataModulesAreMadeInOrderAndFreedInReverse) {
  std::vector<std::string> log;
  struct Logged : QObject {
    Logged(std::vector<std::string>& l, std::string n) : log(l), name(std::move(n)) { log.push_back("make " + name); }
    // The message tells whether LocalCds is still set when this module goes, which places its
    // release before or after that of the lookups without any logging in TLocalCds.
    ~Logged() override { log.push_back("free " + name + (LocalCds ? " before the lookups" : " after the lookups")); }
    std::vector<std::string>& log;
    std::string name;
  };
  // Registered with 20 ahead of the module with 10, yet TDmMain must be made first: the number
  // decides the order and not the sequence of calls.
  app::RegisterDataModule("TLocalCds", 20, [&] {
    log.push_back("make TLocalCds");
    return std::unique_ptr<QObject>(new TLocalCds());
  });
  app::RegisterDataModule("TDmMain", 10, [&] { return std::unique_ptr<QObject>(new Logged(log, "TDmMain")); });
  {
    // The log stands outside this block because the modules still write to it while they are freed
    // at the block's end.
    app::DataModules modules;
    EXPECT_EQ(modules.names(), (std::vector<std::string>{"TDmMain", "TLocalCds"}));
    EXPECT_NE(LocalCds, nullptr);
    EXPECT_TRUE(obj->calls.empty());
  }
  EXPECT_EQ(LocalCds, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"make TDmMain", "make TLocalCds", "free TDmMain after the lookups"}));
}

}  // namespace
}  // namespace fis::reports
