// QEntry1: TfmBatchEntry, the clinician's data-entry page: the answer grid
// and the hearing aids.
#pragma once

#include <array>

#include "app/PageForm.h"
#include "core/ClientRecord.h"
#include "entry/LayoutStamp.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace vorn {

class TfmBatchEntry : public TPageForm {
 public:
  explicit TfmBatchEntry(QWidget* parent);

  void FormShow() override;
  void FormHide() override;  // stores the controls and scores the record
  void RecordToControls();
  void ControlsToRecord();
  // What ControlsToRecord would store, into `record`, changing no control.
  void CopyControlsInto(TClientRecord& record) const;

  static constexpr int AnswerColumns = 7;  // "A" to "G"

 protected:
  // The answer grid's keys: arrows move, Space chooses, a letter A to G chooses
  // in the row and moves on to the next.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // One ear's description: make, model, type, serial number, fitting date.
  struct TEarControls {
    QGroupBox* Group;
    std::array<QLabel*, 5> Labels;
    QLineEdit* Make;
    QLineEdit* Model;
    QComboBox* Type;
    QLineEdit* Serial;
    QLineEdit* FitDate;
  };

  void FormCreate();
  TEarControls MakeEar(const char* group, const char* caption, const std::array<const char*, 5>& labelNames,
                       const char* ear);
  void LayOut();
  TLayoutStamp Laid;  // when LayOut last ran
  void LayOutEar(const TEarControls& ear, int left, int top, int width, int height, const QFont& groupFont,
                 const QFont& font);
  // The one handler of all 105 answer buttons (the designer named it
  // SpeedButton1Click, after the first).
  void AnswerButtonClick(int row, int column, bool down);
  void ControlChange();
  bool AnswerGridKey(int row, int column, int key);
  void FocusAnswer(int row, int column);
  void MakeTabStop(QToolButton* answer);
  // The next row with answers shown, from `row` in direction `step`; -1 at the end.
  int NextAnswerRow(int row, int step) const;
  void NameControls();

  QToolButton* AnswerButton(int row, int column) const { return AnswerButtons[row * AnswerColumns + column]; }

  QLabel* Label5;
  QLabel* NameLabel;
  QLabel* Label1;
  QLabel* Label27;
  QLabel* AnswerLegend;  // what the letters A to G stand for
  std::array<QLabel*, ItemCount> ItemLabels;
  std::array<QToolButton*, ItemCount * AnswerColumns> AnswerButtons;
  QCheckBox* CheckHearsWell;
  TEarControls RightEar;
  TEarControls LeftEar;
  QGroupBox* GroupBox3;
  QRadioButton* ChooseMonaural;
  QRadioButton* ChooseBinaural;
  QGroupBox* GroupBox4;
  // Left column, then right column, in the order of the record's flags.
  std::array<QCheckBox*, 12> FeatureChecks;
  QLineEdit* EditOther;

  bool Filling = false;
};

extern TfmBatchEntry* fmBatchEntry;

}  // namespace vorn
