#include "shell/Forms.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QPointer>
#include <QTimer>
#include <chrono>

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

// Until the later forms are made: queues them after the main window's first
// paint, and makes them at once before any user action is delivered.
class TLaterFormsTrigger : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (IsUserAction(event->type())) {
      CreateLaterForms();
    } else if (watched == fmWinMain && event->type() == QEvent::Paint && !Queued) {
      Queued = true;
      QTimer::singleShot(0, fmWinMain, &CreateLaterForms);
    }
    return false;
  }

 private:
  bool Queued = false;
};

QPointer<TLaterFormsTrigger> Trigger;

void CreateFirstForms() {
  fmWinMain = new TfmWinMain();
  fmClientInfo = CreatePage<TfmClientInfo>();
}

}  // namespace

void CreateLaterForms() {
  if (Trigger) {
    qApp->removeEventFilter(Trigger);
    Trigger->deleteLater();
    Trigger = nullptr;
  }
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
}

void CreateFormsForStartUp(std::chrono::milliseconds atTheLatest) {
  CreateFirstForms();
  Trigger = new TLaterFormsTrigger(fmWinMain);
  qApp->installEventFilter(Trigger);
  // A window that is never exposed (started on another workspace, say)
  // never paints: the forms are made all the same, soon after.
  QTimer::singleShot(atTheLatest, Trigger, &CreateLaterForms);
}

void DestroyForms() {
  delete Trigger;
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
