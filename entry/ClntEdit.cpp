#include "entry/ClntEdit.h"

namespace vorn {

TfmClientEdit* fmClientEdit = nullptr;

TfmClientEdit::TfmClientEdit(QWidget* parent) : TPageForm(parent) {
  setObjectName("fmClientEdit");
  hide();
}

void TfmClientEdit::FormShow() {}

}  // namespace vorn
