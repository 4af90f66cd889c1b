// The demographics page: who the patient is and his or her experience of aids.
#pragma once

#include "shell/PageForm.h"

namespace vorn {

class TfmClientInfo : public TPageForm {
 public:
  explicit TfmClientInfo(QWidget* parent);

  void FormShow() override;
  void FormHide() override;
  void RecordToControls();
  void ControlsToRecord();
};

extern TfmClientInfo* fmClientInfo;

}  // namespace vorn
