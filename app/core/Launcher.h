// The function launcher: turns a function id into a window, finding an open one of the same
// function first, checking the user's right to built-in windows and setting their mode value.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace fis::app {

// Window makers registered by the areas that build the windows. A built-in window without a
// maker opens as a base tool form that says the function is not built yet.
using BuiltinWindowMaker = std::function<QWidget*(int id, const std::string& text)>;
using MetaFormMaker = std::function<QWidget*(int id, const std::string& paramText, QWidget* opener)>;
void registerBuiltinWindow(const std::string& className, BuiltinWindowMaker maker);
void registerMetaForm(bool documentForm, MetaFormMaker maker);
bool hasBuiltinWindowMaker(const std::string& className);

QWidget* OpenFunction(int id);
QWidget* OpenMetaForm(int id, const std::string& paramText);
QWidget* OpenMetaFormFor(int id, const std::string& paramText, QWidget* opener);
QWidget* OpenBuiltinWindow(int id, const std::string& text = {});
// Opens the function and shows its window modally (the main window's launch items).
void LaunchFunction(int id);

// The open window of a class (compared without regard to case), and for metadata forms of a
// form number; nullptr when none. Windows carry their class name in the property "fisClass".
QWidget* FindOpenWindow(const std::string& className, int formNumber = -1);
void tagWindow(QWidget* w, const std::string& className, int formNumber = -1);

// Help: "<program folder>/help/<file stem>/<topic>" in a help browser; the error box when the
// file is missing.
void ShowHelpTopic(const std::string& fileAndTopic, const std::string& topic = {});
// Where a help reference points: the file and the page inside it ("\zq.chm::/h1001.htm").
std::string helpPagePath(const std::string& programFolder, const std::string& fileAndTopic, const std::string& topic);

}  // namespace fis::app
