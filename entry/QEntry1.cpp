#include "entry/QEntry1.h"

#include "core/Scoring.h"

namespace vorn {

TfmBatchEntry* fmBatchEntry = nullptr;

TfmBatchEntry::TfmBatchEntry(QWidget* parent) : TPageForm(parent) {
  setObjectName("fmBatchEntry");
  hide();
}

void TfmBatchEntry::FormShow() { RecordToControls(); }

void TfmBatchEntry::FormHide() {
  ControlsToRecord();
  ScoreClientRecord();
}

void TfmBatchEntry::RecordToControls() {}
void TfmBatchEntry::ControlsToRecord() {}

}  // namespace vorn
