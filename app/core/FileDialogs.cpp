/*
 * Wraps Qt's file dialogs for callers that write filters as pairs separated by "|". Each dialog
 * routine converts the filter with qtFileFilter, asks for a name and hands it back through
 * fileName as UTF-8. SaveFileDialog also completes a name without a dot by means of
 * filterExtension.
 */
#include "FileDialogs.h"

#include <QDate>
#include <QFileDialog>
#include <QLocale>
#include <QStringList>

#include "FrmLogin.h"
#include "TextRoutines.h"
#include "com/ServerObjects.h"

namespace fis::app {

namespace {
constexpr const char* kExportFilter = "HTML file (*.htm)|*.htm|Microsoft Excel Workbook (*.xls)|*.xls";
}

std::string qtFileFilter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  // Steps through name and pattern pairs. A last name without a pattern is dropped, and an empty
  // filter gives an empty result.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString pats = parts[i + 1];
    pats.replace(';', ' ');
    const QString name = parts[i].trimmed();
    // A name that shows its patterns already ("Excel (*.xls)") keeps them, so Qt reads those.
    out << (name.endsWith(')') && name.contains('(') ? name.left(name.lastIndexOf('(')).trimmed() : name) + " (" + pats + ")";
  }
  return out.join(";;").toStdString();
}

std::string filterExtension(const std::string& filter) {
  const size_t p = filter.rfind('.');
  if (p == std::string::npos) return {};
  std::string ext = filter.substr(p);
  // A wildcard or a closing bracket after the last dot is no usable extension: "All|*.*" gives an
  // empty string.
  if (ext.find_first_of("*?|;) ") != std::string::npos) return {};
  return ext;
}

// A short date may contain "/", which would otherwise act as a folder separator in the start path.
std::string DefaultExportName(const std::string& shortDate) { return SafeFileName("Rep_" + shortDate); }

int SelectExportFile(std::string& fileName, const std::string& filter) {
  const std::string f = filter.empty() ? kExportFilter : filter;
  const QString today = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
  const QString start = QString::fromStdString(WorkFolder() + "/" + DefaultExportName(today.toStdString()) + ".htm");
  QString selected;
  const QString qf = QString::fromStdString(qtFileFilter(f));
  const QString name = QFileDialog::getSaveFileName(nullptr, QString(), start, qf, &selected);
  // Cancelling leaves fileName as it was, whereas runFileDialog clears it.
  if (name.isEmpty()) return -1;
  fileName = name.toStdString();
  // The chosen filter is found by its text. With the default filter, the Excel entry is at 1 and
  // answers 2; an unknown text answers 1.
  const int idx = qf.split(";;").indexOf(selected);
  return idx < 0 ? 1 : idx + 1;
}

static bool runFileDialog(bool save, std::string& fileName, const std::string& filter) {
  const QString qf = QString::fromStdString(qtFileFilter(filter));
  const QString start = QString::fromStdString(fileName);
  const QString name = save ? QFileDialog::getSaveFileName(nullptr, QString(), start, qf)
                            : QFileDialog::getOpenFileName(nullptr, QString(), start, qf);
  if (name.isEmpty()) {
    fileName.clear();
    return false;
  }
  fileName = name.toStdString();
  return true;
}

bool SaveFileDialog(const std::string&, std::string& fileName, const std::string&, const std::string& filter) {
  if (!runFileDialog(true, fileName, filter)) return false;
  const size_t slash = fileName.rfind('/');
  // The search starts at the last slash, so a dot in a folder name does not count: "/a.b/rep" with
  // "Excel|*.xls" becomes "/a.b/rep.xls".
  if (fileName.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) fileName += filterExtension(filter);
  return true;
}

bool OpenFileDialog(const std::string&, std::string& fileName, const std::string&, const std::string& filter) {
  return runFileDialog(false, fileName, filter);
}

std::string GetAppDir() { return com::programFolder(); }
int GetDefFontSize() { return 9; }
std::string GetProgramVersion() { return kProgramVersion; }

}  // namespace fis::app
