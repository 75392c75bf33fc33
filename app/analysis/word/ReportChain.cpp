/*
 * Runs a Word report as a chain: Produce starts the run, and each script's completion calls it
 * again until index_ passes the last selected template and assemble puts the documents together.
 * The run's state is running_ and index_, so one entry point serves both the button and the
 * callbacks. The folder and stem must be set before writeCover, because both it and assemble go by
 * coverPath. Assembled or not, a run closes through finish, which frees the window and reports the
 * outcome.
 */
#include "ReportChain.h"

#include <QAbstractButton>
#include <QDir>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextCursor>
#include <QTimer>

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "LedgerLinks.h"
#include "MessageService.h"
#include "TextRoutines.h"
#include "WordFinisher.h"
#include "WordReport.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
constexpr const char* kFolderTitle = "选择报告存放路径";
// The report scripts create these by ProgID; a library of the program folder not yet in the class
// registry is registered here.
void registerScriptServers() {
  for (const char* progId : {"Word.Application", "Pellow.CoChart"}) RegisterScriptServer(progId);
}

std::string now() { return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss").toStdString(); }
}  // namespace

// The static is set once, on the first call, and is shared by all chains. The reference lets a
// caller switch the step on or off for the whole program.
bool& WordReportChain::finishWithLibreOffice() {
  static bool on = office::haveLibreOfficeUno();
  return on;
}

WordReportChain::WordReportChain(QWidget* window, QAbstractButton* startButton, QPlainTextEdit* log,
                                 QProgressBar* progress)
    : window_(window), log_(log), progress_(progress), run_(window, startButton) {}

// Numbers are compared with sameText, as in unselect, so a number that one takes as present the
// other can find and remove.
bool WordReportChain::select(const SelectedTemplate& t) {
  for (const auto& s : selected_)
    if (text::sameText(s.number, t.number)) return false;
  selected_.push_back(t);
  return true;
}

bool WordReportChain::unselect(const std::string& number) {
  for (size_t i = 0; i < selected_.size(); ++i)
    if (text::sameText(selected_[i].number, number)) {
      selected_.erase(selected_.begin() + long(i));
      return true;
    }
  return false;
}

// A row past the end is ignored, and so is -1 converted to size_t, which becomes the largest
// value.
void WordReportChain::removeAt(size_t row) {
  if (row < selected_.size()) selected_.erase(selected_.begin() + long(row));
}

// Trailing separators go because the paths are built as folder + "/" + name: "/out//" becomes
// "/out". The size test keeps a lone "/" from turning into an empty text.
void WordReportChain::setFolder(const std::string& folder) {
  folder_ = folder;
  while (folder_.size() > 1 && (folder_.back() == '/' || folder_.back() == '\\')) folder_.pop_back();
  folderChosen_ = true;
}

std::string WordReportChain::coverPath() const { return folder_ + "/" + stem_ + ".docx"; }

// The work folder is both the dialog's starting point and the fallback. folderAsked_ is set before
// the dialog opens, so an empty answer stops this report, while the next call takes the work
// folder. An unset dialog function counts as an empty answer.
bool WordReportChain::chooseFolder() {
  if (folderChosen_) return true;
  folder_ = app::WorkFolder();
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  if (folderAsked_) {  // cancelled before: the work folder without asking
    folderChosen_ = true;
    return true;
  }
  folderAsked_ = true;
  const auto& dialog = reports::linkDialogs().chooseFolder;
  const std::string chosen = dialog ? dialog(kFolderTitle, folder_) : std::string();
  if (chosen.empty()) return false;
  setFolder(chosen);
  return true;
}

// The assembly saves the finished report over this same path, so the cover has to be written anew
// for each report. Otherwise the new sections would follow those of the previous run.
bool WordReportChain::writeCover(const std::string& companyNumber) {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "Select * from zq_company where Fnumber=" + app::QuotedSql(companyNumber));
  if (!ds.active() || ds.isEmpty()) return false;
  ds.first();
  QDir().mkpath(QString::fromStdString(folder_));
  app::SaveBlobToFile(ds, "Flogo", coverPath());
  return true;
}

// With three templates the first call runs index 0 and the next two run 1 and 2. The fourth raises
// index_ to 3, which is no longer below the size, and assembles. When beforeStep stops a running
// chain, index_ still names the template just done, so the next call goes on with the one after
// it.
void WordReportChain::Produce() {
  if (beforeStep && !beforeStep()) return;
  if (!running_) {
    if (selected_.empty()) {
      app::ShowInfoMsg("没有选择模版。");
      return;
    }
    // Asked only for a new run; the calls that continue a run keep the folder, stem and cover
    // settled here.
    if (prepare && !prepare()) return;
  }
  if (!running_) {
    startRun();
  } else {
    ++index_;
  }
  if (index_ >= selected_.size()) {
    index_ = 0;
    assemble();
    return;
  }
  runTemplate(selected_[index_]);
}

void WordReportChain::startRun() {
  index_ = 0;
  if (showRunPage) showRunPage();
  if (progress_) {
    // One step for each template and one more, so the bar isn't full when the last script starts.
    progress_->setRange(0, int(selected_.size()) + 1);
    progress_->setValue(0);
  }
  started_ = QDateTime::currentDateTime();
  if (log_) log_->clear();
  log("正在生成 " + stem_ + " 分析报告，请稍候...\r\n");
  log("    报告存放路径：" + folder_ + "...\r\n");
  log("    制作开始时间：" + now() + "...\r\n");
  if (status) status("正在生成分析报告，请稍候..");
  registerScriptServers();
  // Must be set before the first script starts: the completion callback and the timer go on only
  // while running_ is true.
  running_ = true;
  if (window_) window_->setProperty("fisBusy", true);
}

void WordReportChain::runTemplate(const SelectedTemplate& t) {
  if (progress_) progress_->setValue(progress_->value() + 1);
  // The vector is built just before its own run, so params can set up the context for this one
  // template.
  const com::Variant vector = params ? params(t) : com::Variant();
  const std::string script = app::ReadTemplateScript(1, t.number);
  log("    生成分析段落：" + t.name + "...\r\n");
  // The window is captured by a guarded pointer and tested before any member is read, since a
  // window that owns its chain takes the chain with it when it closes.
  QPointer<QWidget> window = window_;
  const bool started = run_.start(script, vector, [this, window](const std::string&) {
    // A failed script has shown its box; the chain goes on with the next template.
    if (!window) return;
    if (running_) {
      window->setProperty("fisBusy", true);
      Produce();
    }
  });
  // A run that could not start has shown why; the chain goes on.
  if (!started && window_)
    QTimer::singleShot(0, window_, [this] {
      if (running_) Produce();
    });
}

void WordReportChain::assemble() {
  if (progress_) progress_->setValue(0);
  log("    组合分析段落...\r\n");
  if (progress_) progress_->setValue(1);
  std::vector<std::string> numbers;
  // Selection order is kept here and becomes the order of the sections in the report.
  for (const auto& s : selected_) numbers.push_back(s.number);
  try {
    AssembleWordReport(coverPath(), folder_, numbers);
  } catch (const std::exception& e) {
    app::ShowErrorMsg(e.what());
    log("    " + std::string(e.what()) + "\r\n");
    // A failed assembly ends the run like a good one, so the window doesn't stay busy; only the
    // flag passed to ended differs.
    finish(false);
    return;
  }
  // Comes after the assembly because it works on the saved .docx. A failure here is only logged,
  // and the run still counts as assembled.
  if (finishWithLibreOffice()) {
    try {
      office::finishWithLibreOffice(QString::fromStdString(coverPath()),
                                    QString::fromStdString(folder_ + "/" + stem_ + ".doc"));
    } catch (const std::exception& e) {
      // The .docx report stands; only the page numbers and the Word 97 copy are missing.
      log("    " + std::string(e.what()) + "\r\n");
    }
  }
  const int64_t seconds = started_.secsTo(QDateTime::currentDateTime());
  log("    报告制作完成，完成时间:" + now() + "。\r\n");
  log("共耗时：" + ElapsedText(seconds));
  if (status) status("报告制作完成，" + ElapsedText(seconds));
  finish(true);
}

// The state is reset before ended is called, so a handler that asks running() already sees the run
// as over and may start another.
void WordReportChain::finish(bool assembled) {
  running_ = false;
  index_ = 0;
  if (window_) window_->setProperty("fisBusy", false);
  if (ended) ended(assembled);
}

// Writes through a cursor of its own, which leaves the user's cursor and selection in the log
// alone. Lines bring their own line ends, since insertText adds none.
void WordReportChain::log(const std::string& line) {
  if (!log_) return;
  QString t = QString::fromStdString(line);
  t.replace("\r\n", "\n");
  QTextCursor c(log_->document());
  c.movePosition(QTextCursor::End);
  c.insertText(t);
}

}  // namespace fis::analysis
