/*
 * Turns start-up arguments into typed optional values and picks matching combo items; both
 * functions report bad input by throwing OpenArgError with the text at fault.
 */
#include "ReportOpenArgs.h"

#include <QComboBox>

namespace fis::reports {

ReportOpenArgs ReportOpenArgs::parse(const app::OpenArgs& args) {
  args.requireKnown({"report", "company", "period", "type", "file", "run"});
  ReportOpenArgs r;
  r.report = args.value("report");
  r.company = args.value("company");
  r.file = args.value("file");
  r.period = args.period("period");
  if (const auto t = args.value("type")) {
    try {
      size_t used = 0;
      r.type = std::stoi(*t, &used);
      // stoi stops at the first character it can't use: "1x" gives 1 with one of two characters
      // used, so it is refused. Overflow throws too and ends in the same message.
      if (used != t->size()) throw std::invalid_argument(*t);
    } catch (const std::exception&) {
      throw app::OpenArgError("type=" + *t + ": 不是显示模板类型的数字");
    }
  }
  r.run = args.has("run");
  return r;
}

void SelectComboCode(QComboBox* combo, const std::string& code, const std::string& key) {
  const QString want = QString::fromStdString(code).trimmed();
  for (int i = 0; i < combo->count(); ++i) {
    QString c = combo->itemData(i).toString();
    // Without item data, "002|A" yields the code 002. The first match wins; on failure the
    // selection stays as it was.
    if (c.isEmpty()) c = combo->itemText(i).section(u'|', 0, 0);
    if (c.trimmed().compare(want, Qt::CaseInsensitive) == 0) {
      combo->setCurrentIndex(i);
      return;
    }
  }
  throw app::OpenArgError(key + "=" + code + ": 列表中没有此项");
}

}  // namespace fis::reports
