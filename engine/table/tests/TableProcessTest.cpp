// Two processes keep the same catalogue open and change it in turn: one appends, the other
// deletes; both end with the rows they both expect. A process sees the other's appends on a
// refresh (the record count on disk moved) and its deletes once it opens the table again.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "TableFixture.h"
#include "table/Catalogue.h"

namespace fis::engine::test {
namespace {

using catalogue::Catalogue;

std::vector<std::string> codes(TSmartTable& t, bool reopen) {
  if (reopen) {
    t.close();
    t.open();
  } else {
    t.refresh();
  }
  auto v = column(t, "Fnumber");
  std::sort(v.begin(), v.end());
  return v;
}

void appendSet(TSmartTable& t, const std::string& code, int state) {
  addRow(t, {{"Fnumber", code}, {"Fset", "set " + code}, {"Fstate", state}});
}

bool deleteSet(TSmartTable& t, const std::string& code) {
  t.refresh();
  if (!t.locate("Fnumber", code)) return false;
  t.deleteRecord();
  return true;
}

// One byte each way per turn.
void signal(int fd) {
  char c = 1;
  if (write(fd, &c, 1) != 1) _exit(90);
}
bool await(int fd) {
  char c;
  return read(fd, &c, 1) == 1;
}

TEST(TableProcess, AppendAndDeleteInTurn) {
  auto dir = tableTestDir("InTurn");
  std::string path = (dir / catalogue::kFileName).string();
  catalogue::createCatalogue(path, "pw");
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(toChild[1]);
    close(toParent[0]);
    int code = 0;
    try {
      Catalogue c(path, "pw");
      auto t = c.openTable(catalogue::kSetManage);
      signal(toParent[1]);                          // open
      if (!await(toChild[0])) _exit(91);            // parent appended A and B
      if (!deleteSet(*t, "A")) code = 1;
      signal(toParent[1]);
      if (!await(toChild[0])) _exit(92);            // parent appended C
      if (!deleteSet(*t, "B")) code = 2;
      if (codes(*t, false) != std::vector<std::string>{"C"}) code = 3;
      signal(toParent[1]);
    } catch (const std::exception& e) {
      fprintf(stderr, "child: %s\n", e.what());
      code = 4;
    }
    _exit(code);
  }
  close(toChild[0]);
  close(toParent[1]);
  {
    Catalogue c(path, "pw");
    auto t = c.openTable(catalogue::kSetManage);
    ASSERT_TRUE(await(toParent[0]));
    appendSet(*t, "A", 0);
    appendSet(*t, "B", 0);
    signal(toChild[1]);
    ASSERT_TRUE(await(toParent[0]));
    appendSet(*t, "C", 0);
    EXPECT_EQ(codes(*t, true), (std::vector<std::string>{"B", "C"}));
    signal(toChild[1]);
    ASSERT_TRUE(await(toParent[0]));
    EXPECT_EQ(codes(*t, true), std::vector<std::string>{"C"});
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // A fresh reader agrees.
  Catalogue c(path, "pw");
  auto t = c.openTable(catalogue::kSetManage);
  EXPECT_EQ(codes(*t, false), std::vector<std::string>{"C"});
  EXPECT_EQ(t->fieldByName("Fset").asString(), "set C");
}

}  // namespace
}  // namespace fis::engine::test
