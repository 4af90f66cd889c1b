// ClntEdit: TfmClientEdit, the patient's own questionnaire page: one question
// per screen.
#pragma once

#include <QFont>
#include <array>
#include <cstdint>

#include "app/PageForm.h"
#include "entry/LayoutStamp.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace vorn {

class TfmClientEdit : public TPageForm {
 public:
  explicit TfmClientEdit(QWidget* parent);

  void FormShow() override;  // always opens on item 1

  // Index of the item shown (0 for item 1).
  std::int32_t ShownItem() const { return CurrentItem; }

 protected:
  // The arrow keys on the answers move and choose.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayOut();
  TLayoutStamp Laid;  // when LayOut last ran
  void ShowItem();
  // The keyboard on the chosen answer, or on the first when none is chosen;
  // that answer is also where Tab comes back to.
  void FocusAnswer();
  void ChooseAnswer(int index);
  void StoreAnswer();
  // The one handler of the seven answer buttons (the designer named it
  // RadioButton7Click, after the last).
  void AnswerRadioButtonClick();
  void CheckHearsWellClick();
  void NextButtonClick();
  void PrevButtonClick();

  QFrame* Panel1;
  QLabel* QuestionnaireNameLabel;
  QLabel* QuestionnaireInstructionsLabel;
  QLabel* Label2;
  QFrame* Panel2;
  QLabel* QuestionNumber;
  QLabel* Label1;
  QGroupBox* GroupBox1;
  std::array<QRadioButton*, 7> RadioButtons;  // "A" to "G"
  QPushButton* PrevButton;
  QPushButton* NextButton;
  QLabel* Image1;
  QCheckBox* CheckHearsWell;

  QFont MessageFont;  // the page's own large text, for its message boxes
  std::int32_t CurrentItem = 0;
  bool Filling = false;
};

extern TfmClientEdit* fmClientEdit;

}  // namespace vorn
