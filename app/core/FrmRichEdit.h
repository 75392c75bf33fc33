// The text editor of a memo value: input a text, result the edited text trimmed.
#pragma once

#include "FrmDown.h"

class QTextEdit;

namespace fis::app {

class TFrmRichEdit : public TFrmDown {
 public:
  explicit TFrmRichEdit(QWidget* parent = nullptr);
  void SetLanguage(int langId) override;
  QTextEdit* editor() const { return edit_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void accepted() override;

 private:
  QTextEdit* edit_;
};

}  // namespace fis::app
