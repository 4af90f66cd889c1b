// One invariant over every page at the work areas that a 1920 x 1080 screen
// gives at scale factors 1, 1.5 and 2: each control lies inside its page, and
// no control that holds text is smaller than its text needs.
#include <gtest/gtest.h>

#include <QToolButton>

#include "entry/ClntEdit.h"
#include "entry/Page1.h"
#include "entry/QEntry1.h"
#include "graphs/GrphData.h"
#include "platform/WorkArea.h"
#include "shell/Forms.h"
#include "shell/WinMain.h"
#include "tests/shell/PageChecks.h"
#include "tests/shell/ShellFixture.h"

namespace vorn {
namespace {

using test::ShellTest;

TEST_F(ShellTest, NoControlIsClippedAtAnyScaleFactor) {
  struct Scale {
    const char* Factor;
    QRect Area;
  };
  for (Scale scale :
       {Scale{"1", QRect(0, 0, 1920, 1040)}, Scale{"1.5", QRect(0, 0, 1280, 693)}, Scale{"2", QRect(0, 0, 960, 520)}}) {
    SetWorkAreaForTesting(scale.Area);
    Start();
    // The offscreen screen (800 x 800) keeps a maximised window on itself; in
    // its normal state the window takes the whole work area, as it does on a
    // real screen that large.
    fmWinMain->setWindowState(Qt::WindowNoState);
    fmWinMain->resize(fmWinMain->minimumSize());
    ProcessEvents();
    ASSERT_EQ(fmWinMain->frameGeometry(), scale.Area) << "at " << scale.Factor << "x";
    for (const char* button : {"ClientInfoButton", "DataEntryButton", "ClientEditButton", "GraphDataButton"}) {
      fmWinMain->findChild<QToolButton*>(button)->click();
      for (TPageForm* page : {static_cast<TPageForm*>(fmClientInfo), static_cast<TPageForm*>(fmBatchEntry),
                              static_cast<TPageForm*>(fmClientEdit), static_cast<TPageForm*>(fmGraphData)})
        if (page->Showing())
          for (const std::string& fault :
               test::ClippedControls(page, std::string("at ") + scale.Factor + "x, " + button))
            ADD_FAILURE() << fault;
    }
    DestroyForms();
  }
}

}  // namespace
}  // namespace vorn
