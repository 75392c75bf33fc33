// The exception classes every script sees (Exception and the run-time's E... classes) and the
// translation of C++ failures into script exception objects.
#pragma once

#include <exception>
#include <string>

#include "Host.h"
#include "Runtime.h"

namespace fis::pascal {

// Instances of Exception and its descendants.
class ExceptionObject : public ScriptObject {
 public:
  ExceptionObject(const ClassInfo* cls, std::string message, int32_t errorCode = 0)
      : ScriptObject(cls), message(std::move(message)), errorCode(errorCode) {}
  std::string message;
  int32_t errorCode;  // EOleException: the HRESULT
};

// Adds Exception, EAbort, EConvertError, EDivByZero, ... to a library.
void addExceptionClasses(Library& lib);
const ClassInfo* exceptionBaseClass();
// The class of that name among the built-in exception classes (Exception when unknown).
const ClassInfo* exceptionClass(std::string_view name);

Variant makeException(const ClassInfo* cls, const std::string& message, int32_t errorCode = 0);
Variant makeException(std::string_view className, const std::string& message, int32_t errorCode = 0);

// The exception object for the exception being handled by the caller's catch block:
// ScriptRaise keeps its object, RuntimeFault, ScriptException, OleError, VariantError and any
// std::exception become an object of the matching class, anything else an Exception.
// ScriptCancelled is rethrown.
ScriptRaise currentAsRaise(SourcePos pos);

// Message, class name and error code of an exception object (or of any value).
std::string exceptionMessage(const Variant& obj);
std::string exceptionClassName(const Variant& obj);
int32_t exceptionCode(const Variant& obj);

}  // namespace fis::pascal
