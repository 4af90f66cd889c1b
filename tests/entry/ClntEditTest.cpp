/*
 * Drives the questionnaire page with simulated clicks and keys, and compares what it shows with
 * what it stores in ClientRecord. A typical test fills the record, shows the page, presses an
 * answer, Next or Previous, and then reads the shown item, the response letters, Modified and the
 * dialogs recorded in Dialogs. The record has to be filled before Show, because showing the page
 * loads item 1 from it. The later AnswerLookTest cases use the same controls but judge grabbed
 * pixels instead of widget state.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <cstring>

#include "entry/ClntEdit.h"
#include "tests/entry/PageFixture.h"

namespace vorn::test {
namespace {

const QString IncompleteText = "Please complete the question before moving on!";
const QString EndText =
    "You have reached the end of the questionnaire.  Please wait for further instructions from your dispenser.";

// Answers are stored as letters: button k on an item puts 'A' + k - 1 into Responses[item - 1],
// and a blank means unanswered. Button 3 on item 1, for example, stores 'C' in Responses[0].
class ClientEditTest : public PageTest {
 protected:
  TfmClientEdit Page{&Host};

  QRadioButton* Radio(int k) { return Child<QRadioButton>(Page, QString("RadioButton%1").arg(k)); }
  QPushButton* Next() { return Child<QPushButton>(Page, "NextButton"); }
  QPushButton* Prev() { return Child<QPushButton>(Page, "PrevButton"); }
  QCheckBox* HearsWell() { return Child<QCheckBox>(Page, "CheckHearsWell"); }
  // The page counts items from 0; adding 1 gives the item numbers that the tests and the constants
  // CostItem and TelephoneItem use.
  int ShownItem() const { return Page.ShownItem() + 1; }

  // A click on the round indicator, where the button takes it.
  void ClickAnswer(int k) {
    QRadioButton* radio = Radio(k);
    QStyleOptionButton option;
    option.initFrom(radio);
    QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, indicator.center());
  }
  // Returns the number of the checked button, 1 to 7, or 0 when the item shows no answer.
  int Checked() {
    for (int k = 1; k <= 7; ++k)
      if (Radio(k)->isChecked()) return k;
    return 0;
  }
  void PressNext() { QTest::mouseClick(Next(), Qt::LeftButton); }
  void PressPrev() { QTest::mouseClick(Prev(), Qt::LeftButton); }
  // Writes straight into the record, past the page, so Modified stays as it was. Call it before
  // Show, or the item on screen will not match.
  void AnswerAll(char letter) { std::memset(ClientRecord.Responses, letter, sizeof ClientRecord.Responses); }
};

TEST_F(ClientEditTest, NextAsksForAnAnswerFirst) {
  Show(Page);
  // The reply is queued before the press, since the dialog opens and is answered while the click
  // is being handled.
  Dialogs->MessageAnswers = {TModalResult::Ok};
  PressNext();
  ASSERT_EQ(Dialogs->Asked.size(), 1u);
  EXPECT_EQ(Dialogs->Asked[0].Text, IncompleteText);
  EXPECT_EQ(Dialogs->Asked[0].Type, TMsgDlgType::Warning);
  EXPECT_EQ(Dialogs->Asked[0].Buttons, mbOK);
  EXPECT_EQ(ShownItem(), 1);
  // In the page's own large text, not the desktop's small one.
  ASSERT_TRUE(Dialogs->Asked[0].Font.has_value());
  EXPECT_EQ(Dialogs->Asked[0].Font->pointSize(), Child<QLabel>(Page, "Label1")->font().pointSize());
  EXPECT_GE(Dialogs->Asked[0].Font->pointSize(), 14);

  ClickAnswer(3);
  EXPECT_EQ(ClientRecord.Responses[0], 'C');
  EXPECT_EQ(Modified, 1);
  EXPECT_EQ(PostedNotifications(), 1);
  PressNext();
  // The answer to item 1 must not carry over as a checked button on item 2, and no second warning
  // may have come up.
  EXPECT_EQ(ShownItem(), 2);
  EXPECT_EQ(Checked(), 0);
  EXPECT_EQ(Dialogs->Asked.size(), 1u);
}

// A patient answering with the keyboard alone: the focus is always on the
// answer that is chosen (or the first), and the arrows move and choose.
TEST_F(ClientEditTest, TheKeyboardFollowsTheChosenAnswerOnEveryItem) {
  ClientRecord.Responses[0] = 'C';
  ClientRecord.Responses[2] = 'G';
  Show(Page);
  // Looks up the focus widget afresh for each key, so the keys go wherever the page has moved the
  // focus, as they would for a patient.
  auto key = [this](Qt::Key k) { QTest::keyClick(Page.focusWidget(), k); };
  EXPECT_EQ(Page.focusWidget(), Radio(3));
  key(Qt::Key_Down);
  EXPECT_EQ(ClientRecord.Responses[0], 'D');
  // Up goes from D back to C and Left on to B: both keys step to the previous answer. Three
  // changes in all still leave Modified at 1.
  key(Qt::Key_Up);
  key(Qt::Key_Left);
  EXPECT_EQ(ClientRecord.Responses[0], 'B');
  EXPECT_EQ(Page.focusWidget(), Radio(2));
  EXPECT_EQ(Modified, 1);

  PressNext();  // item 2, unanswered: the first answer, not chosen until Space
  EXPECT_EQ(Page.focusWidget(), Radio(1));
  EXPECT_EQ(Checked(), 0);
  key(Qt::Key_Space);
  EXPECT_EQ(ClientRecord.Responses[1], 'A');

  PressNext();  // item 3: its answer G, the last; Down stays there
  EXPECT_EQ(Page.focusWidget(), Radio(7));
  // The arrows stop at the ends. Wrapping round to the first answer would turn a stored G into A
  // by one key press too many.
  key(Qt::Key_Down);
  EXPECT_EQ(ClientRecord.Responses[2], 'G');
  // Tab comes back into the answers at the chosen one.
  Prev()->setFocus();
  QTest::keyClick(Prev(), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(Page.focusWidget(), Radio(7));

  // Up on every unanswered item chooses its first answer.
  for (int item = 4; item <= 15; ++item) {
    PressNext();
    ASSERT_EQ(ShownItem(), item);
    key(Qt::Key_Up);
    EXPECT_EQ(ClientRecord.Responses[item - 1], 'A') << "item " << item;
  }
  // Every item had an answer before its Next, so no warning came up on the whole way to item 15.
  EXPECT_TRUE(Dialogs->Asked.empty());
}

TEST_F(ClientEditTest, AKeyboardChoiceIsStoredAsAClickIs) {
  Show(Page);
  QTest::keyClick(Radio(5), Qt::Key_Space);
  EXPECT_TRUE(Radio(5)->isChecked());
  EXPECT_EQ(ClientRecord.Responses[0], 'E');
  EXPECT_EQ(Modified, 1);

  // Changing the choice replaces the answer.
  QTest::keyClick(Radio(7), Qt::Key_Space);
  EXPECT_EQ(ClientRecord.Responses[0], 'G');
  ClickAnswer(1);
  EXPECT_EQ(ClientRecord.Responses[0], 'A');
  // The arrow keys move the choice within the group.
  Host.activateWindow();
  // A widget gets the real keyboard focus only in the active window, so the arrow key test waits
  // for activation before it calls setFocus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Host));
  Radio(1)->setFocus();
  QTest::keyClick(Radio(1), Qt::Key_Down);
  EXPECT_TRUE(Radio(2)->isChecked());
  EXPECT_EQ(ClientRecord.Responses[0], 'B');
  // All the changes were made on item 1, so the remaining 14 of the 15 responses must still be
  // blank.
  EXPECT_EQ(std::string(ClientRecord.Responses + 1, 14), std::string(14, ' '));
}

// Showing an item checks a button from code. That must not pass for a choice by the patient, or
// merely paging through would mark the record as modified.
TEST_F(ClientEditTest, ShowingAnItemStoresNothing) {
  AnswerAll('B');
  Show(Page);
  EXPECT_EQ(Checked(), 2);
  PressNext();
  EXPECT_EQ(Checked(), 2);
  EXPECT_EQ(Modified, 0);
}

// With the cost item omitted, Next goes from 13 straight to 15 and Previous from 15 to 13, so a
// full walk takes 13 steps and not 14.
TEST_F(ClientEditTest, NextAndPreviousWalkTheItemsSkippingAnOmittedCostItem) {
  struct Case {
    std::int32_t Omit;
    std::vector<int> Forward;  // items shown after each Next from item 1
  };
  const Case cases[] = {
      {0, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {1, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Omit);
    AnswerAll('D');
    // The cost item gets a letter of its own, so the check after the walk can tell that skipping
    // it neither cleared nor overwrote its answer.
    ClientRecord.Responses[CostItem - 1] = 'F';
    ClientRecord.OmitCostItem = c.Omit;
    Show(Page);
    std::vector<int> forward;
    for (std::size_t k = 0; k < c.Forward.size(); ++k) {
      PressNext();
      forward.push_back(ShownItem());
    }
    EXPECT_EQ(forward, c.Forward);
    std::vector<int> back;
    for (std::size_t k = 0; k < c.Forward.size(); ++k) {
      PressPrev();
      back.push_back(ShownItem());
    }
    // The way back is the way forward reversed, without the item it starts on and with item 1
    // added. For the omitted case, forward ends 12, 13, 15, so back begins 13, 12 and ends at 1.
    std::vector<int> expectedBack(c.Forward.rbegin() + 1, c.Forward.rend());
    expectedBack.push_back(1);
    EXPECT_EQ(back, expectedBack);
    EXPECT_EQ(ClientRecord.Responses[CostItem - 1], 'F');
    EXPECT_TRUE(Dialogs->Asked.empty());
    // Hiding lets the next case's Show load the record again and start from item 1.
    Hide(Page);
  }
}

TEST_F(ClientEditTest, NextOnTheLastItemEndsTheQuestionnaire) {
  AnswerAll('A');
  Show(Page);
  for (int k = 0; k < 14; ++k) PressNext();
  ASSERT_EQ(ShownItem(), 15);
  Dialogs->MessageAnswers = {TModalResult::Ok};
  PressNext();
  ASSERT_EQ(Dialogs->Asked.size(), 1u);
  EXPECT_EQ(Dialogs->Asked[0].Text, EndText);
  EXPECT_EQ(Dialogs->Asked[0].Type, TMsgDlgType::Information);
  EXPECT_EQ(Dialogs->Asked[0].Buttons, mbOK);
  // Next is disabled once the end has been announced, while the page stays on item 15. Going back
  // one item has to enable it again.
  EXPECT_FALSE(Next()->isEnabled());
  EXPECT_EQ(ShownItem(), 15);

  PressPrev();
  EXPECT_EQ(ShownItem(), 14);
  EXPECT_TRUE(Next()->isEnabled());

  // Opened again, the page starts afresh, on item 1's answer.
  PressNext();
  Dialogs->MessageAnswers = {TModalResult::Ok};
  PressNext();
  // The page is hidden while Next is disabled on item 15, so the checks that follow prove that
  // Show resets the buttons as well as the item.
  Hide(Page);
  Show(Page);
  EXPECT_EQ(ShownItem(), 1);
  EXPECT_TRUE(Next()->isEnabled());
  EXPECT_FALSE(Prev()->isEnabled());
  EXPECT_EQ(Page.focusWidget(), Radio(1));
}

TEST_F(ClientEditTest, PreviousOnTheFirstItemDisablesItself) {
  ClientRecord.Responses[0] = 'B';
  Show(Page);
  EXPECT_FALSE(Prev()->isEnabled());
  // A disabled button ignores clicks, so it is enabled by hand to let the press reach the page's
  // own handling of Previous on item 1.
  Prev()->setEnabled(true);  // as after a warning on item 1
  PressPrev();
  EXPECT_FALSE(Prev()->isEnabled());
  EXPECT_EQ(ShownItem(), 1);
  EXPECT_EQ(Checked(), 2);
}

TEST_F(ClientEditTest, HearsWellBoxShowsOnItemElevenOnlyAndStoresAtOnce) {
  AnswerAll('C');
  // This one item is left blank so that Next gets through items 1 to 10 without a warning and is
  // then stopped here.
  ClientRecord.Responses[TelephoneItem - 1] = ' ';
  Show(Page);
  for (int item = 1; item < TelephoneItem; ++item) {
    EXPECT_TRUE(HearsWell()->isHidden()) << item;
    PressNext();
  }
  ASSERT_EQ(ShownItem(), TelephoneItem);
  EXPECT_FALSE(HearsWell()->isHidden());
  EXPECT_FALSE(HearsWell()->isChecked());

  QTest::keyClick(HearsWell(), Qt::Key_Space);
  // The box reaches the record without the page being left or hidden, unlike the fields of the
  // client information page.
  EXPECT_EQ(ClientRecord.HearsWell, 1);
  EXPECT_EQ(Modified, 1);

  // The box does not answer the question.
  Dialogs->MessageAnswers = {TModalResult::Ok};
  PressNext();
  EXPECT_EQ(ShownItem(), TelephoneItem);
  ASSERT_EQ(Dialogs->Asked.size(), 1u);
  EXPECT_EQ(Dialogs->Asked[0].Text, IncompleteText);

  ClickAnswer(4);
  PressNext();
  EXPECT_TRUE(HearsWell()->isHidden());
  EXPECT_EQ(ClientRecord.HearsWell, 1);
}

// The second Show must also clear a box left checked by the first, and setting it from the record
// must not count as a change.
TEST_F(ClientEditTest, HearsWellBoxFollowsTheRecordOnEachShow) {
  ClientRecord.HearsWell = 1;
  Show(Page);
  EXPECT_TRUE(HearsWell()->isChecked());
  Hide(Page);
  ClientRecord.HearsWell = 0;
  Show(Page);
  EXPECT_FALSE(HearsWell()->isChecked());
  EXPECT_EQ(Modified, 0);
}

TEST_F(ClientEditTest, OpeningAgainStartsOnItemOneWithItsAnswer) {
  Show(Page);
  ClickAnswer(6);
  PressNext();
  ClickAnswer(2);
  PressNext();
  EXPECT_EQ(ShownItem(), 3);
  Hide(Page);
  Show(Page);
  EXPECT_EQ(ShownItem(), 1);
  EXPECT_EQ(Checked(), 6);
  // Item 1 got its sixth answer, F, and item 2 its second, B. Item 3 was only shown, so it stays
  // blank.
  EXPECT_EQ(std::string(ClientRecord.Responses, 3), "FB ");
}

TEST_F(ClientEditTest, ItemNumberAndWordingAreShownAsPlainText) {
  AnswerAll('A');
  // Index 9 is item 10. The tags have to appear as typed; a label that detects rich text would
  // show a bold "Ten".
  ItemTable[9].Wording = "<b>Ten</b>";
  Show(Page);
  auto* number = Child<QLabel>(Page, "QuestionNumber");
  auto* wording = Child<QLabel>(Page, "Label1");
  // One-digit numbers get a leading blank, so " 9." and "10." are equally long.
  EXPECT_EQ(number->text(), " 1.");
  EXPECT_EQ(wording->text(), QString::fromStdString(ItemTable[0].Wording));
  for (int k = 0; k < 8; ++k) PressNext();
  EXPECT_EQ(number->text(), " 9.");
  PressNext();
  EXPECT_EQ(number->text(), "10.");
  EXPECT_EQ(wording->text(), "<b>Ten</b>");
  EXPECT_EQ(wording->textFormat(), Qt::PlainText);
  EXPECT_EQ(Child<QLabel>(Page, "QuestionnaireNameLabel")->text(), "TAVERNEL");
}

TEST_F(ClientEditTest, LayoutFollowsTheWorkArea) {
  // Each row gives a work area, a control and its x, y, width and height. Widths scale with the
  // work area: GroupBox1 goes from 440 to 440 * 1920 / 1024 = 825. Heights do not simply follow
  // 1080 / 768: the buttons' 40 becomes 59, where that ratio would give 56.
  ExpectPlaces(Page, {
                         {{1024, 768}, "Panel1", {6, 10, 994, 151}},
                         {{1024, 768}, "QuestionnaireNameLabel", {7, 6, 974, 32}},
                         {{1024, 768}, "Panel2", {5, 173, 994, 89}},
                         {{1024, 768}, "Label1", {59, 3, 914, 53}},
                         {{1024, 768}, "GroupBox1", {158, 300, 440, 281}},
                         {{1024, 768}, "RadioButton3", {10, 105, 396, 0}},
                         {{1024, 768}, "Image1", {634, 334, 224, 102}},
                         {{1024, 768}, "PrevButton", {686, 454, 115, 40}},
                         {{1024, 768}, "NextButton", {686, 521, 115, 40}},
                         {{1920, 1080}, "Panel1", {6, 14, 1864, 222}},
                         {{1920, 1080}, "Label1", {111, 5, 1714, 78}},
                         {{1920, 1080}, "GroupBox1", {297, 441, 825, 412}},
                         {{1920, 1080}, "RadioButton3", {10, 154, 742, 0}},
                         {{1920, 1080}, "PrevButton", {1286, 666, 216, 59}},
                         {{1920, 1080}, "NextButton", {1286, 764, 216, 59}},
                     });

  SetWorkAreaForTesting(QRect(0, 0, 1024, 768));
  Show(Page);
  EXPECT_EQ(Radio(1)->font().pointSize(), 14);
  EXPECT_EQ(Child<QLabel>(Page, "Label1")->font().pointSize(), 14);
  EXPECT_TRUE(Child<QLabel>(Page, "Label1")->font().bold());
  EXPECT_EQ(HearsWell()->font().pointSize(), 15);
  // The hears-well box stands between the question and the answers.
  const QRect box = HearsWell()->geometry();
  EXPECT_GE(box.top(), Child<QWidget>(Page, "Panel2")->geometry().bottom());
  EXPECT_LT(box.bottom(), Child<QWidget>(Page, "GroupBox1")->geometry().top());
  EXPECT_LE(box.right(), 1024);
}

// What the patient sees of an answer, read off the drawn pixels.
class AnswerLookTest : public ClientEditTest {
 protected:
  // The style decides where the circle lies, so it is asked for the place. The result is in the
  // button's own coordinates, which match the grabbed image's pixels at a device pixel ratio of 1.
  static QRect MarkRect(QRadioButton* radio) {
    QStyleOptionButton option;
    option.initFrom(radio);
    return radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
  }
  // The limits leave room for smoothed edges. qGray gives pure yellow 215, so the white test,
  // which asks for more than 215, does not take the focus frame for white.
  static bool IsDark(QRgb pixel) { return qGray(pixel) < 40; }
  static bool IsWhite(QRgb pixel) { return qGray(pixel) > 215; }
  static bool IsYellow(QRgb pixel) { return qRed(pixel) > 230 && qGreen(pixel) > 230 && qBlue(pixel) < 40; }
  // The dark pixels on the row through the mark's centre.
  static int DarkRun(const QImage& image, const QRect& mark) {
    int run = 0;
    // Walks right from the centre until the first pixel that is not dark and doubles the count,
    // taking the dot as symmetric. With a mark 24 pixels wide, 6 dark pixels give 12, just half
    // the width. A centre that is not dark gives 0.
    for (int x = mark.center().x(); x < mark.right() && IsDark(image.pixel(x, mark.center().y())); ++x) ++run;
    return 2 * run;
  }
};

TEST_F(AnswerLookTest, AChosenAnswerIsALargeBlackDotOnAWhiteCircleThatGrowsWithTheText) {
  // Zero means that no screen has been measured yet; the first pass stores its mark width here and
  // the second compares against it.
  int sideAt768 = 0;
  for (QSize screen : {QSize(1024, 768), QSize(1920, 1080)}) {
    SCOPED_TRACE(testing::Message() << screen.width() << "x" << screen.height());
    SetWorkAreaForTesting(QRect(QPoint(0, 0), screen));
    ClientRecord.Responses[0] = 'C';
    Show(Page);
    const QRect mark = MarkRect(Radio(3));
    EXPECT_GE(mark.height(), Radio(3)->fontMetrics().height());  // as tall as the answer's line of text
    EXPECT_EQ(mark.width(), mark.height());
    EXPECT_TRUE(Radio(3)->rect().contains(mark));
    const QImage chosen = Radio(3)->grab().toImage();
    const QImage open = Radio(4)->grab().toImage();
    EXPECT_GE(DarkRun(chosen, mark), mark.width() / 2) << "the dot fills over half the circle";
    // Samples about seven tenths of the way from the centre to the rim. With a mark 20 pixels wide
    // that is 7 pixels out of a radius of 10, which must lie beyond the dot but still within the
    // circle.
    EXPECT_TRUE(IsWhite(chosen.pixel(mark.center().x() + static_cast<int>(0.355 * mark.width()), mark.center().y())))
        << "a white ring stands round the dot";
    EXPECT_TRUE(IsWhite(open.pixel(MarkRect(Radio(4)).center()))) << "an open answer is a white circle";
    if (sideAt768 == 0) {
      sideAt768 = mark.width();
    } else {
      // For a first mark of 24 pixels the second must be at least 32. The bound is a little below
      // the growth of the text, which leaves room for rounding to whole pixels.
      EXPECT_GE(mark.width(), sideAt768 * 4 / 3);  // as the text grows from 14 to 20 points
    }
    Hide(Page);
  }
}

TEST_F(AnswerLookTest, TheKeyboardFocusIsAThickFrameThatStandsOut) {
  Host.activateWindow();
  // The frame is drawn only for real focus, which needs an active window; without the wait the
  // pixel checks could run too early.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Host));
  Show(Page);
  // On Next: a dark frame on the light button face.
  Next()->setFocus();
  const QImage next = Next()->grab().toImage();
  const int middle = next.width() / 2;
  for (int y : {2, 3}) EXPECT_TRUE(IsDark(next.pixel(middle, y))) << "row " << y << " of Next";

  Radio(3)->setFocus();
  ASSERT_TRUE(Radio(3)->hasFocus());
  const QImage focused = Radio(3)->grab().toImage();
  const QImage other = Radio(4)->grab().toImage();
  // On the navy page: yellow, at least 2 pixels wide on every side.
  for (int d : {0, 1}) {
    EXPECT_TRUE(IsYellow(focused.pixel(focused.width() / 2, d))) << "top, " << d;
    EXPECT_TRUE(IsYellow(focused.pixel(focused.width() / 2, focused.height() - 1 - d))) << "bottom, " << d;
    EXPECT_TRUE(IsYellow(focused.pixel(d, focused.height() / 2))) << "left, " << d;
    EXPECT_TRUE(IsYellow(focused.pixel(focused.width() - 1 - d, focused.height() / 2))) << "right, " << d;
    EXPECT_FALSE(IsYellow(other.pixel(other.width() / 2, d))) << "no frame on an answer without the focus";
  }
  // The frame leaves the circle whole.
  EXPECT_TRUE(IsWhite(focused.pixel(MarkRect(Radio(3)).center())));
  // The left edge of the circle is where a frame drawn too far inwards would cut into it first.
  EXPECT_FALSE(IsYellow(focused.pixel(MarkRect(Radio(3)).left(), MarkRect(Radio(3)).center().y())));
  // Focus moved off Next: its frame goes.
  EXPECT_FALSE(IsDark(Next()->grab().toImage().pixel(middle, 3)));
}

}  // namespace
}  // namespace vorn::test
