// Client-dataset files and streams: round trips with pending changes, and bad files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "DataSetFixture.h"
#include "DatabaseError.h"

using namespace fis::dataset;
using fis::com::Variant;
namespace fs = std::filesystem;

namespace {

// Saves datasets to files and string streams, loads them into a second ClientDataSet and compares
// rows, definitions and change log. The file tests share tempDir, taken from FISCANA_TEST_TMP or
// else /tmp, and write fixed names there, so files of an earlier run are overwritten. changeSome
// leaves pending changes on the fixture rows, which gives the log something to carry through a
// save.
fs::path tempDir() {
  const char* base = std::getenv("FISCANA_TEST_TMP");
  fs::path dir = fs::path(base ? base : "/tmp") / "dataset_file";
  fs::create_directories(dir);
  return dir;
}

// Logs three changes in this order: FID 2 renamed, FID 1 deleted, FID 4 appended. Rows 2, 3 and 4
// remain, and the append is the change an undo takes back first.
void changeSome(ClientDataSet& ds) {
  ds.locate("FID", Variant(2));
  ds.edit();
  ds.fieldByName("FName").setAsString("银行");
  ds.post();
  ds.locate("FID", Variant(1));
  ds.deleteRecord();
  ds.appendRecord({Variant(4), Variant(), Variant::null()});
}

}  // namespace

TEST(FileTest, FileRoundTripKeepsDataAndChangeLog) {
  ClientDataSet ds;
  fis::dataset::testing::loadAccounts(ds);
  changeSome(ds);
  fs::path file = tempDir() / "accounts.cds";
  ds.saveToFile(file.string());

  ClientDataSet back;
  back.loadFromFile(file.string());
  EXPECT_EQ(back.fieldDefs(), ds.fieldDefs());
  EXPECT_EQ(back.toPacket(), ds.toPacket());
  EXPECT_EQ(back.deltaPacket(), ds.deltaPacket());
  // The change log still works after loading: undo, then cancel everything.
  EXPECT_TRUE(back.undoLastChange());
  // Undo took back the append, so the rename and the delete are left of the three logged changes.
  EXPECT_EQ(back.changeCount(), 2);
  back.cancelUpdates();
  // Getting the renamed and the deleted row back needs their old values, which the dataset can
  // have only from the file.
  EXPECT_EQ(back.toPacket(), fis::dataset::testing::accountPacket());
}

// Two writers saving one file at once: each save is whole, and no temporary file is left.
TEST(FileTest, ConcurrentSavesOfOneFileNeverMix) {
  fs::path dir = tempDir() / "concurrent";
  // Leftovers of an earlier run would spoil the file count at the end.
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path file = dir / "shared.cds";
  ClientDataSet a, b;
  fis::dataset::testing::loadAccounts(a);
  fis::dataset::testing::loadAccounts(b);
  changeSome(b);
  // Each thread reads its own dataset; the path is all they share.
  auto writer = [&](const ClientDataSet& ds) {
    for (int i = 0; i < 100; ++i) ds.saveToFile(file.string());
  };
  std::thread t1(writer, std::cref(a)), t2(writer, std::cref(b));
  t1.join();
  t2.join();
  ClientDataSet back;
  back.loadFromFile(file.string());
  // Either result is right, because which thread saves last is not fixed.
  EXPECT_TRUE(back.toPacket() == a.toPacket() || back.toPacket() == b.toPacket());
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) ++files, (void)e;
  EXPECT_EQ(files, 1);
}

TEST(FileTest, StreamRoundTripAfterMerge) {
  ClientDataSet ds;
  fis::dataset::testing::loadAccounts(ds);
  changeSome(ds);
  ds.mergeChangeLog();
  std::stringstream buf;
  ds.saveToStream(buf);
  ClientDataSet back;
  back.loadFromStream(buf);
  // Merging accepts the changes and empties the log; the count stays 3, one row deleted and one
  // appended.
  EXPECT_EQ(back.changeCount(), 0);
  EXPECT_EQ(back.toPacket(), ds.toPacket());
  EXPECT_EQ(back.recordCount(), 3);
}

TEST(FileTest, BadFilesGiveErrorsAndKeepTheDataset) {
  fs::path dir = tempDir();
  // The unnamed stream closes at the end of its statement, so the bytes are in the file before the
  // path is returned. Binary mode keeps them unaltered.
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  ClientDataSet good;
  fis::dataset::testing::loadAccounts(good);
  std::stringstream buf;
  good.saveToStream(buf);
  std::string whole = buf.str();
  const std::string files[] = {
      (dir / "missing.cds").string(),
      write("empty.cds", ""),
      write("text.cds", "FID,FName\n1,cash\n"),
      write("cut.cds", whole.substr(0, whole.size() / 2)),
      write("extra.cds", whole + "x"),
  };
  for (const auto& f : files) {
    ClientDataSet ds;
    fis::dataset::testing::loadAccounts(ds);
    // Moves off the first record, so that a failed load which reset the position would show.
    ds.setRecNo(2);
    EXPECT_THROW(ds.loadFromFile(f), DatabaseError) << f;
    EXPECT_EQ(ds.recordCount(), 3) << f;
    EXPECT_EQ(ds.recNo(), 2) << f;
  }
  ClientDataSet ds;
  EXPECT_THROW(ds.saveToFile((dir / "no-such-dir" / "x.cds").string()), DatabaseError);
  EXPECT_THROW(ds.saveToFile((dir / "closed.cds").string()), DatabaseError);  // nothing to save
}
