// The graph page: the patient's scores against the norms, beside up to three
// comparison files.
#pragma once

#include "shell/PageForm.h"

namespace vorn {

class TfmGraphData : public TPageForm {
 public:
  explicit TfmGraphData(QWidget* parent);

  void FormCreate();
  void FormShow() override;
  // Forgets the comparison files; called whenever the current file changes.
  void DropComparisons();
};

extern TfmGraphData* fmGraphData;

}  // namespace vorn
