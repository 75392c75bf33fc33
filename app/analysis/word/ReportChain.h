// The run of a Word report as both report windows make it: the selected templates in the order
// of selection, each template's script in a background run of its own, one after another, then
// the assembly behind the cover, with the log and the progress bar of the window's page
// 制作报告. The window supplies what differs (preparation, the script vector, the status bar).
#pragma once

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "ScriptRuns.h"
#include "com/Variant.h"

class QAbstractButton;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

namespace fis::analysis {

struct SelectedTemplate {
  std::string typeName;  // FTypeName
  std::string number;    // FTempNumber
  std::string name;      // FTempName
};

class WordReportChain {
 public:
  WordReportChain(QWidget* window, QAbstractButton* startButton, QPlainTextEdit* log, QProgressBar* progress);

  // ---- the window's parts
  // Checked before every step; false stops the chain where it is (报告 goes on from there).
  std::function<bool()> beforeStep;
  // The preparation of a new report: checks, folder, stem and cover (setStem); false stops.
  std::function<bool()> prepare;
  // Called for each template before its run: the formula context and the script's vector.
  std::function<com::Variant(const SelectedTemplate&)> params;
  // Shows the page 制作报告 when a run starts.
  std::function<void()> showRunPage;
  // The window's status bar; may be empty.
  std::function<void(const std::string&)> status;
  // Called when the run ends (assembled or not).
  std::function<void(bool assembled)> ended;

  // ---- the selected list, in order of selection; a number occurs at most once
  const std::vector<SelectedTemplate>& selected() const { return selected_; }
  bool select(const SelectedTemplate& t);  // false when present
  bool unselect(const std::string& number);
  void removeAt(size_t row);
  void clearSelected() { selected_.clear(); }

  // ---- state of the window's life
  const std::string& folder() const { return folder_; }
  void setFolder(const std::string& folder);  // chosen: no folder dialog any more
  const std::string& stem() const { return stem_; }
  std::string coverPath() const;  // folder + "/" + stem + ".docx"
  void setStem(const std::string& stem) { stem_ = stem; }
  bool running() const { return running_; }
  bool ready() const { return !running_; }

  // The output folder for a new report: the work folder, and a folder dialog starting there
  // unless one was chosen. Answers false when the dialog was cancelled (the work folder is
  // then taken without asking next time).
  bool chooseFolder();
  // Writes the company's Flogo to the cover path; false (nothing written) without a row.
  bool writeCover(const std::string& companyNumber);

  // 报告, and each completion of a template's run.
  void Produce();

  // The LibreOffice copy "<stem>.doc" and page numbers of the contents; on when it is installed.
  static bool& finishWithLibreOffice();

 private:
  void startRun();
  void runTemplate(const SelectedTemplate& t);
  void assemble();
  void log(const std::string& line);
  void finish(bool assembled);

  QPointer<QWidget> window_;
  QPointer<QPlainTextEdit> log_;
  QPointer<QProgressBar> progress_;
  WindowScriptRun run_;
  std::vector<SelectedTemplate> selected_;
  std::string folder_;
  bool folderChosen_ = false;
  bool folderAsked_ = false;
  std::string stem_;
  QDateTime started_;
  bool running_ = false;
  size_t index_ = 0;
};

}  // namespace fis::analysis
