// The template packages of <bin>/templates (made by "fiscana-content packages" from a fresh set
// carrying the content) imported into a schema-only account set: the template's rows come back as
// the content writes them, table by table; a second import leaves one copy; a window of another
// kind refuses the package.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../../core/tests/FakeData.h"
#include "AccountSetSchema.h"
#include "Catalogue.h"
#include "CatalogueLayout.h"
#include "ContentSource.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "Docx.h"
#include "ManagerCatalogue.h"
#include "TaxAssess.h"
#include "TempInOut.h"
#include "UserInfo.h"
#include "com/MessageService.h"

namespace fis::content {
namespace {

namespace fs = std::filesystem;

class YesToAll : public com::MessageService {
 public:
  // Yes goes to both question forms that offer it. Any other box gets its own default button, so a
  // plain notice never waits for a user.
  int show(const com::MessageRequest& r) override {
    return r.buttons == com::MsgButtons::YesNo || r.buttons == com::MsgButtons::YesNoCancel ? com::kIdYes
                                                                                            : r.defaultButton;
  }
};

// Builds the whole path from catalogue to open database by hand, because the set starts with the
// schema alone and not with a demo's data.
class ContentPackagesTest : public app::testing::SessionTest {
 protected:
  // A folder whose catalogue lists one schema-only account set.
  void SetUp() override {
    SessionTest::SetUp();
    app::testing::ensureQtApp();
    app::session().factory = nullptr;
    dir_ = app::testing::freshFolder("content_packages");
    fs::create_directories(dir_ + "/DBlib");
    const std::string db = schema::createAccountSet(dir_ + "/DBlib", "EMPTY", "Packages-Pass.1");
    const std::string file = manager::ManagerCatalogue::pathIn(dir_);
    // The catalogue file has to exist before ManagerCatalogue opens it to append the set's row.
    engine::catalogue::createCatalogue(file, engine::catalogue::buildPassword());
    manager::ManagerCatalogue cat(file);
    manager::SetRow row;
    row.number = "001", row.set = "empty", row.dataEntry = db, row.databaseType = "FireBird";
    cat.append(row);
    app::session().ConfigFolder = dir_ + "/";
    app::UserInfo.IsRemote = false;
    ASSERT_TRUE(app::GetDBConfig().isArray());
    // Index 0 is the one row appended above. The index and the Firebird flag are set before
    // MakeDBToken is called for that set.
    app::UserInfo.AcctSetIndex = 0;
    app::UserInfo.IsFireBird = true;
    app::MakeDBToken(0);
  }
  void TearDown() override {
    app::CloseSession();
    SessionTest::TearDown();
  }
  std::string dir_;
};

// Applies the content, records the template's rows, deletes them and imports the package twice,
// comparing with the record after each import. The record comes from the same database, so no
// expected rows are kept in the test.
TEST_F(ContentPackagesTest, EachPackageBringsBackItsTemplateOnceAndOtherKindsRefuseIt) {
  // The kinds refuse each other in a ring: the first package is tried as the second kind, the
  // second as the third, the third as the first. The last two share one table list, so there only
  // the kind can tell the packages apart.
  const struct {
    const analysis::PackageKind* kind;
    const analysis::PackageKind* other;
    const char* number;
    const std::vector<analysis::PackageTable>& tables;
  } packages[] = {
      {&analysis::kAnalysisReportKind, &analysis::kTaxAssessmentKind, "CW-001", analysis::analysisReportTables()},
      {&analysis::kTaxAssessmentKind, &analysis::kEvaluationKind, "NSPG-001", analysis::taxAssessmentTables()},
      {&analysis::kEvaluationKind, &analysis::kAnalysisReportKind, "GXXS-001", analysis::taxAssessmentTables()},
  };
  // What the content writes, as the reference.
  com::installMessageService(std::make_shared<YesToAll>());
  ApplyContent(std::string(std::getenv("FISCANA_SOURCE")) + "/app/content/standard");
  // The service that answers yes serves the apply only; from here the fixture's own messages
  // object is back in place for the imports.
  com::installMessageService(messages);
  for (const auto& p : packages) {
    SCOPED_TRACE(p.number);
    const fs::path folder = fs::path(std::getenv("FISCANA_BIN")) / "templates" / p.kind->category / p.kind->type;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    const std::string file = fs::directory_iterator(folder)->path().string();
    // Returns one list of rows per table in the order of p.tables, so index k means the same table
    // in every result.
    const auto rowsOf = [&] {
      std::vector<std::vector<std::string>> all;
      for (const auto& t : p.tables) {
        // A Word document compares by what it holds: its zip entries carry the time it was written.
        const bool word = t.table == "vx_WordTemplate" || t.table == "vx_testWord";
        all.push_back(app::testing::queryRows(
            std::string("select ") + (word ? "FTempNumber, Finterid, FwordNumber, FwordName" : "*") + " from " + t.table +
            " where " + t.keyColumn + "='" + p.number + "'"));
        // The documents' bookmark names, joined by a bar, go into the same list as extra entries.
        // A package that lost or renamed a bookmark therefore still fails, although the document's
        // bytes are left out.
        if (word) {
          dataset::ClientDataSet ds;
          app::OpenDataSetBySQL(ds, "select FWordDoc from " + t.table + " where " + t.keyColumn + "='" + p.number + "'");
          for (ds.first(); !ds.eof(); ds.next()) {
            const com::Bytes b = ds.fieldByName("FWordDoc").asBytes();
            const auto doc = office::DocxDocument::fromBytes(QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())));
            all.back().push_back(doc.bookmarks().join("|").toStdString());
          }
        }
        // The queries have no order by, so both sides are sorted before they are compared.
        std::sort(all.back().begin(), all.back().end());
      }
      return all;
    };
    const auto written = rowsOf();
    // Guards the comparison: if the apply had written nothing, empty would equal empty later and
    // the test would pass without proving anything.
    EXPECT_FALSE(written.front().empty());
    // Only this template's rows go, found by each table's key column. What the first import brings
    // back can then come only from the package.
    for (const auto& t : p.tables) app::SQLCmd("delete from " + t.table + " where " + t.keyColumn + "='" + p.number + "'");
    // The second round imports over the rows of the first. A doubled row would make a list longer
    // than the recorded one.
    for (int i = 1; i <= 2; ++i) {
      analysis::TtempInOut io;
      io.Import(file);
      EXPECT_EQ(io.TemplateNumber(), p.number);
      // The refusal is asked with the package's own tables and only the kind changed. A non-empty
      // answer is the refusal, and it comes before ApplyAll touches the set.
      EXPECT_FALSE(io.CheckFor(*p.other, p.tables).empty());
      EXPECT_TRUE(io.ApplyAll(*p.kind, p.tables));
      const auto now = rowsOf();
      for (size_t k = 0; k < p.tables.size(); ++k)
        EXPECT_EQ(now[k], written[k]) << p.tables[k].table << ", import " << i;
    }
  }
}

}  // namespace
}  // namespace fis::content
