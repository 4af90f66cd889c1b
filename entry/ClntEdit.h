// The patient's own questionnaire page: one question per screen.
#pragma once

#include "shell/PageForm.h"

namespace vorn {

class TfmClientEdit : public TPageForm {
 public:
  explicit TfmClientEdit(QWidget* parent);

  void FormShow() override;
};

extern TfmClientEdit* fmClientEdit;

}  // namespace vorn
