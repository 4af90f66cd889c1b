/*
 * Makes the program's forms, keeps them in global pointers and destroys them. The main window
 * comes first because the pages are placed in its page area and the about box is its child. The
 * remaining forms follow at once or later through the same function, so both ways of starting end
 * with the same set.
 */
#include "shell/Forms.h"

#include <QGridLayout>

#include "entry/ClntEdit.h"
#include "entry/Page1.h"
#include "entry/QEntry1.h"
#include "graphs/GrphData.h"
#include "report/ScorRept.h"
#include "shell/About.h"
#include "shell/WinMain.h"

namespace vorn {
namespace {

// Needs fmWinMain to exist and its page area to have a QGridLayout, since the cast is unchecked.
// The page starts hidden, so adding one later does not cover the page in view.
template <typename Page>
Page* CreatePage() {
  auto* page = new Page(fmWinMain->PageArea());
  // All pages share the one cell of the page area, so the one shown fills it.
  static_cast<QGridLayout*>(fmWinMain->PageArea()->layout())->addWidget(page, 0, 0);
  page->hide();
  return page;
}

}  // namespace

// Painting, timers and mouse moves are among the events that give false; a new kind of input
// counts only once it is listed here.
bool IsUserAction(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
      return true;
    default:
      return false;
  }
}

namespace {

void CreateFirstForms() {
  fmWinMain = new TfmWinMain();
  fmClientInfo = CreatePage<TfmClientInfo>();
}

}  // namespace

void CreateLaterForms() {
  // fmGraphData stands for the whole group: once it is set, further calls do nothing, so several
  // triggers may call this.
  if (fmGraphData) return;
  fmAboutScreen = new TfmAboutScreen(fmWinMain);
  fmBatchEntry = CreatePage<TfmBatchEntry>();
  fmClientEdit = CreatePage<TfmClientEdit>();
  fmGraphData = CreatePage<TfmGraphData>();
  fmPrintReport = new TfmPrintReport();
}

void CreateForms() {
  CreateFirstForms();
  CreateLaterForms();
  fmWinMain->OpenStartFilesAfterFirstPaint(StartFilesAtTheLatest);
}

void CreateFormsForStartUp(std::chrono::milliseconds atTheLatest) {
  CreateFirstForms();
  // The start's files make the later forms before they open.
  fmWinMain->OpenStartFilesAfterFirstPaint(atTheLatest);
}

// The report form has no parent and needs its own delete; the about box goes with the main window.
// Deleting null is harmless if the later forms were never made. Clearing the pointers, fmGraphData
// above all, lets the forms be created again.
void DestroyForms() {
  delete fmPrintReport;
  delete fmWinMain;  // owns the pages
  fmPrintReport = nullptr;
  fmWinMain = nullptr;
  fmAboutScreen = nullptr;
  fmClientInfo = nullptr;
  fmBatchEntry = nullptr;
  fmClientEdit = nullptr;
  fmGraphData = nullptr;
}

}  // namespace vorn
