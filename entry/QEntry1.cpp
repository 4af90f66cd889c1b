/*
 * Runs the data-entry page where a clinician records a patient's fifteen answers and describes the
 * hearing aids of both ears. ClientRecord is the shared state: FormShow lays out the page and
 * fills the controls from it, and FormHide copies them back and then scores. In between, an edit
 * changes a control and calls MarkModified, which the Filling flag holds back while the page fills
 * itself. Keys on the answer grid come in through eventFilter, and a choice made by key or by
 * mouse ends in AnswerButtonClick. The constructor builds all the controls first, since everything
 * else uses them unchecked.
 */
#include "entry/QEntry1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

#include "app/AppState.h"
#include "core/HearingAids.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "entry/EntryAccessible.h"
#include "entry/EntryControls.h"
#include "platform/FocusStyle.h"
#include "platform/Guard.h"
#include "platform/WorkArea.h"

namespace vorn {

TfmBatchEntry* fmBatchEntry = nullptr;

namespace {

const QColor LightGreen(223, 255, 240);
// The chosen answer: white on navy, which stands out from the page and the
// unchosen letters beside it far beyond 3:1.
const QColor ChosenFace(0, 0, 128);

// The short form of each question beside its row of answers.
const char* const ItemCaptions[ItemCount] = {
    "1. Speak with most...",    "2. Sounds you don't want...",   "3. H'aid in best interests...",
    "4. Notice loss more...",   "5. Ask to repeat...",           "6. Worth the trouble...",
    "7. Feedback...",           "8. Content with appearance...", "9. Improve self confidence...",
    "10. Natural sound...",     "11. Help on telephone...",      "12. Competence of dispenser...",
    "13. Seem less capable...", "14. ** Reasonable cost...",     "15. Dependable h'aid...",
};

// The object names of the feature check boxes, in the order of HearingAidFeatures.
const char* const FeatureCheckNames[HearingAidFeatureCount] = {
    "CheckDirectMic", "CheckMultiProgram", "CheckMultiChannel", "CheckTCoil", "CheckRemoteControl", "CheckMultipleMic",
    "CheckPeakClip",  "CheckCompLimit",    "CheckTILL",         "CheckWDRC",  "CheckBILL",          "CheckOther",
};
// Counts from 0 in the order of FeatureCheckNames, so 7 is CheckCompLimit. LayOut gives that box
// 0.45 of the group's width instead of 0.4; reordering the features means changing this number
// too.
constexpr int CompLimitFeature = 7;

QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* caption) {
  auto* group = new QGroupBox(QString::fromUtf8(caption), parent);
  group->setObjectName(QString::fromLatin1(name));
  SetTextColour(group, Qt::black);
  return group;
}

// An answer of the grid: a flat letter, or white on navy when chosen, with a
// frame when it has the keyboard focus.
class TAnswerButton : public QToolButton {
 public:
  using QToolButton::QToolButton;

 protected:
  // An unchosen letter is left to Qt and a chosen one is painted here in full. The first painter
  // lives only inside the else branch, so it has ended before the focus ring opens its own; Qt
  // allows one active painter on a widget at a time.
  void paintEvent(QPaintEvent* event) override {
    if (!isChecked()) {
      QToolButton::paintEvent(event);
    } else {
      QPainter p(this);
      p.fillRect(rect(), ChosenFace);
      QFont bold = font();
      bold.setBold(true);
      p.setFont(bold);
      p.setPen(Qt::white);
      p.drawText(rect(), Qt::AlignCenter, text());
    }
    if (hasFocus()) {
      QPainter p(this);
      TFocusStyle::DrawFocusRing(&p, rect().adjusted(1, 1, -1, -1));  // inside the grid's lines
    }
  }
};

QString AnswerLegendText() {
  QStringList parts;
  for (int c = 0; c < TfmBatchEntry::AnswerColumns; ++c)
    parts << QStringLiteral("%1 = %2").arg(QChar('A' + c)).arg(QString::fromLatin1(AnswerCaptions[c]));
  return parts.join(QStringLiteral(",   "));
}

// The index of a type list as the record keeps it; anything else shows no type.
int TypeIndex(std::int32_t field) {
  // -1 is the combo box's "nothing selected". A stored 7 therefore shows an empty list, and
  // CopyControlsInto later writes -1 in its place.
  return field >= 0 && field <= 4 ? field : -1;
}

}  // namespace

// Widgets are created in reading order because Qt builds the Tab chain from the order of creation:
// the grid, the right ear, the left ear, preferred use, then the features. Moving a block here
// changes where Tab goes next.
TfmBatchEntry::TfmBatchEntry(QWidget* parent) : TPageForm(parent) {
  setObjectName("fmBatchEntry");
  SetBackground(this, LightGreen);

  Label5 = MakeLabel(this, "Label5", "Patient:");
  NameLabel = MakeLabel(this, "NameLabel", "");
  FormCreate();
  Label1 = MakeLabel(this, "Label1", "** Not applicable if omit cost item selected");
  AnswerLegend = MakeLabel(this, "AnswerLegend", AnswerLegendText());
  SetTextColour(AnswerLegend, Qt::black);

  Label27 = MakeLabel(this, "Label27", "Describe Hearing Aids");
  // The label names are listed by row, from Make down to Fit Date, not by number: the left ear's
  // run backwards, so Label26 stands beside Make and Label22 beside Fit Date.
  RightEar = MakeEar("GroupBox1", "Right Ear", {"Label17", "Label18", "Label19", "Label20", "Label21"}, "Right");
  LeftEar = MakeEar("GroupBox2", "Left Ear", {"Label26", "Label25", "Label24", "Label23", "Label22"}, "Left");

  GroupBox3 = MakeGroup(this, "GroupBox3", "Patient's Preferred Use");
  ChooseMonaural = new QRadioButton("Monaural", GroupBox3);
  ChooseMonaural->setObjectName("ChooseMonaural");
  ChooseBinaural = new QRadioButton("Binaural", GroupBox3);
  ChooseBinaural->setObjectName("ChooseBinaural");

  GroupBox4 = MakeGroup(this, "GroupBox4", "Hearing Aid Features (check all that apply)");
  // Index k ties a check box to its name, its caption and its record flag. RecordToControls,
  // CopyControlsInto and LayOut all use the same index, so the tables must keep one order.
  for (std::size_t k = 0; k < FeatureChecks.size(); ++k) {
    FeatureChecks[k] = new QCheckBox(QString::fromUtf8(HearingAidFeatures[k].Caption), GroupBox4);
    FeatureChecks[k]->setObjectName(QString::fromLatin1(FeatureCheckNames[k]));
  }
  // The box has always stopped one byte short of what the field holds.
  EditOther = MakeFieldEdit(GroupBox4, "EditOther", FieldCapacity(&TClientRecord::OtherText) - 1);

  // Connected only after the controls are built: adding the first item to a type list already
  // moves its index from -1 to 0, which would otherwise count as an edit by the user.
  auto changed = [this] { Guarded([this] { ControlChange(); }); };
  for (const TEarControls* ear : {&RightEar, &LeftEar}) {
    for (QLineEdit* edit : {ear->Make, ear->Model, ear->Serial, ear->FitDate})
      connect(edit, &QLineEdit::textChanged, this, changed);
    connect(ear->Type, &QComboBox::currentIndexChanged, this, changed);
  }
  // One of the pair is enough. Radio buttons with the same parent exclude each other, so switching
  // either way toggles ChooseBinaural once.
  connect(ChooseBinaural, &QRadioButton::toggled, this, changed);
  for (QCheckBox* check : FeatureChecks) connect(check, &QCheckBox::toggled, this, changed);
  connect(EditOther, &QLineEdit::textChanged, this, changed);
  connect(CheckHearsWell, &QCheckBox::toggled, this, changed);
  NameControls();
  DressGroupFrames(this);

  // A child hidden explicitly stays hidden when its parent is shown, so the page waits until it is
  // shown itself.
  hide();
}

// Builds the grid row by row, so the button for row r and column c sits at r * 7 + c: question 11,
// answer C is 10 * 7 + 2 = 72. AnswerButton and eventFilter both rely on this order. The labels
// get their text later, in RecordToControls.
void TfmBatchEntry::FormCreate() {
  for (int r = 0; r < ItemCount; ++r) {
    ItemLabels[r] = new QLabel(this);
    ItemLabels[r]->setTextFormat(Qt::PlainText);
    SetTextColour(ItemLabels[r], Qt::black);
    for (int c = 0; c < AnswerColumns; ++c) {
      auto* button = new TAnswerButton(this);
      button->setObjectName(QStringLiteral("AnswerButton%1%2").arg(r + 1).arg(QChar('A' + c)));
      button->setText(QString(QChar('A' + c)));
      // The reader hears the question with each answer; the buttons behave as
      // a row of radio buttons that may all be up.
      button->setAccessibleName(
          QStringLiteral("Question %1, answer %2, %3").arg(r + 1).arg(QChar('A' + c)).arg(AnswerCaptions[c]));
      button->setAccessibleDescription(
          QStringLiteral("Question %1: %2").arg(r + 1).arg(QString::fromUtf8(ItemWordings[r])));
      OfferAsRadioButton(button);
      button->setCheckable(true);
      button->setAutoRaise(true);
      // The grid is one stop of the Tab chain: the button last focused.
      button->setFocusPolicy(r == 0 && c == 0 ? Qt::StrongFocus : Qt::ClickFocus);
      button->installEventFilter(this);
      // The signal is clicked, not toggled, because setChecked does not emit it: filling the page
      // and raising the other letters of a row never come back through this handler. r and c are
      // captured by value, as the loop is long over when a click arrives.
      connect(button, &QToolButton::clicked, this,
              [this, r, c](bool down) { Guarded([&] { AnswerButtonClick(r, c, down); }); });
      AnswerButtons[r * AnswerColumns + c] = button;
    }
    if (r == TelephoneItem - 1) {
      CheckHearsWell = new QCheckBox(this);
      CheckHearsWell->setObjectName("CheckHearsWell");
      CheckHearsWell->setToolTip("Check if patient hears well on telephone w/out aids");
    }
  }
}

// Both ears' fields are as wide, so one set of limits serves either ear.
static_assert(sizeof TClientRecord::RightEarMake == sizeof TClientRecord::LeftEarMake &&
              sizeof TClientRecord::RightEarModel == sizeof TClientRecord::LeftEarModel &&
              sizeof TClientRecord::RightEarSerial == sizeof TClientRecord::LeftEarSerial &&
              sizeof TClientRecord::RightEarFitDate == sizeof TClientRecord::LeftEarFitDate);

// Builds one ear's group with its rows in the order of Labels, which NameControls and LayOutEar
// repeat. Object names are put together from parts: "Edit", "Right", "Ear" and "Make" give
// EditRightEarMake, and the type list becomes ChooseRightEarHAType.
TfmBatchEntry::TEarControls TfmBatchEntry::MakeEar(const char* group, const char* caption,
                                                   const std::array<const char*, 5>& labelNames, const char* ear) {
  TEarControls controls{};
  controls.Group = MakeGroup(this, group, caption);
  const char* captions[5] = {"Make", "Model", "Type", "Serial #", "Fit Date"};
  auto name = [ear](const char* what) { return QStringLiteral("%1%2%3").arg(what, ear, "Ear"); };
  auto edit = [&](int row, const char* what, const char* field, int limit) {
    controls.Labels[row] = MakeLabel(controls.Group, labelNames[row], captions[row]);
    return MakeFieldEdit(controls.Group, (name(what) + field).toLatin1().constData(), limit);
  };
  controls.Make = edit(0, "Edit", "Make", FieldCapacity(&TClientRecord::RightEarMake));
  controls.Model = edit(1, "Edit", "Model", FieldCapacity(&TClientRecord::RightEarModel));
  controls.Labels[2] = MakeLabel(controls.Group, labelNames[2], captions[2]);
  controls.Type = new QComboBox(controls.Group);
  controls.Type->setObjectName(name("Choose") + "HAType");
  for (const char* type : HearingAidTypes) controls.Type->addItem(QString::fromLatin1(type));
  SetBoxColour(controls.Type, Qt::white);
  controls.Serial = edit(3, "Edit", "Serial", FieldCapacity(&TClientRecord::RightEarSerial));
  controls.FitDate = edit(4, "Edit", "FitDate", FieldCapacity(&TClientRecord::RightEarFitDate));
  return controls;
}

// The visible labels say only "Make" or "Model" in both groups, so the side is put in front to
// tell the ears apart. The last two controls have no label made for them and pass null.
void TfmBatchEntry::NameControls() {
  for (const TEarControls* ear : {&RightEar, &LeftEar}) {
    const QString side = ear == &RightEar ? "Right ear " : "Left ear ";
    const char* names[5] = {"make", "model", "type", "serial number", "fit date"};
    QWidget* boxes[5] = {ear->Make, ear->Model, ear->Type, ear->Serial, ear->FitDate};
    for (int k = 0; k < 5; ++k) NameControl(boxes[k], ear->Labels[k], side + names[k]);
    NameList(ear->Type, side + names[2]);
  }
  NameControl(EditOther, nullptr, "Other feature");
  NameControl(CheckHearsWell, nullptr, "Hears well on the telephone without aids");
}

// Handles key presses and focus changes of the answer buttons and hands everything else to the
// base class. The position in the array gives the cell: 72 is row 72 / 7 = 10 and column 72 % 7 =
// 2. Returning true keeps a key from the button; Space returns false and so reaches it as an
// ordinary click.
bool TfmBatchEntry::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::FocusIn)
    return TPageForm::eventFilter(watched, event);
  const auto found = std::find(AnswerButtons.begin(), AnswerButtons.end(), watched);
  if (found == AnswerButtons.end()) return TPageForm::eventFilter(watched, event);
  const int index = static_cast<int>(found - AnswerButtons.begin());
  if (event->type() == QEvent::FocusIn) {
    MakeTabStop(*found);  // a click on an answer
    return false;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  // Shift may accompany a letter, and keypad arrows carry the keypad flag. Any other modifier,
  // such as Ctrl or Alt, leaves the key to the button and to shortcuts.
  if (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) return false;
  bool handled = false;
  Guarded([&] { handled = AnswerGridKey(index / AnswerColumns, index % AnswerColumns, key->key()); });
  return handled;
}

// Returns whether the key is used up. Arrows are, even at the edge of the grid, because a button
// left to handle them itself would move the focus by its own rules.
bool TfmBatchEntry::AnswerGridKey(int row, int column, int key) {
  switch (key) {
    case Qt::Key_Left:
      if (column > 0) FocusAnswer(row, column - 1);
      return true;
    case Qt::Key_Right:
      if (column < AnswerColumns - 1) FocusAnswer(row, column + 1);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (int next = NextAnswerRow(row, key == Qt::Key_Up ? -1 : 1); next >= 0) FocusAnswer(next, column);
      return true;
  }
  // Only the seven letters of the grid are taken; H and later go on to the button.
  if (key < Qt::Key_A || key >= Qt::Key_A + AnswerColumns) return false;
  // Keyed in from the paper form, row by row: the letter is the answer.
  const int chosen = key - Qt::Key_A;
  QToolButton* button = AnswerButton(row, chosen);
  // Clicking a button that is already down would raise it and wipe the answer, so typing the same
  // letter again leaves it alone and just moves on.
  if (!button->isChecked()) button->click();
  // C typed on question 2 chooses C there and puts the focus on C of question 3. After the last
  // shown row the focus stays in that row, on the chosen letter.
  const int next = NextAnswerRow(row, 1);
  FocusAnswer(next >= 0 ? next : row, chosen);
  return true;
}

// Column 0 speaks for its row, since RecordToControls shows or hides all seven buttons together.
// With the cost item omitted, a step down from row 12 skips row 13 and returns 14. isHidden looks
// at the button's own state, whether or not the page is on screen.
int TfmBatchEntry::NextAnswerRow(int row, int step) const {
  for (int r = row + step; r >= 0 && r < ItemCount; r += step)
    if (!AnswerButton(r, 0)->isHidden()) return r;
  return -1;
}

// The Tab stop is set here as well as on FocusIn, because that event comes later if the window is
// not active yet.
void TfmBatchEntry::FocusAnswer(int row, int column) {
  MakeTabStop(AnswerButton(row, column));
  AnswerButton(row, column)->setFocus(Qt::OtherFocusReason);
}

// The button focused last is where Tab comes back into the grid.
void TfmBatchEntry::MakeTabStop(QToolButton* answer) {
  // Both policies accept a click, but only StrongFocus is reached by Tab, so the whole grid of 105
  // buttons costs one Tab press.
  for (QToolButton* button : AnswerButtons) button->setFocusPolicy(button == answer ? Qt::StrongFocus : Qt::ClickFocus);
}

// Setting a box from the record sends the same signals as typing into it. Without the Filling
// test, merely opening the page would mark the record as modified.
void TfmBatchEntry::ControlChange() {
  if (!Filling) MarkModified();
}

// Qt has already switched the button, and down is its new state. Clicking a chosen letter raises
// it and leaves the row unanswered, which CopyControlsInto stores as a blank; that counts as a
// change too.
void TfmBatchEntry::AnswerButtonClick(int row, int column, bool down) {
  // A row is one group in which every button may be up: the button just put
  // down raises the one that was down before.
  if (down)
    for (int c = 0; c < AnswerColumns; ++c)
      if (c != column) AnswerButton(row, c)->setChecked(false);
  MarkModified();
}

// The name reads "Last, First MI", and the comma is dropped when there is no last name. The
// controls must be filled before the focus is placed, because the starting button is the one found
// checked in row 0, or A if none is.
void TfmBatchEntry::FormShow() {
  const TClientRecord& r = ClientRecord;
  QString last = FieldText(r.LastName);
  SetLabelText(NameLabel, last + (last.isEmpty() ? "" : ", ") + FieldText(r.FirstName) + " " + FieldText(r.MI));
  // Blanked before LayOut, which takes the box's width from its size hint.
  CheckHearsWell->setText(QString());
  if (Laid.Renew(this)) LayOut();
  RecordToControls();
  // The keyboard starts on item 1's answer, as the paper form does.
  int chosen = 0;
  for (int c = 0; c < AnswerColumns; ++c)
    if (AnswerButton(0, c)->isChecked()) chosen = c;
  FocusAnswer(0, chosen);
}

// The order matters: the answers have to be in ClientRecord before it is scored.
void TfmBatchEntry::FormHide() {
  ControlsToRecord();
  ScoreClientRecord();
}

// Sets every button of a row, up or down, without help from AnswerButtonClick. A response other
// than 'A' to 'G', such as 'N' or a small letter, leaves the row empty and is stored back as a
// blank.
void TfmBatchEntry::RecordToControls() {
  // Lives to the end of the function, so every setter below runs with the change handler muted.
  TFillingScope filling(Filling);
  const TClientRecord& r = ClientRecord;
  for (int row = 0; row < ItemCount; ++row) SetLabelText(ItemLabels[row], QString::fromLatin1(ItemCaptions[row]));
  // Item 14's answer stays in its hidden buttons, so it is stored back unchanged.
  for (int c = 0; c < AnswerColumns; ++c) AnswerButton(CostItem - 1, c)->setVisible(r.OmitCostItem == 0);
  // Only the buttons whose state changes are touched: each change repaints.
  for (int row = 0; row < ItemCount; ++row)
    for (int c = 0; c < AnswerColumns; ++c) AnswerButton(row, c)->setChecked(r.Responses[row] == 'A' + c);

  auto fillEar = [](const TEarControls& ear, const std::string& make, const std::string& model, std::int32_t type,
                    const std::string& serial, const std::string& fitDate) {
    ShowFieldText(ear.Make, make);
    ShowFieldText(ear.Model, model);
    ear.Type->setCurrentIndex(TypeIndex(type));
    ShowFieldText(ear.Serial, serial);
    ShowFieldText(ear.FitDate, fitDate);
  };
  fillEar(RightEar, ReadTextField(r.RightEarMake), ReadTextField(r.RightEarModel), r.RightEarHAType,
          ReadTextField(r.RightEarSerial), ReadTextField(r.RightEarFitDate));
  fillEar(LeftEar, ReadTextField(r.LeftEarMake), ReadTextField(r.LeftEarModel), r.LeftEarHAType,
          ReadTextField(r.LeftEarSerial), ReadTextField(r.LeftEarFitDate));

  // Qt ignores setChecked(false) on the checked button of an exclusive pair; the change comes from
  // the call that passes true. With both lines one of the two always does, whichever button was
  // down before.
  ChooseBinaural->setChecked(r.Binaural != 0);
  ChooseMonaural->setChecked(r.Binaural == 0);
  for (std::size_t k = 0; k < FeatureChecks.size(); ++k)
    FeatureChecks[k]->setChecked(r.*HearingAidFeatures[k].Flag != 0);
  ShowFieldText(EditOther, r.OtherText);
  CheckHearsWell->setChecked(r.HearsWell != 0);
}

// The text boxes go to RememberStoredText only after a store into ClientRecord itself;
// CopyControlsInto leaves that out because it may be filling some other record.
void TfmBatchEntry::ControlsToRecord() {
  CopyControlsInto(ClientRecord);
  for (QLineEdit* edit : {RightEar.Make, RightEar.Model, RightEar.Serial, RightEar.FitDate, LeftEar.Make, LeftEar.Model,
                          LeftEar.Serial, LeftEar.FitDate, EditOther})
    RememberStoredText(edit);
}

// Fields that have no control on this page keep what they held in r, so the caller should pass a
// record that is already filled.
void TfmBatchEntry::CopyControlsInto(TClientRecord& r) const {
  for (int row = 0; row < ItemCount; ++row) {
    // At most one button of a row is down, so the loop finds that letter or leaves the blank that
    // means no answer.
    char answer = ' ';
    for (int c = 0; c < AnswerColumns; ++c)
      if (AnswerButton(row, c)->isChecked()) answer = static_cast<char>('A' + c);
    r.Responses[row] = answer;
  }

  CopyFieldText(r.RightEarMake, RightEar.Make);
  CopyFieldText(r.RightEarModel, RightEar.Model);
  r.RightEarHAType = RightEar.Type->currentIndex();
  CopyFieldText(r.RightEarSerial, RightEar.Serial);
  CopyFieldText(r.RightEarFitDate, RightEar.FitDate);
  CopyFieldText(r.LeftEarMake, LeftEar.Make);
  CopyFieldText(r.LeftEarModel, LeftEar.Model);
  r.LeftEarHAType = LeftEar.Type->currentIndex();
  CopyFieldText(r.LeftEarSerial, LeftEar.Serial);
  CopyFieldText(r.LeftEarFitDate, LeftEar.FitDate);

  r.Binaural = ChooseBinaural->isChecked() ? 1 : 0;
  for (std::size_t k = 0; k < FeatureChecks.size(); ++k)
    r.*HearingAidFeatures[k].Flag = FeatureChecks[k]->isChecked() ? 1 : 0;
  CopyFieldText(r.OtherText, EditOther);
  r.HearsWell = CheckHearsWell->isChecked() ? 1 : 0;
}

// Positions scale from a page 800 units wide and 572 high, with 17 rows for the grid. A work area
// of 1920 by 1040 gives Hpx = 940, q = 55, b = 1.643 and g = 2.4; answer buttons are then 36
// pixels wide, with A at 595 and G at 841.
void TfmBatchEntry::LayOut() {
  const QRect area = WorkArea();
  const int Hpx = area.height() - 100;
  const double H = Hpx;
  const double W = area.width();
  const int q = Hpx / 17;  // row pitch of the answer grid
  const double b = H / 572;
  const double g = W / 800;
  // The fonts from the same units in device pixels, as the page has them
  // on this screen without a scale factor.
  const TFontArea fonts = FontArea(this);
  const int fq = (fonts.Pixels.height() - 100) / 17;
  const double fb = (fonts.Pixels.height() - 100) / 572.0;

  const QFont gridFont = fonts.Arial(0.4 * fq);
  const int side = Trunc(22 * b);
  for (int row = 0; row < ItemCount; ++row) {
    ItemLabels[row]->setFont(gridFont);
    PlaceLabel(ItemLabels[row], 12, q * (row + 1));
    for (int c = 0; c < AnswerColumns; ++c) {
      QToolButton* button = AnswerButton(row, c);
      button->setFont(gridFont);
      button->setGeometry(Trunc(0.31 * W + c * (side + 5)), q * (row + 1), side, side);
    }
  }
  // The font comes first because the size hint depends on it. 11 * q is the top of question 11's
  // row, as row index 10 is placed at q * (10 + 1).
  CheckHearsWell->setFont(gridFont);
  PlaceCheckable(CheckHearsWell, Trunc(0.271 * W), 11 * q, CheckHearsWell->sizeHint().width(), Trunc(0.5 * q));

  Label1->setFont(fonts.Arial(0.3 * fq));
  PlaceLabel(Label1, 13, 16 * q);
  AnswerLegend->setFont(fonts.Arial(0.3 * fq));
  PlaceLabel(AnswerLegend, 13, Trunc(16.5 * q));
  Label5->setFont(fonts.Arial(0.4 * fq, true));
  PlaceLabel(Label5, Trunc(0.01 * W), 5);
  NameLabel->setFont(gridFont);
  PlaceLabel(NameLabel, Trunc(0.11 * W), 5);

  Label27->setFont(fonts.Arial(10 * fb, true));
  PlaceLabel(Label27, Trunc(565 * g), Trunc(26 * b));

  // An ear's group font, and its rows' from the group's height.
  const QFont earGroupFont = fonts.Arial(10 * fb, true);
  // Takes the group's height in font units, truncated as the geometry is, times 8/157: with fb =
  // 1.643 that is 246 * 8 / 157, about 12.5.
  const QFont earFont = fonts.Arial(Trunc(150 * fb) * 8 / 157.0);
  LayOutEar(RightEar, Trunc(483 * g), Trunc(47 * b), Trunc(144 * g), Trunc(150 * b), earGroupFont, earFont);
  LayOutEar(LeftEar, Trunc(635 * g), Trunc(47 * b), Trunc(144 * g), Trunc(150 * b), earGroupFont, earFont);

  GroupBox3->setFont(fonts.Arial(10 * fb, true));
  // Must come before the block below, which reads the group's new height and width to place the
  // two buttons.
  GroupBox3->setGeometry(Trunc(0.644 * W), Trunc(214 * b), Trunc(214 * g), Trunc(43 * b));
  {
    const double h = GroupBox3->height();
    const double w = GroupBox3->width();
    const QFont font = fonts.Arial(10 * Trunc(43 * fb) / 43.0);
    ChooseMonaural->setFont(font);
    ChooseBinaural->setFont(font);
    PlaceCheckable(ChooseMonaural, Trunc(0.1 * w), Trunc(0.46 * h), Trunc(0.35 * w), Trunc(0.3 * h));
    PlaceCheckable(ChooseBinaural, Trunc(0.6 * w), Trunc(0.46 * h), Trunc(0.35 * w), Trunc(0.3 * h));
  }

  GroupBox4->setGeometry(Trunc(0.6 * W), Trunc(273 * b), Trunc(291 * g), Trunc(157 * b));
  {
    const double h = GroupBox4->height();
    const double w = GroupBox4->width();
    const double fh = Trunc(157 * fb);
    const QFont font = fonts.Arial(10 * fh / 157);
    GroupBox4->setFont(fonts.Arial(10 * fh / 157, true));
    for (std::size_t k = 0; k < FeatureChecks.size(); ++k) {
      // Six rows to a column: feature 7 gets row 7 % 6 + 1 = 2 and, not being below 6, the right
      // column, which starts at 136/291 of the width.
      const int row = static_cast<int>(k % 6) + 1;
      const double left = k < 6 ? 4 * w / 291 : 136 * w / 291;
      const double width = (k == CompLimitFeature ? 0.45 : 0.4) * w;
      FeatureChecks[k]->setFont(font);
      PlaceCheckable(FeatureChecks[k], Trunc(left), Trunc(h * row / 7), Trunc(width), Trunc(17 * h / 157));
    }
    EditOther->setFont(font);
    // Stands beside the last check box, CheckOther, whose row is at 6/7 of the height; 5.8/7 puts
    // the edit slightly higher.
    PlaceBox(EditOther, Trunc(201 * w / 291), Trunc(5.8 * h / 7), Trunc(0.3 * w));
  }
}

// Works in fractions of a group 144 units wide, with five rows at sixths of its height. A group of
// 345 by 246 has labels at 14, boxes at 112 that are 345 - 112 - 14 = 219 wide, and rows at 41,
// 82, 123, 164 and 205.
void TfmBatchEntry::LayOutEar(const TEarControls& ear, int left, int top, int width, int height, const QFont& groupFont,
                              const QFont& font) {
  ear.Group->setFont(groupFont);
  ear.Group->setGeometry(left, top, width, height);
  const double G = height;
  const double Gw = width;
  const int labelLeft = Trunc(Gw * 6 / 144);
  const int boxLeft = Trunc(Gw * 47 / 144);
  // The boxes reach to the group's right edge less the labels' margin.
  const int boxWidth = width - boxLeft - labelLeft;
  QWidget* boxes[5] = {ear.Make, ear.Model, ear.Type, ear.Serial, ear.FitDate};
  for (int k = 1; k <= 5; ++k) {
    const int rowTop = Trunc(G * k / 6);
    ear.Labels[k - 1]->setFont(font);
    PlaceLabel(ear.Labels[k - 1], labelLeft, rowTop);
    boxes[k - 1]->setFont(font);
    PlaceBox(boxes[k - 1], boxLeft, rowTop, boxWidth);
  }
}

}  // namespace vorn
