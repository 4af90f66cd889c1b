/*
 * Runs a questionnaire page that shows one item at a time and writes each answer straight into the
 * shared ClientRecord, with no save step of its own. CurrentItem, counted from 0, picks both the
 * wording in ItemTable and the character in ClientRecord.Responses, so the two stay in step.
 * Mouse, Space and arrow keys all end in a radio button's toggled signal, which stores the letter
 * and marks the record modified. Filling is held while code sets the controls from the record, so
 * that loading is not taken for an edit. The constructor only builds the controls; FormShow has to
 * run before use, to lay them out and fill them.
 */
#include "entry/ClntEdit.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>

#include "app/AppState.h"
#include "app/Pictures.h"
#include "core/ClientRecord.h"
#include "core/Scoring.h"
#include "entry/EntryControls.h"
#include "entry/PatientStyle.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/WorkArea.h"

namespace vorn {

TfmClientEdit* fmClientEdit = nullptr;

namespace {

const QColor Navy(0, 0, 128);

const char* const Title = "TAVERNEL";
const char* const Instructions =
    "Please read each question and choose the one answer that fits you best. "
    "Then press Next to go on to the following question.";
const char* const Reminder =
    "Your answers should reflect how your hearing aids help you now, in your everyday life, "
    "over the last two weeks.";

QLabel* MakeAlignedLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment) {
  QLabel* label = MakeLabel(parent, name, text);
  label->setAlignment(alignment);
  return label;
}

QFrame* MakePanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(1);
  return panel;
}

}  // namespace

TfmClientEdit::TfmClientEdit(QWidget* parent) : TPageForm(parent) {
  setObjectName("fmClientEdit");
  SetBackground(this, Navy);
  SetTextColour(this, Qt::white);

  Panel1 = MakePanel(this, "Panel1");
  QuestionnaireNameLabel = MakeAlignedLabel(Panel1, "QuestionnaireNameLabel", Title, Qt::AlignHCenter | Qt::AlignTop);
  QuestionnaireInstructionsLabel =
      MakeAlignedLabel(Panel1, "QuestionnaireInstructionsLabel", Instructions, Qt::AlignLeft | Qt::AlignTop);
  QuestionnaireInstructionsLabel->setWordWrap(true);
  Label2 = MakeAlignedLabel(Panel1, "Label2", Reminder, Qt::AlignLeft | Qt::AlignTop);
  Label2->setWordWrap(true);

  Panel2 = MakePanel(this, "Panel2");
  SetBackground(Panel2, Qt::white);
  SetTextColour(Panel2, Qt::black);
  QuestionNumber = MakeAlignedLabel(Panel2, "QuestionNumber", QString(), Qt::AlignLeft | Qt::AlignTop);
  Label1 = MakeAlignedLabel(Panel2, "Label1", QString(), Qt::AlignLeft | Qt::AlignTop);
  Label1->setWordWrap(true);

  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName("GroupBox1");
  // The same index reads AnswerCaptions, so that table needs an entry for each button. Object
  // names count from 1: index 0 is RadioButton1.
  for (std::size_t k = 0; k < RadioButtons.size(); ++k) {
    RadioButtons[k] = new QRadioButton(QString::fromLatin1(AnswerCaptions[k]), GroupBox1);
    RadioButtons[k]->setObjectName(QStringLiteral("RadioButton%1").arg(k + 1));
    // The filter sees a key before the button does, which lets eventFilter replace Qt's own
    // arrow-key handling.
    RadioButtons[k]->installEventFilter(this);
    // Every way of choosing (mouse, Space, arrow keys) stores the answer.
    connect(RadioButtons[k], &QRadioButton::toggled, this, [this](bool checked) {
      // The button losing its mark also emits toggled, with false; acting on that as well would
      // run the handler twice for one change.
      if (checked) Guarded([this] { AnswerRadioButtonClick(); });
    });
  }

  CheckHearsWell = new QCheckBox("If you hear well on telephone w/out aids, check here", this);
  CheckHearsWell->setObjectName("CheckHearsWell");
  CheckHearsWell->setToolTip("Check if patient hears well on telephone w/out aids");
  SetBackground(CheckHearsWell, Qt::white);
  SetTextColour(CheckHearsWell, Qt::black);
  // Unlike clicked, toggled also fires when code calls setChecked, which is why the handler tests
  // Filling.
  connect(CheckHearsWell, &QCheckBox::toggled, this, [this] { Guarded([this] { CheckHearsWellClick(); }); });

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setPixmap(AboutPicture(QSize(181, 91)));  // the about box's picture
  Image1->setScaledContents(true);

  PrevButton = new QPushButton(ArrowIcon(false), "&Previous", this);
  PrevButton->setObjectName("PrevButton");
  NextButton = new QPushButton(ArrowIcon(true), "&Next", this);
  NextButton->setObjectName("NextButton");
  for (QPushButton* button : {PrevButton, NextButton}) SetTextColour(button, Qt::black);
  connect(PrevButton, &QPushButton::clicked, this, [this] { Guarded([this] { PrevButtonClick(); }); });
  connect(NextButton, &QPushButton::clicked, this, [this] { Guarded([this] { NextButtonClick(); }); });

  // Made after the controls it dresses, so that it is freed after them.
  auto* style = new TPatientPageStyle;
  // QWidget::setStyle does not take ownership, so the page is made the parent that frees the
  // style.
  style->setParent(this);
  for (QWidget* control : std::initializer_list<QWidget*>{CheckHearsWell, PrevButton, NextButton})
    control->setStyle(style);
  for (QRadioButton* radio : RadioButtons) radio->setStyle(style);
  // This searches the page for group boxes, so GroupBox1 must already exist.
  DressGroupFrames(this);

  hide();
}

void TfmClientEdit::FormShow() {
  // Must be reset before ShowItem, which reads the index; otherwise the page would reopen on the
  // item last shown.
  CurrentItem = 0;
  if (Laid.Renew(this)) LayOut();
  ShowItem();
  {
    // Without this scope, setting the box from the record would emit toggled and mark the record
    // as modified merely by opening the page.
    TFillingScope filling(Filling);
    CheckHearsWell->setChecked(ClientRecord.HearsWell != 0);
  }
  PrevButton->setEnabled(false);
  // Next may still be disabled from an earlier run that reached the end.
  NextButton->setEnabled(true);
  FocusAnswer();
}

// Fills the controls from the record for CurrentItem. A stored 'C' gives 'C' - 'A' = 2 and checks
// the third button; a blank gives 32 - 65 = -33, which matches no button and leaves all seven
// clear.
void TfmClientEdit::ShowItem() {
  TFillingScope filling(Filling);
  QuestionNumber->setText(QString::asprintf("%2d.", CurrentItem + 1));
  Label1->setText(QString::fromStdString(ItemTable[CurrentItem].Wording));
  CheckRadio(RadioButtons, ClientRecord.Responses[CurrentItem] - 'A');
  // TelephoneItem counts from 1 and CurrentItem from 0, hence the - 1.
  CheckHearsWell->setVisible(CurrentItem == TelephoneItem - 1);
  GroupBox1->setAccessibleName(QStringLiteral("Question %1: %2").arg(CurrentItem + 1).arg(Label1->text()));
  FocusAnswer();
}

void TfmClientEdit::FocusAnswer() {
  // CheckedRadio returns -1 when nothing is chosen; max turns that into 0, the first answer.
  const int chosen = std::max(0, CheckedRadio(RadioButtons));
  // Only one button accepts Tab, so Tab enters and leaves the answers as a single stop; the others
  // still take focus from a click.
  for (std::size_t k = 0; k < RadioButtons.size(); ++k)
    RadioButtons[k]->setFocusPolicy(static_cast<int>(k) == chosen ? Qt::StrongFocus : Qt::ClickFocus);
  RadioButtons[chosen]->setFocus(Qt::OtherFocusReason);
}

void TfmClientEdit::ChooseAnswer(int index) {
  QRadioButton* answer = RadioButtons[index];
  answer->setChecked(true);  // stores the answer, as a click does
  // Must follow setChecked, because it finds the button to focus by looking for the checked one.
  FocusAnswer();
}

// Up and Left choose the answer before, Down and Right the one after; at the
// first or last answer they choose the one that has the focus.
bool TfmClientEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return TPageForm::eventFilter(watched, event);
  const auto found = std::find(RadioButtons.begin(), RadioButtons.end(), watched);
  if (found == RadioButtons.end()) return TPageForm::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Arrow keys may carry the keypad modifier, so it is ignored; with Shift, Ctrl or Alt held, the
  // key goes on to the button.
  if (static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier) return false;
  int step = 0;
  if (key == Qt::Key_Up || key == Qt::Key_Left) step = -1;
  if (key == Qt::Key_Down || key == Qt::Key_Right) step = 1;
  if (step == 0) return false;
  const int last = static_cast<int>(RadioButtons.size()) - 1;
  // On the last answer, index 6, Down gives 7 and is clamped to 6, so the focused button is chosen
  // even if it was unchecked.
  const int index = std::clamp(static_cast<int>(found - RadioButtons.begin()) + step, 0, last);
  Guarded([&] { ChooseAnswer(index); });
  // Consumes the key; otherwise the button would handle the arrow as well.
  return true;
}

// Writes the checked button as a letter, index 2 as 'C', or a blank when none is checked.
// CurrentItem must still be the item on screen, or the answer lands in another item's place.
void TfmClientEdit::StoreAnswer() {
  char& answer = ClientRecord.Responses[CurrentItem];
  answer = ' ';
  int checked = CheckedRadio(RadioButtons);
  if (checked >= 0) answer = static_cast<char>('A' + checked);
}

void TfmClientEdit::AnswerRadioButtonClick() {
  if (Filling) return;
  StoreAnswer();
  MarkModified();
}

void TfmClientEdit::CheckHearsWellClick() {
  if (Filling) return;
  // Written as 1 or 0, though FormShow takes any nonzero value as checked.
  ClientRecord.HearsWell = CheckHearsWell->isChecked() ? 1 : 0;
  MarkModified();
}

void TfmClientEdit::NextButtonClick() {
  PrevButton->setEnabled(true);
  // Tested before the end of the list, so the last item needs an answer too.
  if (CheckedRadio(RadioButtons) < 0) {
    TheDialogs().MessageDlgInFont("Please complete the question before moving on!", TMsgDlgType::Warning, mbOK,
                                  MessageFont);
    return;
  }
  if (CurrentItem >= ItemCount - 1) {
    TheDialogs().MessageDlgInFont(
        "You have reached the end of the questionnaire.  Please wait for further instructions from your dispenser.",
        TMsgDlgType::Information, mbOK, MessageFont);
    // Stays off until PrevButtonClick or FormShow turns it on again.
    NextButton->setEnabled(false);
    return;
  }
  ++CurrentItem;
  // Steps over the cost item when it is omitted, from index CostItem - 2 straight to CostItem,
  // leaving its stored response alone. The new index is not checked again, so CostItem must not be
  // the last item.
  if (CurrentItem == CostItem - 1 && ClientRecord.OmitCostItem == 1) ++CurrentItem;
  ShowItem();
}

// Going back needs no answer. Previous is disabled by a press on item 1, not by arriving there.
void TfmClientEdit::PrevButtonClick() {
  NextButton->setEnabled(true);
  if (CurrentItem <= 0) {
    PrevButton->setEnabled(false);
    return;
  }
  --CurrentItem;
  if (CurrentItem == CostItem - 1 && ClientRecord.OmitCostItem == 1) --CurrentItem;
  ShowItem();
}

// Scales the page to the work area. Both b and d are 1 at 800 by 672; at 1600 by 1244 both are 2,
// and Panel1 becomes 1554 by 260.
void TfmClientEdit::LayOut() {
  const QRect area = WorkArea();
  const double H = area.height() - 100;
  const double W = area.width();
  const double b = H / 572;
  const double d = W / 800;
  // The fonts from the same units in device pixels, as the page has them
  // on this screen without a scale factor.
  const TFontArea fonts = FontArea(this);
  const double fb = (fonts.Pixels.height() - 100) / 572.0;
  const double fd = fonts.Pixels.width() / 800.0;
  const QFont font = fonts.Arial(12 * fb);
  const QFont bold = fonts.Arial(12 * fb, true);
  // Kept for the message boxes of NextButtonClick.
  MessageFont = font;

  Panel1->setGeometry(6, Trunc(0.015 * H), Trunc(777 * d), Trunc(130 * b));
  {
    // Read back after setGeometry, since the labels are placed as fractions of the panel's actual
    // size.
    const double P1 = Panel1->height();
    const double pw = Panel1->width();
    QuestionnaireNameLabel->setFont(font);
    QuestionnaireNameLabel->setGeometry(Trunc(0.008 * pw), Trunc(0.04 * P1), Trunc(0.98 * pw), Trunc(20 * P1 / 92));
    QuestionnaireInstructionsLabel->setFont(font);
    QuestionnaireInstructionsLabel->setGeometry(10, Trunc(0.3 * P1), Trunc(0.98 * pw), Trunc(51 * P1 / 92));
    Label2->setFont(font);
    Label2->setGeometry(10, Trunc(0.66 * P1), Trunc(0.98 * pw), Trunc(51 * P1 / 92));
  }

  Panel2->setGeometry(5, Trunc(0.26 * H), Trunc(777 * d), Trunc(77 * b));
  {
    const double P2 = Panel2->height();
    const double pw = Panel2->width();
    QuestionNumber->setFont(bold);
    // As wide as the gap to the wording, which "15." fits at any size.
    QuestionNumber->setGeometry(Trunc(0.01 * pw), Trunc(0.04 * P2), Trunc(0.05 * pw), Trunc(51 * P2 / 77));
    Label1->setFont(bold);
    Label1->setGeometry(Trunc(0.06 * pw), Trunc(0.04 * P2), Trunc(0.92 * pw), Trunc(46 * P2 / 77));
  }

  GroupBox1->setFont(font);
  GroupBox1->setGeometry(Trunc(0.155 * W), Trunc(0.45 * H), Trunc(344 * d), Trunc(241 * b));
  for (std::size_t k = 0; k < RadioButtons.size(); ++k) {
    RadioButtons[k]->setFont(font);
    // Seven buttons start at eighths of the group's height: at 241 the tops are 30 for the first
    // and 210 for the last. PlaceCheckable measures the text, so the font must be set first, and
    // it may enlarge a button or move it up to keep it inside the group.
    PlaceCheckable(RadioButtons[k], 10, Trunc((k + 1) * GroupBox1->height() / 8.0), Trunc(0.9 * GroupBox1->width()),
                   Trunc(17 * b));
  }

  Image1->setGeometry(Trunc(0.62 * W), Trunc(0.5 * H), Trunc(175 * d), Trunc(88 * b));
  // The buttons' captions grow with the page, like every other text on it.
  PrevButton->setFont(fonts.Arial(10 * fb));
  NextButton->setFont(fonts.Arial(10 * fb));
  PrevButton->setGeometry(Trunc(0.67 * W), Trunc(0.68 * H), Trunc(90 * d), Trunc(35 * b));
  NextButton->setGeometry(Trunc(0.67 * W), Trunc(0.78 * H), Trunc(90 * d), Trunc(35 * b));

  // On the page just below the question panel, where it reads as part of the
  // question, and clear of the instructions panel above.
  CheckHearsWell->setFont(fonts.Arial(12 * fd));
  // The size hint depends on the font, so it is taken after setFont.
  const QSize box = CheckHearsWell->sizeHint();
  CheckHearsWell->setGeometry(Panel2->x() + Trunc(0.424 * Panel2->width()),
                              Panel2->y() + Panel2->height() + Trunc(4 * b), box.width(), box.height());
}

}  // namespace vorn
