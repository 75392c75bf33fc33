/*
 * Turns script file names into usable paths: slashes are unified first, then .doc and .dot names
 * are mapped by rule for writing and by what exists on disk for reading.
 */
#include "WordPaths.h"

#include <QFile>
#include <QFileInfo>

namespace fis::office::word {

namespace {
bool binaryName(const QString& p, QString& base, QString& suffix) {
  const QString s = QFileInfo(p).suffix().toLower();
  if (s != u"doc" && s != u"dot") return false;
  // The extra 1 removes the dot: "a/b.doc" has 7 characters, and 7 - 3 - 1 leaves "a/b".
  base = p.left(p.size() - s.size() - 1);
  suffix = s;
  return true;
}
}  // namespace

QString scriptPath(const QString& path) { return QString(path).replace(u'\\', u'/'); }

QString writePath(const QString& path) {
  const QString p = scriptPath(path);
  QString base, suffix;
  return binaryName(p, base, suffix) ? base + QStringLiteral(".docx") : p;
}

QString readPath(const QString& path) {
  const QString p = scriptPath(path);
  if (QFile::exists(p)) return p;
  QString base, suffix;
  if (!binaryName(p, base, suffix)) return p;
  for (const char* ext : {".docx", ".dotx"}) {
    // Only a .dot name may fall back to .dotx, after .docx.
    if (suffix == u"doc" && QLatin1String(ext) == QLatin1String(".dotx")) continue;
    const QString alt = base + QLatin1String(ext);
    if (QFile::exists(alt)) return alt;
  }
  return p;
}

}  // namespace fis::office::word
