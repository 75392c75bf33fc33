// Shared by the spreadsheet-file tests: a scratch folder and running outside programs.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

namespace fis::office::testing {

inline QString scratchRoot() {
  const QString root = qEnvironmentVariable("FISCANA_TEST_TMP", QDir::tempPath());
  QDir().mkpath(root);
  return root;
}

struct RunResult {
  int exitCode = -1;
  QString out;
};

inline RunResult run(const QString& program, const QStringList& args, int timeoutMs = 180000,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForStarted(10000)) return {};
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    return {};
  }
  return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// LibreOffice headless with a profile of its own in `dir`.
inline RunResult soffice(const QTemporaryDir& dir, const QStringList& args) {
  QStringList all{QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo-profile")),
                  QStringLiteral("--headless"), QStringLiteral("--norestore")};
  all += args;
  return run(QStringLiteral("soffice"), all);
}

// The system's Python, where the Debian packages (python3-openpyxl) are installed.
inline QString python3() {
  for (const char* p : {"/usr/bin/python3", "/bin/python3"})
    if (QFile::exists(QString::fromLatin1(p))) return QString::fromLatin1(p);
  return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

inline bool haveProgram(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

}  // namespace fis::office::testing
