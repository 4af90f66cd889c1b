/*
 * Tests the client information page: what it loads from ClientRecord when shown, what it writes
 * back when hidden, and what it lets the user enter in between. Most tests follow that path,
 * calling Show, changing controls and calling Hide before they look at the record, since the
 * fields are not stored earlier. Text is limited by what a record field can hold in Windows-1252
 * bytes, and refused input is observed through the beep count and status messages. The layout
 * tests set a work area first and then show the page.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include "core/TextFields.h"
#include "entry/Page1.h"
#include "platform/Beep.h"
#include "tests/entry/PageFixture.h"
#include "tests/support/TempDir.h"

namespace vorn::test {
namespace {

class ClientInfoTest : public PageTest {
 protected:
  TfmClientInfo Page{&Host};

  QLineEdit* Edit(const char* name) { return Child<QLineEdit>(Page, name); }
  // Buttons are named from 1, while the record stores choices from 0: RadioCHAEOption2 stands for
  // CHAE = 1.
  QRadioButton* Radio(const QString& name) { return Child<QRadioButton>(Page, name); }
  QPlainTextEdit* Memo() { return Child<QPlainTextEdit>(Page, "CommentsMemo"); }
  QCheckBox* OmitCost() { return Child<QCheckBox>(Page, "CheckOmitCostItem"); }
};

const char* const EditNames[] = {"EditLastName", "EditFirstName", "EditMI",      "EditID",
                                 "EditDOB",      "EditClinician", "EditTestDate"};

TEST_F(ClientInfoTest, NewRecordShowsEmptyBoxesTodayAndTheFirstChoices) {
  Show(Page);
  // EditTestDate alone starts filled. Comparing with a std::string compares the text; two const
  // char pointers would compare addresses.
  for (const char* name : EditNames)
    EXPECT_EQ(Edit(name)->text(), name == std::string("EditTestDate") ? "03/07/2024" : "") << name;
  EXPECT_TRUE(Memo()->toPlainText().isEmpty());
  for (const char* group : {"RadioCHAEOption", "RadioTHAEOption", "RadioDHAUOption", "RadioHDUOption"}) {
    EXPECT_TRUE(Radio(QString(group) + "1")->isChecked()) << group;
    EXPECT_FALSE(Radio(QString(group) + "2")->isChecked()) << group;
  }
  EXPECT_FALSE(OmitCost()->isChecked());
  EXPECT_EQ(Page.focusWidget(), Edit("EditLastName"));
  // The page fills in the test date by itself, which must not count as a change by the user.
  EXPECT_EQ(Modified, 0);
}

TEST_F(ClientInfoTest, EachFieldShowsInItsOwnControlAndGoesBackUnchanged) {
  ClientRecord = FullRecord();
  // The copy is compared byte for byte after Hide. Merely looking at a record must not alter it,
  // not even through the conversion of the name to UTF-8 or of the comment's line breaks.
  const TClientRecord before = ClientRecord;
  Show(Page);
  EXPECT_EQ(Edit("EditLastName")->text(), QString::fromUtf8("M\u00fcller"));
  EXPECT_EQ(Edit("EditFirstName")->text(), "Anna");
  EXPECT_EQ(Edit("EditMI")->text(), "K");
  EXPECT_EQ(Edit("EditDOB")->text(), "04/12/1941");
  EXPECT_EQ(Edit("EditID")->text(), "A-1007");
  EXPECT_EQ(Edit("EditClinician")->text(), "Dr. Smith, Jones");
  EXPECT_EQ(Memo()->toPlainText(), "Line one\nLine \"two\"");
  EXPECT_TRUE(Radio("RadioCHAEOption3")->isChecked());
  EXPECT_TRUE(Radio("RadioTHAEOption4")->isChecked());
  EXPECT_TRUE(Radio("RadioDHAUOption2")->isChecked());
  EXPECT_TRUE(Radio("RadioHDUOption5")->isChecked());

  Hide(Page);
  EXPECT_EQ(RecordBytes(ClientRecord), RecordBytes(before));
  EXPECT_EQ(Modified, 0);
}

TEST_F(ClientInfoTest, ControlsGoToTheirFieldsAndNothingElseChanges) {
  // The responses and RightEarMake have no control on this page. They get recognisable values so
  // that the final comparison notices if writing back touches them.
  std::memset(ClientRecord.Responses, 'B', sizeof ClientRecord.Responses);
  WriteTextField(ClientRecord.RightEarMake, "Keep");
  TClientRecord expected = ClientRecord;
  Show(Page);
  Edit("EditLastName")->setText("Lane");
  Edit("EditFirstName")->setText("Ruth");
  Edit("EditMI")->setText("Q");
  Edit("EditID")->setText("77");
  Edit("EditDOB")->setText("1/2/1950");
  Edit("EditClinician")->setText("Ross");
  // Any text is taken as a test date here and stored as typed; the page does not insist on a valid
  // date.
  Edit("EditTestDate")->setText("today");
  Radio("RadioCHAEOption2")->setChecked(true);
  Radio("RadioTHAEOption3")->setChecked(true);
  Radio("RadioDHAUOption4")->setChecked(true);
  Radio("RadioHDUOption2")->setChecked(true);
  OmitCost()->setChecked(true);
  Hide(Page);

  WriteTextField(expected.LastName, "Lane");
  WriteTextField(expected.FirstName, "Ruth");
  WriteTextField(expected.MI, "Q");
  WriteTextField(expected.ID, "77");
  WriteTextField(expected.DOB, "1/2/1950");
  WriteTextField(expected.Clinician, "Ross");
  WriteTextField(expected.TestDate, "today");
  // Each choice is one less than its button's number, so option 4 of DHAU is stored as 3.
  expected.CHAE = 1;
  expected.THAE = 2;
  expected.DHAU = 3;
  expected.HDU = 1;
  expected.OmitCostItem = 1;
  EXPECT_EQ(RecordBytes(ClientRecord), RecordBytes(expected));
}

// The values lie outside the button ranges, 7 against five buttons and -1 against four. With no
// button checked there is no choice to write, and Hide has to leave the field alone instead of
// storing a default.
TEST_F(ClientInfoTest, AChoiceOutOfRangeShowsNoButtonAndIsKept) {
  ClientRecord.HDU = 7;
  ClientRecord.CHAE = -1;
  Show(Page);
  for (int k = 1; k <= 5; ++k) EXPECT_FALSE(Radio(QString("RadioHDUOption%1").arg(k))->isChecked()) << k;
  for (int k = 1; k <= 4; ++k) EXPECT_FALSE(Radio(QString("RadioCHAEOption%1").arg(k))->isChecked()) << k;
  Hide(Page);
  EXPECT_EQ(ClientRecord.HDU, 7);
  EXPECT_EQ(ClientRecord.CHAE, -1);
}

TEST_F(ClientInfoTest, EditBoxesTakeNoMoreThanTheirFieldHolds) {
  const std::pair<const char*, int> limits[] = {{"EditLastName", 17}, {"EditFirstName", 17}, {"EditMI", 1},
                                                {"EditID", 10},       {"EditDOB", 10},       {"EditClinician", 24},
                                                {"EditTestDate", 10}};
  Show(Page);
  for (auto [name, limit] : limits) {
    // EditTestDate already holds ten characters, so without clearing it would refuse every key and
    // the test would only measure the date.
    Edit(name)->clear();
    QTest::keyClicks(Edit(name), QString(30, QChar('x')));
    EXPECT_EQ(Edit(name)->text().size(), limit) << name;
  }
  Hide(Page);
  // The full 24 characters come back from the record, so the box's limit matches what the field
  // stores and nothing is cut off on writing.
  EXPECT_EQ(ReadTextField(ClientRecord.Clinician), std::string(24, 'x'));
  EXPECT_EQ(ReadTextField(ClientRecord.ID), std::string(10, 'x'));
}

TEST_F(ClientInfoTest, AFullBoxBeepsOncePerRefusalAndSaysWhatItsFieldHolds) {
  Show(Page);
  ExpectFullBoxNotice(Edit("EditLastName"), 17, "Last Name holds at most 17 characters.");
  ExpectFullBoxNotice(Edit("EditID"), 10, "ID# holds at most 10 characters.");
  ExpectFullBoxNotice(Edit("EditClinician"), 24, "Clinician holds at most 24 characters.");
  ExpectFullBoxNotice(Memo(), 254, "Comments holds at most 254 characters.");
  // A character the record cannot store is refused with its own beep, and no message.
  QLineEdit* mi = Edit("EditMI");
  // The beep count runs on through the test, so each check compares it with a value taken just
  // before.
  const int beeps = WarningBeepCount();
  TypeText(mi, QString::fromUtf8("\u0141"));
  EXPECT_EQ(WarningBeepCount(), beeps + 1);
  EXPECT_TRUE(Notifications.StatusMessages.isEmpty());
}

TEST_F(ClientInfoTest, OnlyWindows1252CharactersCanBeTyped) {
  Show(Page);
  QLineEdit* name = Edit("EditLastName");
  const int beeps = WarningBeepCount();
  TypeText(name, QString::fromUtf8("R\u00e9\u20ac\u0141\u4e2d"));  // é and € fit; Ł and 中 do not
  EXPECT_EQ(name->text(), QString::fromUtf8("R\u00e9\u20ac"));
  // Five characters were typed and three kept, with one beep for each of the two refused.
  EXPECT_EQ(WarningBeepCount(), beeps + 2);
  // Pasted text is refused whole, as in the memo.
  name->insert(QString::fromUtf8("\u0141x"));
  // The "x" alone would have fitted, but one character that cannot be stored refuses the whole
  // insertion.
  EXPECT_EQ(name->text(), QString::fromUtf8("R\u00e9\u20ac"));
  Hide(Page);
  // Each character takes one byte in the record: é is 0xE9 and € is 0x80.
  EXPECT_EQ(ReadTextField(ClientRecord.LastName), "R\xe9\x80");
}

// The memo works with single line breaks, the record with CR LF. The conversion must go both ways,
// or the comment would change each time the page is opened.
TEST_F(ClientInfoTest, CommentLinesAreStoredWithCrLfAndShownAgain) {
  Show(Page);
  QTest::keyClicks(Memo(), "one");
  QTest::keyClick(Memo(), Qt::Key_Return);
  QTest::keyClicks(Memo(), "two");
  QTest::keyClick(Memo(), Qt::Key_Return, Qt::ShiftModifier);  // no soft breaks in the record
  QTest::keyClicks(Memo(), "three");
  Hide(Page);
  EXPECT_EQ(ReadTextField(ClientRecord.Comments), "one\r\ntwo\r\nthree");

  // Emptied while the page is hidden, so the text seen after Show can only have come from the
  // record.
  Memo()->clear();
  Show(Page);
  EXPECT_EQ(Memo()->toPlainText(), "one\ntwo\nthree");
  // Counting blocks shows that the break made with Shift+Return has come back as an ordinary line
  // break too.
  EXPECT_EQ(Memo()->blockCount(), 3);
}

TEST_F(ClientInfoTest, CommentLimitCountsEachLineBreakAsTwoBytes) {
  Show(Page);
  QTest::keyClicks(Memo(), QString(250, QChar('c')));
  QTest::keyClick(Memo(), Qt::Key_Return);  // 252 bytes
  QTest::keyClicks(Memo(), "dddd");         // room for two
  QTest::keyClick(Memo(), Qt::Key_Return);  // no room for another break
  // 250 characters and a break make 252 bytes, and two of the four d's fill the limit of 254. The
  // last Return would need two more bytes and is refused.
  EXPECT_EQ(Memo()->toPlainText(), QString(250, QChar('c')) + "\ndd");
}

TEST_F(ClientInfoTest, CommentsAreCutToTheRoomLeftOrRefusedWhenTheRecordCannotHoldThem) {
  Show(Page);
  Memo()->setPlainText(QString(250, QChar('c')));
  // setPlainText leaves the cursor at the start, so it is moved to make the pasted text follow the
  // 250 characters.
  Memo()->moveCursor(QTextCursor::End);
  const int beeps = WarningBeepCount();
  TypeText(Memo(), QString::fromUtf8("\u0141"));
  QGuiApplication::clipboard()->setText(QString::fromUtf8("\u0141ab"));
  Memo()->paste();
  EXPECT_EQ(Memo()->toPlainText(), QString(250, QChar('c')));
  // One beep for the typed character and one for the paste, which is refused whole although "ab"
  // would have fitted.
  EXPECT_EQ(WarningBeepCount(), beeps + 2);

  QGuiApplication::clipboard()->setText("x\r\nyz");
  Memo()->paste();
  Hide(Page);
  // Four bytes were free: x takes one, the line break two and y one. Only z is cut off, so text
  // that can be stored is shortened, not refused.
  EXPECT_EQ(ReadTextField(ClientRecord.Comments), std::string(250, 'c') + "x\r\ny");
}

TEST_F(ClientInfoTest, EveryUserChangeMarksTheRecordModifiedOnce) {
  struct Change {
    const char* What;
    std::function<void()> Do;
  };
  const Change changes[] = {
      {"typing a name", [this] { QTest::keyClick(Edit("EditLastName"), Qt::Key_A); }},
      {"Backspace",
       [this] {
         // Backspace needs something before the cursor to delete; the date filled in by the page
         // provides it.
         QTest::keyClick(Edit("EditTestDate"), Qt::Key_End);
         QTest::keyClick(Edit("EditTestDate"), Qt::Key_Backspace);
       }},
      {"typing a comment", [this] { QTest::keyClick(Memo(), Qt::Key_B); }},
      {"a radio button", [this] { QTest::keyClick(Radio("RadioDHAUOption2"), Qt::Key_Space); }},
      {"the omit box", [this] { QTest::keyClick(OmitCost(), Qt::Key_Space); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.What);
    // Both are reset before each Show, so every kind of change has to set the mark by itself, and
    // a mark set by Show alone is caught too.
    Modified = 0;
    Notifications.Count = 0;
    Show(Page);
    EXPECT_EQ(Modified, 0);
    change.Do();
    EXPECT_EQ(Modified, 1);
    QTest::keyClick(Edit("EditFirstName"), Qt::Key_Z);  // more changes post nothing more
    // The extra key in another box must not post again: one notification tells that the record is
    // now modified, not how often it was changed.
    EXPECT_EQ(PostedNotifications(), 1);
    Hide(Page);
  }
}

TEST_F(ClientInfoTest, OmitCostItemReachesTheRecordWhenThePageIsHidden) {
  Show(Page);
  QTest::keyClick(OmitCost(), Qt::Key_Space);
  // The key press has changed only the box; the field keeps its old value until Hide writes the
  // page back.
  EXPECT_EQ(ClientRecord.OmitCostItem, 0);
  Hide(Page);
  EXPECT_EQ(ClientRecord.OmitCostItem, 1);
}

TEST_F(ClientInfoTest, LayoutFollowsTheWorkArea) {
  // Widths grow with the work area's width, so the memo goes from 893 to 893 * 1920 / 1024 = 1674.
  // The x position of RadioHDUOption5 within its group stays at 10 on both screens.
  ExpectPlaces(Page, {
                         {{1024, 768}, "EditLastName", {121, 59, 204, 0}},
                         {{1024, 768}, "EditClinician", {339, 106, 245, 0}},
                         {{1024, 768}, "CommentsMemo", {21, 194, 893, 102}},
                         {{1024, 768}, "GroupBox3", {737, 307, 251, 198}},
                         {{1024, 768}, "RadioHDUOption5", {10, 159, 238, 33}},
                         {{1024, 768}, "RadioCHAEOption2", {5, 67, 218, 39}},
                         {{1024, 768}, "CheckOmitCostItem", {15, 541, 345, 25}},
                         {{1920, 1080}, "EditLastName", {228, 87, 383, 0}},
                         {{1920, 1080}, "CommentsMemo", {40, 285, 1674, 149}},
                         {{1920, 1080}, "GroupBox3", {1382, 450, 471, 290}},
                         {{1920, 1080}, "RadioHDUOption5", {10, 239, 447, 48}},
                         {{1920, 1080}, "CheckOmitCostItem", {28, 793, 649, 0}},
                     });

  SetWorkAreaForTesting(QRect(0, 0, 1024, 768));
  Show(Page);
  EXPECT_EQ(Child<QLabel>(Page, "Label1")->pos(), QPoint(15, 7));
  EXPECT_EQ(Child<QLabel>(Page, "Label1")->font().pointSize(), 17);
  EXPECT_TRUE(Child<QLabel>(Page, "Label1")->font().bold());
  EXPECT_EQ(Edit("EditLastName")->font().pointSize(), 14);
  EXPECT_EQ(Radio("RadioHDUOption1")->font().pointSize(), 14);
  EXPECT_EQ(Edit("EditLastName")->font().family(), "Arial");
  SetWorkAreaForTesting(QRect(0, 0, 1920, 1080));
  // Shown again without a Hide in between, the page has to pick up the new work area, fonts
  // included.
  Show(Page);
  EXPECT_EQ(Child<QLabel>(Page, "Label1")->font().pointSize(), 33);
  EXPECT_EQ(Edit("EditLastName")->font().pointSize(), 27);
  // Taller text, taller boxes.
  EXPECT_GE(Edit("EditLastName")->height(), Edit("EditLastName")->fontMetrics().height());
}

// The page's fonts follow the work area's width and its groups its height, so
// the work areas that screens give at the scale factors clinics use stand for
// those factors here (the offscreen screen takes a scale factor only at start;
// run under QT_SCALE_FACTOR=2 or QT_FONT_DPI=144, the test holds as well).
TEST_F(ClientInfoTest, EveryRadioButtonStandsInsideItsGroupsFrame) {
  struct Scale {
    const char* Screen;
    QRect Area;
  };
  // The areas are what is left after scaling: a 1920 wide screen at 144 dpi, 1.5 times 96, gives
  // 1280, and at 2x it gives 960 by 520, half of 1920 by 1040.
  const Scale scales[] = {
      {"1024 x 768 at 1x", QRect(0, 0, 1024, 768)}, {"1920 x 1080 at 1x", QRect(0, 0, 1920, 1040)},
      {"1366 x 768 at 1x", QRect(0, 0, 1366, 728)}, {"1920 x 1080 at 144 dpi", QRect(0, 0, 1280, 693)},
      {"1920 x 1080 at 2x", QRect(0, 0, 960, 520)}, {"2560 x 1440 at 2x", QRect(0, 0, 1280, 700)},
      {"800 x 600 at 1x", QRect(0, 0, 800, 560)},
  };
  for (const Scale& scale : scales) {
    SetWorkAreaForTesting(scale.Area);
    Show(Page);
    for (const char* name : {"GroupBox1", "GroupBox4", "GroupBox2", "GroupBox3"}) {
      const QGroupBox* group = Child<QGroupBox>(Page, name);
      ASSERT_NE(group, nullptr);
      // Below the caption and the frame's top border, above its bottom one.
      const QRect inside = group->contentsRect();
      // Guards the checks below: if the contents began at the very top of the group, a button
      // drawn over the caption would still count as inside.
      ASSERT_GT(inside.top(), group->fontMetrics().height() / 2) << name;
      for (const QRadioButton* button : group->findChildren<QRadioButton*>()) {
        SCOPED_TRACE(testing::Message() << scale.Screen << ", " << name << " " << button->objectName().toStdString()
                                        << " at y " << button->y() << " h " << button->height() << ", contents "
                                        << inside.top() << " to " << inside.bottom());
        EXPECT_GE(button->geometry().top(), inside.top());
        // QRect's bottom() is the last row that belongs to the rectangle, so equal values mean
        // that the button ends exactly at the edge and is still inside.
        EXPECT_LE(button->geometry().bottom(), inside.bottom());
        // Keeps the buttons from fitting into a low group just by becoming shorter than their own
        // line of text.
        EXPECT_GE(button->height(), button->fontMetrics().height());
      }
    }
    Hide(Page);
  }
}

}  // namespace
}  // namespace vorn::test
