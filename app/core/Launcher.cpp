#include "Launcher.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <cstdio>
#include <map>

#include "AppTexts.h"
#include "DataClient.h"
#include "FTsBase.h"
#include "FunctionId.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "UserInfo.h"
#include "com/ServerObjects.h"
#include "text/Strings.h"

namespace fis::app {

namespace {

std::map<std::string, BuiltinWindowMaker>& builtinMakers() {
  static std::map<std::string, BuiltinWindowMaker> m;
  return m;
}
MetaFormMaker& metaMaker(bool doc) {
  static MetaFormMaker list, document;
  return doc ? document : list;
}

const char* kClassProperty = "fisClass";
const char* kFormNumberProperty = "fisFormNumber";
const char* kOpenerProperty = "fisOpener";

QWidget* notBuiltWindow(const std::string& className, const std::string& caption) {
  auto* w = new TFTsBase();
  w->setWindowTitle(QString::fromStdString(caption));
  w->showNotBuilt(QString::fromStdString(className));
  return w;
}

}  // namespace

void registerBuiltinWindow(const std::string& className, BuiltinWindowMaker maker) {
  builtinMakers()[text::lowerAscii(className)] = std::move(maker);
}
void registerMetaForm(bool documentForm, MetaFormMaker maker) { metaMaker(documentForm) = std::move(maker); }
bool hasBuiltinWindowMaker(const std::string& className) {
  return builtinMakers().count(text::lowerAscii(className)) > 0;
}

void tagWindow(QWidget* w, const std::string& className, int formNumber) {
  w->setProperty(kClassProperty, QString::fromStdString(className));
  if (formNumber >= 0) w->setProperty(kFormNumberProperty, formNumber);
}

QWidget* FindOpenWindow(const std::string& className, int formNumber) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const QVariant cls = w->property(kClassProperty);
    if (!cls.isValid() || !text::sameText(cls.toString().toStdString(), className)) continue;
    if (formNumber >= 0 && w->property(kFormNumberProperty).toInt() != formNumber) continue;
    return w;
  }
  return nullptr;
}

QWidget* OpenFunction(int id) {
  const DecodedFunction d = DecodeFunctionId(id);
  if (!d.builtin) return OpenMetaForm(id, {});
  if (!UserInfo.isAdmin()) {
    char sql[160];
    std::snprintf(sql, sizeof sql, texts::kRightsSql, UserInfo.UserID, id);
    const Variant rows = GetDataList(sql, 0, "");
    if (!rows.isArray() || rows.countedSize() < 1) {
      ShowErrorMsg(texts::kNoAccessRight, 3000);
      abortOperation();
    }
  }
  return OpenBuiltinWindow(id);
}

QWidget* OpenMetaForm(int id, const std::string& paramText) { return OpenMetaFormFor(id, paramText, nullptr); }

QWidget* OpenMetaFormFor(int id, const std::string& paramText, QWidget* opener) {
  const DecodedFunction d = DecodeFunctionId(id);
  if (d.metaClass == MetaFormClass::None) abortOperation();
  const bool doc = d.metaClass == MetaFormClass::Document;
  const std::string cls = doc ? "TFrmDocSmp" : "TFrmStruts";
  QWidget* w = FindOpenWindow(cls, d.formNumber);
  if (w) {
    if (doc) w->setProperty(kOpenerProperty, QVariant::fromValue(static_cast<QObject*>(opener)));
    return w;
  }
  const MetaFormMaker& maker = metaMaker(doc);
  w = maker ? maker(id, paramText, opener) : notBuiltWindow(cls, std::string(doc ? "单据" : "列表") + " " + std::to_string(d.formNumber));
  if (!w) return nullptr;
  tagWindow(w, cls, d.formNumber);
  w->setProperty(kOpenerProperty, QVariant::fromValue(static_cast<QObject*>(opener)));
  return w;
}

QWidget* OpenBuiltinWindow(int id, const std::string& textArg) {
  const DecodedFunction d = DecodeFunctionId(id);
  const BuiltinWindow* b = FindBuiltinWindow(d.key);
  if (!b) return nullptr;
  SetModeValue(*b);
  if (QWidget* w = FindOpenWindow(b->className)) return w;
  auto it = builtinMakers().find(text::lowerAscii(b->className));
  QWidget* w = it != builtinMakers().end() ? it->second(id, textArg) : notBuiltWindow(b->className, b->caption);
  if (w) tagWindow(w, b->className);
  return w;
}

void LaunchFunction(int id) {
  guarded([id] {
    QWidget* w = OpenFunction(id);
    if (!w) return;
    if (auto* dlg = qobject_cast<QDialog*>(w)) {
      dlg->exec();
    } else {
      w->setWindowModality(Qt::ApplicationModal);
      w->show();
    }
  });
}

std::string helpPagePath(const std::string& programFolder, const std::string& fileAndTopic, const std::string& topic) {
  // "\zq.chm::/h1001.htm": the help file "zq.chm" and the page "h1001.htm" inside it; on this
  // system the pages of a help file lie in the folder help/<file stem>.
  std::string ref = text::replaceAll(fileAndTopic, "\\", "/");
  std::string file = ref, page;
  if (const size_t p = ref.find("::"); p != std::string::npos) {
    file = ref.substr(0, p);
    page = ref.substr(p + 2);
  }
  if (!topic.empty()) page = topic;
  while (!file.empty() && file.front() == '/') file.erase(0, 1);
  while (!page.empty() && page.front() == '/') page.erase(0, 1);
  if (page.empty()) page = "index.htm";
  return programFolder + "/help/" + CutFileExt(file) + "/" + page;
}

void ShowHelpTopic(const std::string& fileAndTopic, const std::string& topic) {
  const std::string path = helpPagePath(com::programFolder(), fileAndTopic, topic);
  if (!QFileInfo::exists(QString::fromStdString(path))) {
    ShowErrorMsg(texts::kHelpMissing);
    return;
  }
  auto* dlg = new QDialog();
  dlg->setAttribute(Qt::WA_DeleteOnClose);
  dlg->setWindowTitle(QString::fromStdString(GetMsgCaption()));
  auto* lay = new QVBoxLayout(dlg);
  auto* browser = new QTextBrowser(dlg);
  browser->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
  lay->addWidget(browser);
  dlg->resize(800, 600);
  dlg->show();
}

}  // namespace fis::app
