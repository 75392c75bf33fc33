// A SqlExecutor that records every statement and answers queries from a script: for tests,
// where no SQL Server runs.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "AcctAdmin.h"
#include "SqlExecutor.h"

namespace fis::manager {

class RecordingSqlExecutor : public SqlExecutor {
 public:
  struct Answer {
    std::string startsWith;  // the statement it answers (the first queued one whose start matches)
    SqlRows rows;
    std::string error;       // not empty: the statement fails with this message
  };

  void execute(const std::string& sql) override;
  SqlRows query(const std::string& sql) override;

  std::vector<std::string> statements;
  std::deque<Answer> answers;

 private:
  SqlRows answer(const std::string& sql);
};

}  // namespace fis::manager
