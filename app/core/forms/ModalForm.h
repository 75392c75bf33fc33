// A metadata form shown modally: the caller waits until the form is gone. Tests act on the
// form in place of the wait.
#pragma once

#include <functional>

namespace fis::app {

class TFrmBase;

using FormRunner = std::function<void(TFrmBase* form)>;
void setFormRunner(FormRunner runner);
// Shows the form application-modal and waits until it is closed (it frees itself on close).
void RunFormModally(TFrmBase* form);
// The same with the given hook: when it is set, it acts on the shown form in place of the wait.
void RunFormModally(TFrmBase* form, const FormRunner& runner);

}  // namespace fis::app
