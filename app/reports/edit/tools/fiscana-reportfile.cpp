// fiscana-reportfile: a stored statement written to a workbook, as 文件导出 of the report edit
// window writes it.
//   fiscana-reportfile --config DIR [--set N] --report R --company C --period YYYY-MM [--type T] OUT.xlsx
// Exit 1 with the message on standard error.
#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DataClient.h"
#include "StatementExport.h"
#include "UserInfo.h"
#include "ToolMain.h"
#include "com/MessageService.h"

using namespace fis;

namespace {

// Stands in for message boxes, which nobody could answer in a command line tool: the text goes to
// standard error, every question is answered No, and the run is marked as failed.
class ToStdErr : public com::MessageService {
 public:
  int show(const com::MessageRequest& r) override {
    std::fprintf(stderr, "%s\n", r.text.c_str());
    failed = true;
    return com::kIdNo;
  }
  bool failed = false;
};
ToStdErr& messages() {
  // Created and installed on the first call only. The raw pointer stays valid as long as the
  // message service keeps the shared one.
  static ToStdErr* m = [] {
    auto p = std::make_shared<ToStdErr>();
    com::installMessageService(p);
    return p.get();
  }();
  return *m;
}

int usage() {
  std::fprintf(stderr,
               "usage: fiscana-reportfile --config DIR [--set N] --report R --company C --period YYYY-MM [--type T] "
               "OUT.xlsx\n");
  return 2;
}

int run(const std::vector<std::string>& args) {
  std::string config, report, company, period, out;
  int set = 0, type = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument and moves past it. An option at the end of the line yields an
    // empty string, which the check below refuses for the required ones.
    auto next = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
    if (a == "--config") config = next();
    else if (a == "--set") set = std::atoi(next().c_str());
    else if (a == "--report") report = next();
    else if (a == "--company") company = next();
    else if (a == "--period") period = next();
    else if (a == "--type") type = std::atoi(next().c_str());
    else if (!a.empty() && a[0] == '-') return usage();
    else out = a;
  }
  int year = 0, month = 0;
  // The length and dash tests keep the form strict: "2006-12" passes, "2006-6" is one character
  // short, and "2006-13" fails on the month.
  if (config.empty() || report.empty() || company.empty() || out.empty() || period.size() != 7 || period[4] != '-' ||
      std::sscanf(period.c_str(), "%d-%d", &year, &month) != 2 || month < 1 || month > 12)
    return usage();
  // Installed before the account set is opened, so that messages from that step are caught too.
  messages();
  app::OpenConfigSet(config, set);
  const bool ok = reports::ExportStoredStatement(year, month, report, company, type, QString::fromStdString(out));
  // A message counts as failure even when the export itself returned true.
  return ok && !messages().failed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, as the platform is chosen there. A value set
  // by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  return app::RunSessionTool("fiscana-reportfile", argc, argv, run);
}
