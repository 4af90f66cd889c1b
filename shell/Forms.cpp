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

template <typename Page>
Page* CreatePage() {
  auto* page = new Page(fmWinMain->PageArea());
  // All pages share the one cell of the page area, so the one shown fills it.
  static_cast<QGridLayout*>(fmWinMain->PageArea()->layout())->addWidget(page, 0, 0);
  page->hide();
  return page;
}

}  // namespace

void CreateForms() {
  fmWinMain = new TfmWinMain();
  fmAboutScreen = new TfmAboutScreen(fmWinMain);
  fmClientInfo = CreatePage<TfmClientInfo>();
  fmBatchEntry = CreatePage<TfmBatchEntry>();
  fmClientEdit = CreatePage<TfmClientEdit>();
  fmGraphData = CreatePage<TfmGraphData>();
  fmPrintReport = new TfmPrintReport();
}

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
