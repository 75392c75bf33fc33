// The one Variant through which small modal dialogs receive their input and return their
// result, and the routine that shows such a dialog.
#pragma once

#include <functional>

#include "com/Variant.h"

class QDialog;

namespace fis::app {

extern com::Variant ModalValue;

// ModalValue := parameter, runs the dialog modally, clears ModalValue (Null) when it still
// equals the parameter, frees the dialog in every case and answers its result.
int ShowModalFormEx(QDialog* form, const com::Variant& parameter);
int ShowModalForm(QDialog* form);
// Kind 1: the text editor, kind 2: the picture editor; true when the dialog ended with OK.
bool EditFieldValue(int kind, const com::Variant& value);

// Tests run modal dialogs through this hook (it receives the dialog before it is shown and
// answers its result); by default the dialog's exec().
using ModalRunner = std::function<int(QDialog*)>;
void setModalRunner(ModalRunner runner);
int runModal(QDialog* dlg);

}  // namespace fis::app
