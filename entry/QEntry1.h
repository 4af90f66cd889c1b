// The clinician's data-entry page: the answer grid and the hearing aids.
#pragma once

#include "shell/PageForm.h"

namespace vorn {

class TfmBatchEntry : public TPageForm {
 public:
  explicit TfmBatchEntry(QWidget* parent);

  void FormShow() override;
  void FormHide() override;  // stores the controls and scores the record
  void RecordToControls();
  void ControlsToRecord();
};

extern TfmBatchEntry* fmBatchEntry;

}  // namespace vorn
