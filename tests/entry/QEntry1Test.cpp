/*
 * Drives the batch entry page through its widgets, by mouse, keyboard and accessibility interface,
 * and checks the controls against the global ClientRecord. Show loads the record into the controls
 * and lays them out, and Hide writes them back and scores the answers, so a test sets record
 * fields before Show and reads stored results after Hide. Controls are found by object name, which
 * makes those names part of what is tested. Items count from 1 while Responses counts from 0, so
 * item 5 is Responses[4]. Modified tells a user's change from mere loading.
 */
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/TextFields.h"
#include "entry/QEntry1.h"
#include "tests/entry/PageFixture.h"
#include "tests/support/TempDir.h"

namespace vorn::test {
namespace {

class BatchEntryTest : public PageTest {
 protected:
  // Built together with the fixture, so before SetUp fixes the date, the screen and a new record:
  // what a test sees of those comes from Show. Host is a base class member, so it exists before
  // this child and outlives it.
  TfmBatchEntry Page{&Host};

  // The answer button of item `item` (1 to 15) and letter `letter`.
  QToolButton* Answer(int item, char letter) {
    // Item 14 and letter 'G' give "AnswerButton14G". A name that isn't found is reported by Child
    // as a test failure.
    return Child<QToolButton>(Page, QString("AnswerButton%1%2").arg(item).arg(QChar(letter)));
  }
  // The letters of an item's buttons that are down.
  QString Down(int item) {
    // Gathers every button that is down instead of stopping at the first. If C and E of one row
    // were both down the result would be "CE", so comparing with "E" also proves that the row
    // holds a single answer.
    QString letters;
    for (char letter = 'A'; letter <= 'G'; ++letter)
      if (Answer(item, letter)->isChecked()) letters += QChar(letter);
    return letters;
  }
  QComboBox* List(const char* name) { return Child<QComboBox>(Page, name); }
  QCheckBox* Check(const char* name) { return Child<QCheckBox>(Page, name); }
  QRadioButton* Radio(const char* name) { return Child<QRadioButton>(Page, name); }
  QLineEdit* Edit(const char* name) { return Child<QLineEdit>(Page, name); }
};

// The order matters: entry k names the check box for the k-th flag counted from DirectMic in the
// record. DistinctRecord sets the flags by that index and the test below reads the boxes by it.
const char* const FeatureNames[12] = {"CheckDirectMic",     "CheckMultiProgram", "CheckMultiChannel", "CheckTCoil",
                                      "CheckRemoteControl", "CheckMultipleMic",  "CheckPeakClip",     "CheckCompLimit",
                                      "CheckTILL",          "CheckWDRC",         "CheckBILL",         "CheckOther"};

TEST_F(BatchEntryTest, NewRecordShowsNoAnswersNoTypeBinauralAndNoFeatures) {
  Show(Page);
  for (int item = 1; item <= ItemCount; ++item) EXPECT_EQ(Down(item), "") << item;
  EXPECT_EQ(List("ChooseRightEarHAType")->currentText(), "None");
  EXPECT_EQ(List("ChooseLeftEarHAType")->currentText(), "None");
  EXPECT_TRUE(Radio("ChooseBinaural")->isChecked());
  for (const char* name : FeatureNames) EXPECT_FALSE(Check(name)->isChecked()) << name;
  EXPECT_EQ(Child<QLabel>(Page, "Label1")->text(), "** Not applicable if omit cost item selected");
  EXPECT_EQ(Child<QLabel>(Page, "Label1")->parentWidget(), &Page);
  // Filling the controls from the record must not pass for an edit by the user.
  EXPECT_EQ(Modified, 0);
}

// A record in which every field the page edits holds a value of its own.
TClientRecord DistinctRecord() {
  // The values differ between the ears and between fields, so two controls wired to each other's
  // field would show up.
  TClientRecord r = FullRecord();
  WriteTextField(r.RightEarMake, "RMake");
  WriteTextField(r.RightEarModel, "RModel");
  WriteTextField(r.RightEarSerial, "RSerial");
  WriteTextField(r.RightEarFitDate, "RFit");
  WriteTextField(r.LeftEarMake, "LMake");
  WriteTextField(r.LeftEarModel, "LModel");
  WriteTextField(r.LeftEarSerial, "LSerial");
  WriteTextField(r.LeftEarFitDate, "LFit");
  // These two show as "CIC" and "ITC" in the lists.
  r.RightEarHAType = 1;
  r.LeftEarHAType = 3;
  r.Binaural = 0;
  // Walks the flags as an array, which relies on twelve std::int32_t fields lying one after
  // another from DirectMic in the order of FeatureNames. Here k = 0, 3, 6 and 9 are set:
  // CheckDirectMic, CheckTCoil, CheckPeakClip and CheckWDRC. A flag moved or inserted in the
  // record needs the same change in the list.
  std::int32_t* flags = &r.DirectMic;
  for (int k = 0; k < 12; ++k) flags[k] = k % 3 == 0 ? 1 : 0;  // 1, 4, 7, 10 of the list
  WriteTextField(r.OtherText, "Other text");
  r.HearsWell = 1;
  // Hiding the page scores the record. Without scoring here first, the byte comparison after Hide
  // could differ in the scores although the page changed no field.
  ScoreRecord(r);
  return r;
}

TEST_F(BatchEntryTest, EachFieldShowsInItsOwnControlAndGoesBackUnchanged) {
  ClientRecord = DistinctRecord();
  const TClientRecord before = ClientRecord;
  Show(Page);
  // EditOther must show its text even though CheckOther, k = 11, is off in this record.
  const std::pair<const char*, const char*> texts[] = {
      {"EditRightEarMake", "RMake"},    {"EditRightEarModel", "RModel"}, {"EditRightEarSerial", "RSerial"},
      {"EditRightEarFitDate", "RFit"},  {"EditLeftEarMake", "LMake"},    {"EditLeftEarModel", "LModel"},
      {"EditLeftEarSerial", "LSerial"}, {"EditLeftEarFitDate", "LFit"},  {"EditOther", "Other text"},
  };
  for (auto [name, text] : texts) EXPECT_EQ(Edit(name)->text(), text) << name;
  EXPECT_EQ(List("ChooseRightEarHAType")->currentText(), "CIC");
  EXPECT_EQ(List("ChooseLeftEarHAType")->currentText(), "ITC");
  EXPECT_TRUE(Radio("ChooseMonaural")->isChecked());
  for (int k = 0; k < 12; ++k) EXPECT_EQ(Check(FeatureNames[k])->isChecked(), k % 3 == 0) << FeatureNames[k];
  EXPECT_TRUE(Check("CheckHearsWell")->isChecked());
  for (int item = 1; item <= ItemCount; ++item)
    EXPECT_EQ(Down(item), QString(QChar(before.Responses[item - 1]))) << item;

  Hide(Page);
  // Comparing the whole record's bytes also catches a change to a field that has no control on the
  // page.
  EXPECT_EQ(RecordBytes(ClientRecord), RecordBytes(before));
  EXPECT_EQ(Modified, 0);
}

TEST_F(BatchEntryTest, ARowHoldsAtMostOneAnswerAndCanBeLeftEmpty) {
  Show(Page);
  QTest::mouseClick(Answer(5, 'C'), Qt::LeftButton);
  QTest::mouseClick(Answer(5, 'E'), Qt::LeftButton);
  EXPECT_EQ(Down(5), "E");
  // The exclusion works within a row; the neighbouring row is untouched.
  EXPECT_EQ(Down(4), "");
  Hide(Page);
  EXPECT_EQ(ClientRecord.Responses[4], 'E');

  Show(Page);
  // A click on the answer that is already down raises it, which a plain exclusive button group
  // would not allow. The empty row is stored as a space.
  QTest::mouseClick(Answer(5, 'E'), Qt::LeftButton);
  EXPECT_EQ(Down(5), "");
  Hide(Page);
  EXPECT_EQ(ClientRecord.Responses[4], ' ');
}

TEST_F(BatchEntryTest, HidingThePageScoresTheAnswers) {
  Show(Page);
  for (int item = 1; item <= ItemCount; ++item) QTest::mouseClick(Answer(item, 'D'), Qt::LeftButton);
  Hide(Page);
  // The copy is taken after Hide and scored again. Scoring a record that is already scored changes
  // nothing, so the bytes agree only if Hide did the scoring.
  TClientRecord expected = ClientRecord;
  ScoreRecord(expected);
  EXPECT_EQ(ClientRecord.Scores[GlobalBlock].Count, expected.Scores[GlobalBlock].Count);
  // Guards against both counts being zero, which would satisfy the comparison above without any
  // answer having been scored.
  EXPECT_GT(ClientRecord.Scores[GlobalBlock].Count, 0);
  EXPECT_EQ(RecordBytes(ClientRecord), RecordBytes(expected));
}

TEST_F(BatchEntryTest, OmittedCostItemHidesItsButtonsAndKeepsItsAnswer) {
  // An answer is stored before the item is omitted, so the test can tell hiding the row from
  // erasing it.
  ClientRecord.Responses[CostItem - 1] = 'G';
  ClientRecord.OmitCostItem = 1;
  Show(Page);
  for (char letter = 'A'; letter <= 'G'; ++letter) EXPECT_TRUE(Answer(14, letter)->isHidden()) << letter;
  EXPECT_FALSE(Answer(13, 'A')->isHidden());
  const auto labels = Page.findChildren<QLabel*>();
  // The label is looked up by its text, so this checks the wording and the visibility together.
  // The "**" ties it to the footnote in Label1.
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
    return label->text() == "14. ** Reasonable cost..." && !label->isHidden();
  }));
  Hide(Page);
  // The hidden answer survives the round trip, so including the item again brings the G back
  // below.
  EXPECT_EQ(ClientRecord.Responses[CostItem - 1], 'G');

  ClientRecord.OmitCostItem = 0;
  Show(Page);
  EXPECT_FALSE(Answer(14, 'G')->isHidden());
  EXPECT_EQ(Down(14), "G");
}

TEST_F(BatchEntryTest, ValuesOutOfRangeShowNothingAndStoreAsNothing) {
  // This first round leaves ChooseBinaural checked on the page. Loading Binaural = 0 afterwards
  // must therefore really switch the pair, not just find it in its initial state.
  Show(Page);  // binaural, as a new record
  Hide(Page);
  // A lower-case letter does not count as its capital, and 'H' is the first letter past the last
  // button.
  ClientRecord.Responses[2] = 'a';
  ClientRecord.Responses[3] = 'H';
  ClientRecord.RightEarHAType = 9;
  ClientRecord.LeftEarHAType = -3;
  ClientRecord.Binaural = 0;
  Show(Page);
  EXPECT_EQ(Down(3), "");
  EXPECT_EQ(Down(4), "");
  EXPECT_EQ(List("ChooseRightEarHAType")->currentIndex(), -1);
  EXPECT_EQ(List("ChooseLeftEarHAType")->currentIndex(), -1);
  EXPECT_TRUE(Radio("ChooseMonaural")->isChecked());
  EXPECT_FALSE(Radio("ChooseBinaural")->isChecked());
  Hide(Page);
  EXPECT_EQ(ClientRecord.Responses[2], ' ');
  EXPECT_EQ(ClientRecord.Responses[3], ' ');
  // Both bad types, 9 and -3, show as no selection and come back as the list's index for that, -1;
  // the original numbers are not kept.
  EXPECT_EQ(ClientRecord.RightEarHAType, -1);
  EXPECT_EQ(ClientRecord.LeftEarHAType, -1);
  EXPECT_EQ(ClientRecord.Binaural, 0);
}

TEST_F(BatchEntryTest, NameLabelJoinsTheNames) {
  struct Case {
    const char *Last, *First, *Initial, *Shown;
  };
  // An empty last name drops the comma too, while an empty initial leaves the space before it. In
  // the last case the field holds the single byte 0xFC, which must show as a u with an umlaut, and
  // "<b>" must appear as typed, not as markup.
  const Case cases[] = {
      {"Lane", "Ruth", "Q", "Lane, Ruth Q"},
      {"", "Ruth", "Q", "Ruth Q"},
      {"Lane", "Ruth", "", "Lane, Ruth "},
      {"M\xfcller<b>", "Anna", "K", "M\u00fcller<b>, Anna K"},
  };
  auto* label = Child<QLabel>(Page, "NameLabel");
  for (const Case& c : cases) {
    WriteTextField(ClientRecord.LastName, c.Last);
    WriteTextField(ClientRecord.FirstName, c.First);
    WriteTextField(ClientRecord.MI, c.Initial);
    Show(Page);
    EXPECT_EQ(label->text(), QString::fromUtf8(c.Shown));
    Hide(Page);
  }
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// The description boxes share the demographics page's boxes, and their notice.
TEST_F(BatchEntryTest, AFullDescriptionBoxBeepsAndSaysWhatItsFieldHolds) {
  Show(Page);
  // The helper needs an empty box and an empty message list. It clears the messages at its end and
  // counts beeps from where they stand, so a second box can follow at once.
  ExpectFullBoxNotice(Edit("EditLeftEarSerial"), 15, "Serial # holds at most 15 characters.");
  ExpectFullBoxNotice(Edit("EditOther"), 14, "Other feature holds at most 14 characters.");
}

TEST_F(BatchEntryTest, DescriptionBoxesTakeNoMoreThanTheirFieldHolds) {
  const std::pair<const char*, int> limits[] = {
      {"EditRightEarMake", 17},    {"EditRightEarModel", 17},  {"EditRightEarSerial", 15},
      {"EditRightEarFitDate", 10}, {"EditLeftEarMake", 17},    {"EditLeftEarModel", 17},
      {"EditLeftEarSerial", 15},   {"EditLeftEarFitDate", 10}, {"EditOther", 14}};
  Show(Page);
  for (auto [name, limit] : limits) {
    // Twenty characters exceed the largest limit, 17, so each box is made to refuse some.
    QTest::keyClicks(Edit(name), QString(20, QChar('m')));
    EXPECT_EQ(Edit(name)->text().size(), limit) << name;
  }
  Hide(Page);
  // All 15 characters come back from the record: the box's limit is what the field can hold, with
  // nothing cut on storing.
  EXPECT_EQ(ReadTextField(ClientRecord.LeftEarSerial), std::string(15, 'm'));
  EXPECT_EQ(ReadTextField(ClientRecord.OtherText), std::string(14, 'm'));
}

TEST_F(BatchEntryTest, EveryUserChangeMarksTheRecordModifiedOnce) {
  struct Change {
    const char* What;
    std::function<void()> Do;
  };
  // Some entries make two changes, such as the two keys of "X1", and must still count as one
  // modification.
  const Change changes[] = {
      {"an answer", [this] { QTest::mouseClick(Answer(1, 'B'), Qt::LeftButton); }},
      {"a model name", [this] { QTest::keyClicks(Edit("EditRightEarModel"), "X1"); }},
      {"a type", [this] { QTest::keyClick(List("ChooseLeftEarHAType"), Qt::Key_Down); }},
      {"the preferred use", [this] { QTest::keyClick(Radio("ChooseMonaural"), Qt::Key_Space); }},
      {"a feature", [this] { QTest::keyClick(Check("CheckTILL"), Qt::Key_Space); }},
      {"the other text", [this] { QTest::keyClicks(Edit("EditOther"), "FM"); }},
      {"hears well", [this] { QTest::keyClick(Check("CheckHearsWell"), Qt::Key_Space); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.What);
    // The page and record carry over from round to round, so both counters restart here. Show then
    // loads what the earlier rounds stored, and that must leave Modified at 0.
    Modified = 0;
    Notifications.Count = 0;
    Show(Page);
    EXPECT_EQ(Modified, 0);
    change.Do();
    EXPECT_EQ(Modified, 1);
    // This click puts the answer down in one round and raises it in the next; either way it is a
    // change.
    QTest::mouseClick(Answer(2, 'C'), Qt::LeftButton);  // more changes post nothing more
    // The notice is posted, not sent, so it is counted once the queue is delivered. Delivering it
    // here also keeps it out of the next round's count.
    EXPECT_EQ(PostedNotifications(), 1);
    Hide(Page);
  }
}

TEST_F(BatchEntryTest, LayoutFollowsTheWorkArea) {
  // Geometry is relative to the control's parent. The larger screen's figures cannot be scaled
  // from the smaller's: GroupBox1 widens from 184 to 345, the 1.875 of the screen, but its height
  // goes from 175 to 256, not the 246 that 1080/768 would give.
  ExpectPlaces(Page, {
                         {{1024, 768}, "AnswerButton5D", {407, 195, 25, 25}},
                         {{1024, 768}, "CheckHearsWell", {277, 429, 0, 19}},
                         {{1024, 768}, "GroupBox1", {618, 54, 184, 175}},
                         {{1024, 768}, "GroupBox2", {812, 54, 184, 175}},
                         {{1024, 768}, "ChooseRightEarHAType", {60, 87, 0, 0}},
                         {{1024, 768}, "GroupBox3", {659, 249, 273, 50}},
                         {{1024, 768}, "GroupBox4", {614, 318, 372, 183}},
                         {{1024, 768}, "CheckCompLimit", {173, 52, 167, 19}},
                         {{1024, 768}, "EditOther", {256, 151, 111, 0}},
                         {{1920, 1080}, "AnswerButton5D", {721, 285, 37, 37}},
                         {{1920, 1080}, "CheckHearsWell", {520, 627, 0, 28}},
                         {{1920, 1080}, "GroupBox1", {1159, 80, 345, 256}},
                         {{1920, 1080}, "ChooseRightEarHAType", {112, 128, 0, 0}},
                         {{1920, 1080}, "GroupBox4", {1152, 467, 698, 268}},
                         {{1920, 1080}, "CheckCompLimit", {326, 76, 314, 29}},
                         {{1920, 1080}, "EditOther", {482, 222, 209, 0}},
                     });

  // ExpectPlaces leaves the last screen of its list set, 1920x1080. The work area must be set
  // before Show, which does the layout.
  SetWorkAreaForTesting(QRect(0, 0, 1024, 768));
  Show(Page);
  EXPECT_EQ(Child<QLabel>(Page, "Label1")->pos(), QPoint(13, 624));
  EXPECT_EQ(Child<QLabel>(Page, "Label1")->font().pointSize(), 11);
  EXPECT_EQ(Child<QLabel>(Page, "NameLabel")->pos(), QPoint(112, 5));
  EXPECT_EQ(Child<QLabel>(Page, "Label27")->pos(), QPoint(723, 30));
  EXPECT_EQ(Answer(5, 'D')->font().pointSize(), 15);
  EXPECT_EQ(Child<QLabel>(Page, "Label19")->pos(), QPoint(7, 87));
  EXPECT_EQ(Child<QLabel>(Page, "Label19")->font().pointSize(), 8);
  // 0.3 h (15) is too low for the 11-point text: the button takes the height its font needs, in its place.
  EXPECT_EQ(Radio("ChooseBinaural")->geometry(), QRect(163, 23, 95, Radio("ChooseBinaural")->sizeHint().height()));
  EXPECT_GT(Radio("ChooseBinaural")->height(), 15);
  EXPECT_EQ(Radio("ChooseBinaural")->font().pointSize(), 11);
  SetWorkAreaForTesting(QRect(0, 0, 1920, 1080));
  // The page is still visible here, so this also checks that showing it again lays it out anew
  // with new font sizes.
  Show(Page);
  EXPECT_EQ(Answer(5, 'D')->font().pointSize(), 22);
  EXPECT_EQ(Child<QLabel>(Page, "Label19")->font().pointSize(), 13);
}

// The clinician keys the paper form in without the mouse: the grid is one
// stop of the Tab chain, the arrows move in it, Space puts an answer down or
// up, and a letter answers the row and moves on to the next.
TEST_F(BatchEntryTest, TheGridIsKeyedInFromTheKeyboard) {
  // The omitted item keeps an F, so the string compared at the end shows that keying passes over
  // the row without overwriting it.
  ClientRecord.OmitCostItem = 1;
  ClientRecord.Responses[CostItem - 1] = 'F';
  Show(Page);
  // Looks up the focus at each press, so a run of keys follows the focus from button to button as
  // it would for a user.
  auto key = [this](Qt::Key k) { QTest::keyClick(Page.focusWidget(), k); };
  ASSERT_EQ(Page.focusWidget(), Answer(1, 'A'));
  key(Qt::Key_Up);  // the first row stays
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  EXPECT_EQ(Page.focusWidget(), Answer(1, 'C'));
  key(Qt::Key_Space);
  EXPECT_EQ(Down(1), "C");
  EXPECT_EQ(Modified, 1);
  key(Qt::Key_Space);
  EXPECT_EQ(Down(1), "");

  // Thirteen letters answer items 1 to 13, and the B then lands on item 15. The G below replaces
  // that B, and with the kept F of item 14 the record reads "CDEFGABCDEFGA", "F", "G".
  const QString letters =
      "CDEFGABCDEFGA"
      "B";  // items 1 to 13 and 15: the omitted item 14 is passed over
  for (QChar letter : letters) key(static_cast<Qt::Key>(Qt::Key_A + (letter.unicode() - 'A')));
  key(Qt::Key_G);  // on the last row, a second letter changes its answer
  Hide(Page);
  EXPECT_EQ(std::string(ClientRecord.Responses, ItemCount), "CDEFGABCDEFGAFG");
  EXPECT_EQ(Page.focusWidget(), Answer(15, 'G'));

  // Tab leaves the grid at once for the next control, and comes back to the answer it left.
  Show(Page);
  ASSERT_EQ(Page.focusWidget(), Answer(1, 'C'));  // item 1's answer
  // Four steps down from item 1's C reach item 5 in the same column, and Left goes to B. Item 5's
  // answer is G, so the focus is now on a button that is not the answer, and Shift+Tab must return
  // to that button.
  for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left}) key(k);
  ASSERT_EQ(Page.focusWidget(), Answer(5, 'B'));
  QTest::keyClick(Answer(5, 'B'), Qt::Key_Tab);
  EXPECT_EQ(Page.focusWidget(), Check("CheckHearsWell"));
  QTest::keyClick(Check("CheckHearsWell"), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Page.focusWidget(), Answer(5, 'B'));
}

// The WCAG ratio of two colours' relative luminances.
double Contrast(QColor a, QColor b) {
  // Each channel is first turned from its sRGB value back into linear light, then weighted by the
  // eye's sensitivity to red, green and blue.
  auto luminance = [](QColor c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  double la = luminance(a), lb = luminance(b);
  // The lighter colour goes on top, so the order of arguments does not matter. Equal colours give
  // 1, and black on white gives 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(BatchEntryTest, TheChosenAnswerStandsOutAndThePageSaysWhatTheLettersMean) {
  ClientRecord.Responses[4] = 'D';
  // Gives the page the host's full size, so the grabbed image and the legend check below cover the
  // area a user would see.
  Page.setGeometry(Host.rect());
  Show(Page);
  const QImage page = Page.grab().toImage();
  auto face = [&](char letter) {
    QToolButton* button = Answer(5, letter);
    // Samples the button's face near its left edge, clear of the centred letter. The geometry is
    // used directly as image coordinates, which holds while the buttons sit directly on the page
    // and the device pixel ratio is 1.
    return page.pixelColor(button->geometry().topLeft() + QPoint(3, button->height() / 2));
  };
  // 3:1 is the WCAG minimum for telling parts of a control apart.
  for (char neighbour : {'C', 'E'}) EXPECT_GE(Contrast(face('D'), face(neighbour)), 3.0) << neighbour;

  auto* legend = Child<QLabel>(Page, "AnswerLegend");
  EXPECT_TRUE(legend->isVisible());
  for (const char* meaning : {"A = Not at All", "D = Medium", "G = Tremendously"})
    EXPECT_TRUE(legend->text().contains(meaning)) << meaning;
  EXPECT_TRUE(Page.rect().contains(legend->geometry()));
}

QAccessibleInterface* Accessible(QObject* object) {
  // Qt keeps the interface in its own cache and owns it, so callers must not delete it.
  return QAccessible::queryAccessibleInterface(object);
}

// A screen reader names each type list by its ear, not by the type it shows,
// and still reads the type as its value and the choices under it.
TEST_F(BatchEntryTest, TheTypeListsAreNamedByTheirEar) {
  // The left list shows item 2 and the right one "None", so the two values differ and neither
  // matches the spoken name.
  ClientRecord.LeftEarHAType = 2;
  Show(Page);
  for (const auto& [name, spoken] :
       {std::pair{"ChooseRightEarHAType", "Right ear type"}, std::pair{"ChooseLeftEarHAType", "Left ear type"}}) {
    SCOPED_TRACE(name);
    QAccessibleInterface* list = Accessible(List(name));
    EXPECT_EQ(list->role(), QAccessible::ComboBox);
    EXPECT_EQ(list->text(QAccessible::Name), spoken);
    EXPECT_EQ(list->text(QAccessible::Value), List(name)->currentText());
    // The one child is the list's popup view, through which the reader reaches the choices.
    ASSERT_EQ(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->object(), List(name)->view());
    EXPECT_EQ(list->indexOfChild(list->child(0)), 0);
  }
  EXPECT_EQ(Accessible(List("ChooseLeftEarHAType"))->text(QAccessible::Value),
            List("ChooseLeftEarHAType")->itemText(2));
}

// Each answer is a radio button to the reader, named with its question;
// pressed through the reader it does what a click does.
TEST_F(BatchEntryTest, TheReaderOffersEachAnswerAsARadioButtonOfItsQuestion) {
  Show(Page);
  QAccessibleInterface* answer = Accessible(Answer(5, 'D'));
  EXPECT_EQ(answer->role(), QAccessible::RadioButton);
  EXPECT_EQ(answer->text(QAccessible::Name), "Question 5, answer D, Medium");
  EXPECT_EQ(answer->text(QAccessible::Description), QString("Question 5: ") + ItemWordings[4]);
  EXPECT_TRUE(answer->state().checkable);
  EXPECT_FALSE(answer->state().checked);

  QTest::mouseClick(Answer(5, 'B'), Qt::LeftButton);
  // The click on B has already marked the record, so the flag is cleared to see the reader's press
  // mark it by itself.
  Modified = 0;
  ASSERT_NE(answer->actionInterface(), nullptr);
  answer->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(answer->state().checked);
  EXPECT_EQ(Down(5), "D");
  EXPECT_EQ(Modified, 1);
  // A second press raises the answer, as a second click does, and the row is stored empty.
  answer->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(Down(5), "");
  Hide(Page);
  EXPECT_EQ(ClientRecord.Responses[4], ' ');
}

}  // namespace
}  // namespace vorn::test
