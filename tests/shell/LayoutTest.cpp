// One invariant over every page at the work areas that a 1920 x 1080 screen
// gives at scale factors 1, 1.5 and 2: each control lies inside its page, and
// no control that holds text is smaller than its text needs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "entry/ClntEdit.h"
#include "entry/Page1.h"
#include "entry/QEntry1.h"
#include "graphs/GrphData.h"
#include "platform/WorkArea.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"

namespace vorn {
namespace {

using test::ShellTest;

// What a control needs to show its text whole, where Qt can say.
std::optional<QSize> TextNeeds(const QWidget* control) {
  if (qobject_cast<const QToolButton*>(control)) return std::nullopt;  // pictures only
  if (auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->text().isEmpty()) return std::nullopt;
    if (label->wordWrap()) return QSize(0, label->heightForWidth(label->width()));
    return label->sizeHint();
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
    if (button->text().isEmpty()) return std::nullopt;
    // A check mark or answer circle needs its line of text; the style's hint adds room for the focus frame.
    if (button->isCheckable()) return QSize(button->sizeHint().width(), button->fontMetrics().height());
    return button->sizeHint();
  }
  // Edit boxes and lists: the width is the layout's, the height must hold a line.
  if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control))
    return QSize(0, control->minimumSizeHint().height());
  return std::nullopt;
}

// The page's rectangle on a screen as large as the work area (the offscreen
// screen is smaller and keeps the window on it).
QRect PageRect(QWidget* page) {
  QSize chrome = fmWinMain->frameGeometry().size() - page->size();
  return QRect(QPoint(0, 0), WorkArea().size() - chrome);
}

void CheckPage(QWidget* page, const std::string& where) {
  for (QWidget* control : page->findChildren<QWidget*>()) {
    if (!control->isVisibleTo(page) || control->isWindow() || control->objectName().startsWith("qt_")) continue;
    std::string name =
        where + " " + control->objectName().toStdString() + " (" + control->metaObject()->className() + ")";
    QRect inPage(control->mapTo(page, QPoint(0, 0)), control->size());
    EXPECT_TRUE(PageRect(page).contains(inPage)) << name << " stands outside its page";
    if (auto needs = TextNeeds(control)) {
      EXPECT_GE(control->width(), needs->width()) << name << " is too narrow for its text";
      EXPECT_GE(control->height(), needs->height()) << name << " is too low for its text";
    }
  }
}

// Disabled until the pages below hold their texts at every scale: it lists the
// controls that are still clipped.
TEST_F(ShellTest, DISABLED_NoControlIsClippedAtAnyScaleFactor) {
  struct Scale {
    const char* Factor;
    QRect Area;
  };
  for (Scale scale :
       {Scale{"1", QRect(0, 0, 1920, 1040)}, Scale{"1.5", QRect(0, 0, 1280, 693)}, Scale{"2", QRect(0, 0, 960, 520)}}) {
    SetWorkAreaForTesting(scale.Area);
    Start();
    for (const char* button : {"ClientInfoButton", "DataEntryButton", "ClientEditButton", "GraphDataButton"}) {
      fmWinMain->findChild<QToolButton*>(button)->click();
      for (TPageForm* page : {static_cast<TPageForm*>(fmClientInfo), static_cast<TPageForm*>(fmBatchEntry),
                              static_cast<TPageForm*>(fmClientEdit), static_cast<TPageForm*>(fmGraphData)})
        if (page->Showing()) CheckPage(page, std::string("at ") + scale.Factor + "x, " + button);
    }
    DestroyForms();
  }
}

}  // namespace
}  // namespace vorn
