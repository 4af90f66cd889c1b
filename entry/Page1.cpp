#include "entry/Page1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <span>

#include "app/AppState.h"
#include "core/ClientRecord.h"
#include "core/TextFields.h"
#include "entry/EntryControls.h"
#include "platform/Guard.h"
#include "platform/WorkArea.h"

namespace vorn {

TfmClientInfo* fmClientInfo = nullptr;

namespace {

const QColor SkyBlue(166, 202, 240);

template <std::size_t N>
std::array<QRadioButton*, N> MakeRadioGroup(QGroupBox* group, const char* prefix,
                                            const std::array<const char*, N>& captions) {
  std::array<QRadioButton*, N> buttons{};
  for (std::size_t k = 0; k < N; ++k) {
    buttons[k] = new QRadioButton(QString::fromUtf8(captions[k]), group);
    buttons[k]->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(prefix)).arg(k + 1));
  }
  return buttons;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* caption) {
  auto* group = new QGroupBox(QString::fromUtf8(caption), parent);
  group->setObjectName(QString::fromLatin1(name));
  return group;
}

// Inside a group of n buttons of height G, with s = G / (n + 1), button k
// stands at s (k + 0.7) and is s high and 0.95 of the group wide.
//
// The caption above the frame grows with the font, which follows the work
// area's width, while s follows its height and shrinks with every button
// more: five buttons start higher than four, and on a wide work area, or one
// made small by a scale factor, the first row would stand over the frame's
// top and its caption. There the rows take the group's contents instead:
// the first at their top, every one as high as the proportions make it but
// no higher than an equal share of the contents allows, nor lower than its
// text needs, and the last ending inside them.
void LayOutRadioGroup(QGroupBox* group, std::span<QRadioButton* const> buttons, int left) {
  const int n = static_cast<int>(buttons.size());
  const QRect inside = group->contentsRect();
  double step = group->height() / (n + 1.0);
  double first = 0.7 * step;
  double height = step;
  if (first < inside.top() || first + n * step > inside.bottom() + 1) {
    first = inside.top();
    height = std::min(step, inside.height() / double(n));
    for (const QRadioButton* button : buttons) height = std::max(height, double(CheckableHeight(button)));
    if (n > 1) step = std::min(step, (inside.height() - height) / (n - 1));
  }
  for (int k = 0; k < n; ++k) {
    PlaceCheckable(buttons[k], left, Trunc(first + k * step), Trunc(0.95 * group->width()), Trunc(height));
  }
}

// The page's unit of width on a work area.
double WidthUnit(int width) {
  return width / 696.0;
}
// The page's fonts: one for the title, one for every other control, in the
// page's unit of width (as LayOut works it out, so that the sizes truncate
// alike) of the work area in device pixels.
QFont TitleFont(const TFontArea& fonts) {
  return fonts.Arial(12 * WidthUnit(fonts.Pixels.width()), true);
}
QFont ControlFont(const TFontArea& fonts) {
  return fonts.Arial(10 * WidthUnit(fonts.Pixels.width()));
}

void SetGroupField(std::int32_t& field, std::span<QRadioButton* const> buttons) {
  int checked = CheckedRadio(buttons);
  if (checked >= 0) field = checked;
}

}  // namespace

TfmClientInfo::TfmClientInfo(QWidget* parent) : TPageForm(parent) {
  setObjectName("fmClientInfo");
  setWindowTitle("Demographics Page");
  SetBackground(this, SkyBlue);
  // The controls take the page's font from the start, so that none of them
  // has its text laid out again for a new font when the page first shows.
  setFont(ControlFont(FontArea(this)));

  // Created in the order the clinician fills them in, which is the tab order.
  Label1 = MakeLabel(this, "Label1", "Patient Information");
  Label1->setFont(TitleFont(FontArea(this)));
  Label2 = MakeLabel(this, "Label2", "Last Name:");
  EditLastName = MakeFieldEdit(this, "EditLastName", FieldCapacity(&TClientRecord::LastName));
  Label3 = MakeLabel(this, "Label3", "First Name:");
  EditFirstName = MakeFieldEdit(this, "EditFirstName", FieldCapacity(&TClientRecord::FirstName));
  Label4 = MakeLabel(this, "Label4", "MI:");
  EditMI = MakeFieldEdit(this, "EditMI", FieldCapacity(&TClientRecord::MI));
  Label5 = MakeLabel(this, "Label5", "ID#:");
  EditID = MakeFieldEdit(this, "EditID", FieldCapacity(&TClientRecord::ID));
  Label18 = MakeLabel(this, "Label18", "Birth Date:");
  EditDOB = MakeFieldEdit(this, "EditDOB", FieldCapacity(&TClientRecord::DOB));
  Label6 = MakeLabel(this, "Label6", "Clinician:");
  EditClinician = MakeFieldEdit(this, "EditClinician", FieldCapacity(&TClientRecord::Clinician));
  Label7 = MakeLabel(this, "Label7", "Test Date:");
  EditTestDate = MakeFieldEdit(this, "EditTestDate", FieldCapacity(&TClientRecord::TestDate));
  Label8 = MakeLabel(this, "Label8", "Comments: (max 255 characters)");
  // The memo has always stopped one byte short of what the field holds.
  CommentsMemo = new TFieldMemo(this, FieldCapacity(&TClientRecord::Comments) - 1);
  CommentsMemo->setObjectName("CommentsMemo");

  GroupBox1 = MakeGroup(this, "GroupBox1", "Current H. Aid Experience");
  RadioCHAE = MakeRadioGroup<4>(GroupBox1, "RadioCHAEOption",
                                {"Less than 6 weeks", "6 weeks to 11 months", "1 to 10 years", "Over 10 years"});
  GroupBox4 = MakeGroup(this, "GroupBox4", "Total H. Aid Experience");
  RadioTHAE = MakeRadioGroup<4>(GroupBox4, "RadioTHAEOption",
                                {"Less than 6 weeks", "6 weeks to 11 years", "1 to 10 years", "Over 10 years"});
  GroupBox2 = MakeGroup(this, "GroupBox2", "Daily Hearing Aid Use");
  RadioDHAU = MakeRadioGroup<4>(
      GroupBox2, "RadioDHAUOption",
      {"Less than 1 hr per day", "1 to 4 hours per day", "4 to 8 hours per day", "8 to 16 hours per day"});
  GroupBox3 = MakeGroup(this, "GroupBox3", "Hearing Difficulty Unaided");
  RadioHDU = MakeRadioGroup<5>(GroupBox3, "RadioHDUOption", {"None", "Mild", "Moderate", "Mod. Severe", "Severe"});

  CheckOmitCostItem = new QCheckBox("Omit Cost Item (Question 14)", this);
  CheckOmitCostItem->setObjectName("CheckOmitCostItem");

  NameControls();
  DressGroupFrames(this);
  WatchChanges();
}

void TfmClientInfo::NameControls() {
  NameControl(EditLastName, Label2, "Last name");
  NameControl(EditFirstName, Label3, "First name");
  NameControl(EditMI, Label4, "Middle initial");
  NameControl(EditID, Label5, "ID");
  NameControl(EditDOB, Label18, "Birth date");
  NameControl(EditClinician, Label6, "Clinician");
  NameControl(EditTestDate, Label7, "Test date");
  NameControl(CommentsMemo, Label8, "Comments, at most 255 characters");
}

void TfmClientInfo::WatchChanges() {
  auto changed = [this] { Guarded([this] { ControlChange(); }); };
  for (QLineEdit* edit : {EditLastName, EditFirstName, EditMI, EditID, EditDOB, EditClinician, EditTestDate})
    connect(edit, &QLineEdit::textChanged, this, changed);
  connect(CommentsMemo, &QPlainTextEdit::textChanged, this, changed);
  auto toggled = [this](bool checked) {
    // Of the two buttons that change, the one now checked speaks for the group.
    if (checked) Guarded([this] { ControlChange(); });
  };
  for (auto group : {std::span<QRadioButton* const>(RadioCHAE), std::span<QRadioButton* const>(RadioTHAE),
                     std::span<QRadioButton* const>(RadioDHAU), std::span<QRadioButton* const>(RadioHDU)})
    for (QRadioButton* button : group) connect(button, &QRadioButton::toggled, this, toggled);
  connect(CheckOmitCostItem, &QCheckBox::toggled, this, changed);
}

void TfmClientInfo::ControlChange() {
  if (!Filling) MarkModified();
}

void TfmClientInfo::FormShow() {
  if (Laid.Renew(this)) LayOut();
  RecordToControls();
  EditLastName->setFocus();
}

void TfmClientInfo::FormHide() {
  ControlsToRecord();
}

void TfmClientInfo::ControlsToRecord() {
  CopyControlsInto(ClientRecord);
  for (QLineEdit* edit : {EditLastName, EditFirstName, EditMI, EditDOB, EditID, EditTestDate, EditClinician})
    RememberStoredText(edit);
  CommentsMemo->RememberStoredText();
}

void TfmClientInfo::CopyControlsInto(TClientRecord& r) const {
  CopyFieldText(r.LastName, EditLastName);
  CopyFieldText(r.FirstName, EditFirstName);
  CopyFieldText(r.MI, EditMI);
  CopyFieldText(r.DOB, EditDOB);
  CopyFieldText(r.ID, EditID);
  CopyFieldText(r.TestDate, EditTestDate);
  CopyFieldText(r.Clinician, EditClinician);
  CommentsMemo->CopyInto(r.Comments);
  SetGroupField(r.CHAE, RadioCHAE);
  SetGroupField(r.THAE, RadioTHAE);
  SetGroupField(r.DHAU, RadioDHAU);
  SetGroupField(r.HDU, RadioHDU);
  r.OmitCostItem = CheckOmitCostItem->isChecked() ? 1 : 0;
}

void TfmClientInfo::RecordToControls() {
  TFillingScope filling(Filling);
  const TClientRecord& r = ClientRecord;
  ShowFieldText(EditLastName, r.LastName);
  ShowFieldText(EditFirstName, r.FirstName);
  ShowFieldText(EditMI, r.MI);
  ShowFieldText(EditDOB, r.DOB);
  ShowFieldText(EditID, r.ID);
  ShowFieldText(EditClinician, r.Clinician);
  ShowFieldText(EditTestDate, r.TestDate);
  // A text longer than its box shows its start, where an ID or a name begins.
  for (QLineEdit* edit : {EditLastName, EditFirstName, EditMI, EditID, EditDOB, EditClinician, EditTestDate})
    edit->setCursorPosition(0);
  CommentsMemo->SetFieldValue(ReadTextField(r.Comments));
  CheckRadio(RadioCHAE, r.CHAE);
  CheckRadio(RadioTHAE, r.THAE);
  CheckRadio(RadioDHAU, r.DHAU);
  CheckRadio(RadioHDU, r.HDU);
  CheckOmitCostItem->setChecked(r.OmitCostItem != 0);
}

void TfmClientInfo::LayOut() {
  const QRect area = WorkArea();
  const double H = area.height() - 100;
  const double W = area.width();
  const double u = WidthUnit(area.width());
  const double v = H / 438;

  // Every control but the title has the page's font; both are as made
  // unless the work area or the screen has changed since.
  const TFontArea fonts = FontArea(this);
  setFont(ControlFont(fonts));
  Label1->setFont(TitleFont(fonts));

  PlaceLabel(Label1, Trunc(0.015 * W), Trunc(0.011 * H));

  // Edit boxes are as high as their font needs; only their place and width scale.
  auto placeEdit = [](QLineEdit* edit, double left, double top, double width) {
    edit->setGeometry(Trunc(left), Trunc(top), Trunc(width), edit->sizeHint().height());
  };
  PlaceLabel(Label2, Trunc(0.016 * W), Trunc(0.093 * H));
  placeEdit(EditLastName, 0.119 * W, 0.089 * H, 139 * u);
  PlaceLabel(Label3, Trunc(0.333 * W), Trunc(0.093 * H));
  placeEdit(EditFirstName, 0.435 * W, 0.089 * H, 128 * u);
  PlaceLabel(Label4, Trunc(0.631 * W), Trunc(0.093 * H));
  placeEdit(EditMI, 0.662 * W, 0.089 * H, 23 * u);
  PlaceLabel(Label5, Trunc(0.713 * W), Trunc(0.093 * H));
  placeEdit(EditID, 0.755 * W, 0.089 * H, 29 * u);
  PlaceLabel(Label18, Trunc(0.02 * W), Trunc(0.164 * H));
  placeEdit(EditDOB, 0.115 * W, 0.16 * H, 79 * u);
  PlaceLabel(Label6, Trunc(0.25 * W), Trunc(0.164 * H));
  placeEdit(EditClinician, 0.332 * W, 0.16 * H, 167 * u);
  PlaceLabel(Label7, Trunc(0.59 * W), Trunc(0.164 * H));
  placeEdit(EditTestDate, 0.69 * W, 0.16 * H, 79 * u);
  PlaceLabel(Label8, Trunc(0.021 * W), Trunc(0.242 * H));
  CommentsMemo->setGeometry(Trunc(0.021 * W), Trunc(0.291 * H), Trunc(607 * u), Trunc(67 * v));

  const int groupTop = Trunc(0.46 * H);
  const int groupHeight = Trunc(130 * v);
  GroupBox1->setGeometry(Trunc(0.015 * W), groupTop, Trunc(157 * u), groupHeight);
  GroupBox4->setGeometry(Trunc(0.248 * W), groupTop, Trunc(157 * u), groupHeight);
  GroupBox2->setGeometry(Trunc(0.48 * W), groupTop, Trunc(163 * u), groupHeight);
  GroupBox3->setGeometry(Trunc(0.72 * W), groupTop, Trunc(171 * u), groupHeight);
  LayOutRadioGroup(GroupBox1, RadioCHAE, 5);
  LayOutRadioGroup(GroupBox4, RadioTHAE, 5);
  LayOutRadioGroup(GroupBox2, RadioDHAU, 10);
  LayOutRadioGroup(GroupBox3, RadioHDU, 10);

  PlaceCheckable(CheckOmitCostItem, Trunc(0.015 * W), Trunc(0.81 * H), Trunc(1.5 * GroupBox1->width()), Trunc(17 * v));
}

}  // namespace vorn
