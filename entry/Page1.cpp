#include "entry/Page1.h"

namespace vorn {

TfmClientInfo* fmClientInfo = nullptr;

TfmClientInfo::TfmClientInfo(QWidget* parent) : TPageForm(parent) {
  setObjectName("fmClientInfo");
  hide();
}

void TfmClientInfo::FormShow() { RecordToControls(); }
void TfmClientInfo::FormHide() { ControlsToRecord(); }
void TfmClientInfo::RecordToControls() {}
void TfmClientInfo::ControlsToRecord() {}

}  // namespace vorn
