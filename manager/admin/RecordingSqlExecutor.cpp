/*
 * Logs each statement, then uses up the first queued answer whose prefix matches; without a match
 * the result is empty.
 */
#include "RecordingSqlExecutor.h"

namespace fis::manager {

SqlRows RecordingSqlExecutor::answer(const std::string& sql) {
  statements.push_back(sql);
  for (auto it = answers.begin(); it != answers.end(); ++it) {
    if (sql.rfind(it->startsWith, 0) != 0) continue;
    Answer a = std::move(*it);
    // Removed before the throw, so a failing answer also serves only once.
    answers.erase(it);
    if (!a.error.empty()) throw AdminError(a.error);
    return a.rows;
  }
  return {};
}

void RecordingSqlExecutor::execute(const std::string& sql) { answer(sql); }
SqlRows RecordingSqlExecutor::query(const std::string& sql) { return answer(sql); }

}  // namespace fis::manager
