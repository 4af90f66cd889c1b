// Page1: TfmClientInfo, the demographics page: who the patient is and his or
// her experience of hearing aids.
#pragma once

#include <array>

#include "app/PageForm.h"
#include "entry/LayoutStamp.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vorn {

struct TClientRecord;
class TFieldMemo;

class TfmClientInfo : public TPageForm {
 public:
  explicit TfmClientInfo(QWidget* parent);

  void FormShow() override;  // lays out, fills from the record, focus to the last name
  void FormHide() override;  // stores into the record
  void RecordToControls();
  void ControlsToRecord();
  // What ControlsToRecord would store, into `record`, changing no control.
  void CopyControlsInto(TClientRecord& record) const;

 private:
  void LayOut();
  TLayoutStamp Laid;  // when LayOut last ran
  // Any change the user makes to a control that feeds the record.
  void ControlChange();
  void NameControls();
  void WatchChanges();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label18;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label8;
  QLineEdit* EditLastName;
  QLineEdit* EditFirstName;
  QLineEdit* EditMI;
  QLineEdit* EditID;
  QLineEdit* EditDOB;
  QLineEdit* EditClinician;
  QLineEdit* EditTestDate;
  TFieldMemo* CommentsMemo;
  QGroupBox* GroupBox1;  // current experience
  QGroupBox* GroupBox4;  // total experience
  QGroupBox* GroupBox2;  // daily use
  QGroupBox* GroupBox3;  // difficulty unaided
  std::array<QRadioButton*, 4> RadioCHAE;
  std::array<QRadioButton*, 4> RadioTHAE;
  std::array<QRadioButton*, 4> RadioDHAU;
  std::array<QRadioButton*, 5> RadioHDU;
  QCheckBox* CheckOmitCostItem;

  bool Filling = false;
};

extern TfmClientInfo* fmClientInfo;

}  // namespace vorn
