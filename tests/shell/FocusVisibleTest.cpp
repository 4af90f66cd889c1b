// The keyboard focus is seen on every kind of control of every page: the
// pixels the focus changes, compared with the same pixels without it, differ
// by at least 3:1 in contrast, over at least a two-pixel ring around the
// control (the measure of WCAG 2.2's focus appearance).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "entry/ClntEdit.h"
#include "entry/Page1.h"
#include "entry/QEntry1.h"
#include "graphs/GrphData.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/Contrast.h"

namespace vorn {
namespace {

using test::ShellTest;

double Contrast(QRgb a, QRgb b) {
  return test::ContrastRatio(test::RelativeLuminance(qRed(a), qGreen(a), qBlue(a)),
                             test::RelativeLuminance(qRed(b), qGreen(b), qBlue(b)));
}

// The window as it shows `control` with the focus and without it (the focus
// on `elsewhere`), around the control with a margin of 4 pixels.
struct TFocusPictures {
  QImage With, Without;
};
TFocusPictures Pictures(QWidget* control, QWidget* elsewhere) {
  const QRect around = QRect(control->mapTo(fmWinMain, QPoint(0, 0)), control->size()).adjusted(-4, -4, 4, 4);
  control->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_TRUE(control->hasFocus()) << "the focus is on "
                                   << (QApplication::focusWidget()
                                           ? QApplication::focusWidget()->objectName().toStdString()
                                           : std::string("nothing"));
  const QImage with = fmWinMain->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
  elsewhere->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  const QImage without = fmWinMain->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
  return {with, without};
}

// How many pixels the focus changes by 3:1 or more.
int StronglyChanged(const TFocusPictures& p) {
  int changed = 0;
  for (int y = 0; y < p.With.height(); ++y)
    for (int x = 0; x < p.With.width(); ++x)
      if (Contrast(p.With.pixel(x, y), p.Without.pixel(x, y)) >= 3.0) ++changed;
  return changed;
}

TEST_F(ShellTest, TheFocusIsSeenOnEveryKindOfControlOfEveryPage) {
  Start(MakePatientFile("Seen.VRN", "Seen"));
  fmWinMain->resize(1024, 768);  // the work area's size, as the window maximised has it
  fmWinMain->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(fmWinMain));
  struct TControl {
    const char* Keys;    // the page
    const char* Name;    // the control's object name
    const char* Other;   // where the focus goes meanwhile
    bool Check = false;  // checked first (an answered grid cell)
  };
  const TControl controls[] = {
      {"Ctrl+1", "EditLastName", "EditClinician"},       {"Ctrl+1", "CommentsMemo", "EditLastName"},
      {"Ctrl+1", "RadioCHAEOption1", "EditLastName"},    {"Ctrl+1", "CheckOmitCostItem", "EditLastName"},
      {"Ctrl+2", "EditRightEarMake", "EditLeftEarMake"}, {"Ctrl+2", "ChooseRightEarHAType", "EditRightEarMake"},
      {"Ctrl+2", "ChooseBinaural", "EditRightEarMake"},  {"Ctrl+2", "CheckHearsWell", "EditRightEarMake"},
      {"Ctrl+2", "AnswerButton1A", "EditRightEarMake"},  {"Ctrl+2", "AnswerButton2C", "EditRightEarMake", true},
      {"Ctrl+4", "ImportButton", "ClearAllButton"},      {"Ctrl+4", "GraphPaintBox", "ImportButton"},
  };
  for (const TControl& c : controls) {
    SCOPED_TRACE(std::string(c.Keys) + " " + c.Name);
    QTest::keySequence(fmWinMain, QKeySequence(c.Keys));
    QApplication::processEvents();
    auto* control = fmWinMain->findChild<QWidget*>(c.Name);
    auto* other = fmWinMain->findChild<QWidget*>(c.Other);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(control->isVisible());
    if (c.Check) {
      auto* button = qobject_cast<QAbstractButton*>(control);
      ASSERT_NE(button, nullptr);
      if (!button->isChecked()) button->click();
      ASSERT_TRUE(button->isChecked());
    }
    const TFocusPictures pictures = Pictures(control, other);
    ASSERT_FALSE(pictures.With.isNull()) << control->mapTo(fmWinMain, QPoint(0, 0)).x() << ","
                                         << control->mapTo(fmWinMain, QPoint(0, 0)).y() << " in " << fmWinMain->width()
                                         << " x " << fmWinMain->height();
    if (qEnvironmentVariableIsSet("VORN_FOCUS_PICTURES")) {
      pictures.With.save(QString("/tmp/focus-%1-with.png").arg(c.Name));
      pictures.Without.save(QString("/tmp/focus-%1-without.png").arg(c.Name));
    }
    // At least as many as a ring one pixel wide around the control.
    const int least = 2 * (control->width() + control->height());

    EXPECT_GE(StronglyChanged(pictures), least) << "of " << control->width() << " x " << control->height();
  }
}

}  // namespace
}  // namespace vorn
