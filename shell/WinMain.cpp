#include "shell/WinMain.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QSessionManager>
#include <QStandardPaths>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <chrono>

#include "app/AppState.h"
#include "app/Pictures.h"
#include "core/ClientRecord.h"
#include "core/Scoring.h"
#include "entry/ClntEdit.h"
#include "entry/Page1.h"
#include "entry/QEntry1.h"
#include "graphs/GrphData.h"
#include "platform/Announce.h"
#include "platform/Beep.h"
#include "platform/Dialogs.h"
#include "platform/FirstPaintExit.h"
#include "platform/Guard.h"
#include "platform/WorkArea.h"
#include "report/ScorRept.h"
#include "shell/About.h"
#include "shell/FileDrops.h"
#include "shell/Forms.h"
#include "shell/Keys.h"
#include "shell/Settings.h"
#include "shell/VisitsDialog.h"

namespace vorn {

TfmWinMain* fmWinMain = nullptr;
QString CommandLineArgument;
QByteArray CommandLineArgumentBytes;

namespace {

constexpr int ToolButtonWidth = 25;
constexpr int ToolButtonHeight = 24;
constexpr int ToolBarHeight = 33;

// The tool bar's etched edges at top and bottom.
class TToolBarPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    // One-pixel rows as fills: the pixels of a line, without stroking it.
    QPainter p(this);
    const QPalette& pal = palette();
    int bottom = height() - 2;
    for (int y : {0, bottom}) {
      p.fillRect(0, y, width(), 1, pal.color(QPalette::Dark));
      p.fillRect(0, y + 1, width(), 1, pal.color(QPalette::Light));
    }
  }
};

// A gap between the tool bar's groups of buttons: nothing to press, and a
// separator to assistive technology, not a button without a name.
class TToolBarGap : public QWidget {
 public:
  using QWidget::QWidget;
};

QAccessibleInterface* ToolBarGapFactory(const QString&, QObject* object) {
  auto* gap = dynamic_cast<TToolBarGap*>(object);
  return gap ? new QAccessibleWidget(gap, QAccessible::Separator) : nullptr;
}

// Upper-cases the letters a to z only, as the caption always has.
QString AsciiUpper(const QString& text) {
  QString upper = text;
  for (QChar& c : upper)
    if (c >= QChar('a') && c <= QChar('z')) c = QChar(c.unicode() - 'a' + 'A');
  return upper;
}

}  // namespace

TfmWinMain::TfmWinMain() : File(*this, RecoveryFolder()) {
  setObjectName("fmWinMain");
  setWindowTitle("VORN v2");
  setWindowIcon(ApplicationIcon());
  setFont(QFont("MS Sans Serif", 8));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  CreateToolBar();
  column->addWidget(ToolBar1);
  WindowPanel = new QWidget(client);
  WindowPanel->setObjectName("WindowPanel");
  auto* pageCell = new QGridLayout(WindowPanel);
  pageCell->setContentsMargins(0, 0, 0, 0);
  column->addWidget(WindowPanel, 1);
  setCentralWidget(client);
  CreateMenu();
  CreateStatusBar();
  SetModifiedReceiver(this);
  qApp->installEventFilter(this);  // the window previews every key, as the lock needs
  new TPatientFileDrops(
      this, [this] { return ShellLocked; },
      [this](const QString& path) { Guarded([this, &path] { OpenPatientFile(path); }); });
  // A desktop logout asks about unsaved changes, whatever the lock.
  connect(
      qApp, &QGuiApplication::commitDataRequest, this,
      [this](QSessionManager& manager) {
        if (!manager.allowsInteraction()) return;
        bool cancel = false;
        Guarded([&] { cancel = !CommitData(); });
        if (cancel) manager.cancel();
        manager.release();
      },
      Qt::DirectConnection);
  FormCreate();
}

TfmWinMain::~TfmWinMain() {
  qApp->removeEventFilter(this);
  SetModifiedReceiver(nullptr);
}

void TfmWinMain::CreateToolBar() {
  ToolBar1 = new TToolBarPanel(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setFixedHeight(ToolBarHeight);
  connect(AddToolButton("NewFileSpeedButton", 0, "Create a new file", ToolIcon(TToolPicture::NewFile)),
          &QToolButton::clicked, this, [this] { Guarded([this] { NewFile(); }); });
  connect(AddToolButton("LoadFileSpeedButton", 25, "Load an existing file", ToolIcon(TToolPicture::LoadFile)),
          &QToolButton::clicked, this, [this] { Guarded([this] { LoadFile(); }); });
  connect(AddToolButton("SaveFileSpeedButton", 50, "Save the current file", ToolIcon(TToolPicture::SaveFile)),
          &QToolButton::clicked, this, [this] { Guarded([this] { SaveFile(false); }); });
  AddToolBarGap("SpeedButton1", 75);
  ClientInfoButton =
      AddToolButton("ClientInfoButton", 100, "Client demographic data", ToolIcon(TToolPicture::ClientInfo));
  DataEntryButton =
      AddToolButton("DataEntryButton", 125, "Questionnaire data entry", ToolIcon(TToolPicture::DataEntry));
  ClientEditButton =
      AddToolButton("ClientEditButton", 150, "Allow patient to edit data", ToolIcon(TToolPicture::ClientEdit));
  GraphDataButton = AddToolButton("GraphDataButton", 175, "View graphs of data", ToolIcon(TToolPicture::GraphData));
  AddToolBarGap("SpeedButton4", 200)->hide();
  connect(AddToolButton("PrintReportButton", 225, "Print a report of the subscale scores",
                        ToolIcon(TToolPicture::PrintReport)),
          &QToolButton::clicked, this, [this] { Guarded([this] { PrintReportButtonClick(); }); });

  NameToolButtons();
  PageButtons.setExclusive(true);
  struct Grouped {
    QToolButton* Button;
    void (TfmWinMain::*Click)();
  };
  for (Grouped g : {Grouped{ClientInfoButton, &TfmWinMain::ClientInfoButtonClick},
                    Grouped{DataEntryButton, &TfmWinMain::DataEntryButtonClick},
                    Grouped{ClientEditButton, &TfmWinMain::ClientEditButtonClick},
                    Grouped{GraphDataButton, &TfmWinMain::GraphDataButtonClick}}) {
    g.Button->setCheckable(true);
    PageButtons.addButton(g.Button);
    connect(g.Button, &QToolButton::clicked, this,
            [this, click = g.Click] { Guarded([this, click] { (this->*click)(); }); });
  }
}

// What a screen reader says for each button; the hint stays its description.
void TfmWinMain::NameToolButtons() {
  const std::pair<const char*, const char*> names[] = {
      {"NewFileSpeedButton", "New patient"},
      {"LoadFileSpeedButton", "Load patient file"},
      {"SaveFileSpeedButton", "Save patient file"},
      {"ClientInfoButton", "Demographics page"},
      {"DataEntryButton", "Data entry page"},
      {"ClientEditButton", "Patient questionnaire page"},
      {"GraphDataButton", "Graph page"},
      {"PrintReportButton", "Print report"},
  };
  for (const auto& [object, name] : names)
    if (auto* button = ToolBar1->findChild<QToolButton*>(object)) {
      button->setAccessibleName(name);
      button->setAccessibleDescription(button->toolTip());
    }
}

QToolButton* TfmWinMain::AddToolButton(const char* name, int x, const QString& hint, const QIcon& icon) {
  auto* button = new QToolButton(ToolBar1);
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setGeometry(x, (ToolBarHeight - ToolButtonHeight) / 2, ToolButtonWidth, ToolButtonHeight);
  button->setToolTip(hint);
  button->setIcon(icon);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QWidget* TfmWinMain::AddToolBarGap(const char* name, int x) {
  static bool factoryInstalled = false;
  if (!factoryInstalled) QAccessible::installFactory(ToolBarGapFactory);
  factoryInstalled = true;
  auto* gap = new TToolBarGap(ToolBar1);
  gap->setObjectName(name);
  gap->setGeometry(x, (ToolBarHeight - ToolButtonHeight) / 2, ToolButtonWidth, ToolButtonHeight);
  return gap;
}

void TfmWinMain::CreateMenu() {
  File1 = menuBar()->addMenu("&File");
  File1->setObjectName("File1");
  auto add = [this](QMenu* menu, const char* name, const QString& caption, auto handler) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { handler(this); }); });
    return action;
  };
  // The usual desktop shortcuts beside the accelerators; locked with the menus.
  add(File1, "New1", "&New", [](TfmWinMain* w) { w->NewFile(); })->setShortcut(QKeySequence::New);
  add(File1, "Load1", "&Load", [](TfmWinMain* w) { w->LoadFile(); })->setShortcut(QKeySequence::Open);
  OpenRecent1 = File1->addMenu("Open &Recent");
  OpenRecent1->setObjectName("OpenRecent1");
  connect(OpenRecent1, &QMenu::aboutToShow, this, [this] { FillOpenRecentMenu(); });
  add(File1, "Save1", "&Save", [](TfmWinMain* w) { w->SaveFile(false); })->setShortcut(QKeySequence::Save);
  add(File1, "SaveAs1", "Save &As..", [](TfmWinMain* w) {
    w->SaveFile(true);
  })->setShortcut(QKeySequence("Ctrl+Shift+S"));
  add(File1, "Print1", "&Print...", [](TfmWinMain* w) {
    w->PrintReportButtonClick();
  })->setShortcut(QKeySequence::Print);
  add(File1, "PrintPreview1", "Print Pre&view...", [](TfmWinMain* w) { w->PrintPreview1Click(); });
  File1->addSeparator()->setObjectName("N1");
  add(File1, "Exit1", "E&xit", [](TfmWinMain* w) { w->close(); })->setShortcut(QKeySequence("Alt+X"));
  // The four pages of the tool bar's grouped buttons, for the keyboard. Alt+V
  // is the graph page's View Items button, so the menu takes Alt+W.
  View1 = menuBar()->addMenu("Vie&w");
  View1->setObjectName("View1");
  add(View1, "ViewClientInfo1", "&Demographics", [](TfmWinMain* w) {
    w->ClientInfoButtonClick();
  })->setShortcut(QKeySequence("Ctrl+1"));
  add(View1, "ViewDataEntry1", "Questionnaire Data &Entry", [](TfmWinMain* w) {
    w->DataEntryButtonClick();
  })->setShortcut(QKeySequence("Ctrl+2"));
  add(View1, "ViewClientEdit1", "&Patient Questionnaire", [](TfmWinMain* w) {
    w->ClientEditButtonClick();
  })->setShortcut(QKeySequence("Ctrl+3"));
  add(View1, "ViewGraphData1", "&Graphs", [](TfmWinMain* w) {
    w->GraphDataButtonClick();
  })->setShortcut(QKeySequence("Ctrl+4"));
  // A page of its own beside the four: locked with the menus like them.
  add(View1, "ViewVisits1", "&Visits of This Patient", [](TfmWinMain* w) {
    w->VisitsOfThisPatient1Click();
  })->setShortcut(QKeySequence("Ctrl+5"));
  View1->addSeparator();
  // The charts' look for the eyes that need it, on screen and on paper.
  HighContrastCharts1 = add(View1, "HighContrastCharts1", "&High-contrast charts", [](TfmWinMain* w) {
    HighContrastCharts = w->HighContrastCharts1->isChecked();
    fmGraphData->GraphPaintBox->update();
  });
  HighContrastCharts1->setCheckable(true);
  Help1 = menuBar()->addMenu("&Help");
  Help1->setObjectName("Help1");
  add(Help1, "Keys1", "&Keys", [](TfmWinMain* w) { ShowKeysWindow(w); });
  add(Help1, "About1", "&About", [](TfmWinMain* w) { w->About1Click(); });
}

void TfmWinMain::CreateStatusBar() {
  statusBar()->setObjectName("StatusBar1");
  statusBar()->setFixedHeight(19);
  statusBar()->setSizeGripEnabled(false);
  constexpr int Widths[2] = {400, 50};
  for (int i = 0; i < 2; ++i) {
    StatusPanels[i] = new QLabel(statusBar());
    StatusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
    StatusPanels[i]->setFrameShape(QFrame::Panel);
    StatusPanels[i]->setFrameShadow(QFrame::Sunken);
    statusBar()->addWidget(StatusPanels[i]);
  }
  StatusPanels[0]->setFixedWidth(Widths[0]);
  // Panel 1 keeps its width wherever the font allows " Modified" to show whole.
  StatusPanels[1]->setText(" Modified");
  StatusPanels[1]->setFixedWidth(std::max(Widths[1], StatusPanels[1]->sizeHint().width()));
  statusBar()->setFixedHeight(std::max(19, StatusPanels[1]->sizeHint().height() + 2));
  StatusPanels[1]->clear();
}

void TfmWinMain::FormCreate() {
  setWindowState(Qt::WindowMaximized);
  StartupPath = QDir::currentPath();
  if (!StartupPath.endsWith('/')) StartupPath += '/';
}

void TfmWinMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  HoldToWorkArea();
  if (Shown) return;
  Shown = true;
  FollowWorkArea();
  Guarded([this] { FormShow(); });
}

// The window always covers the work area and cannot be made smaller or
// larger: without a maximise box, maximised at start, held there. The window
// manager's frame (title bar, borders) comes on top of the size asked for, so
// the frame is taken off; it is known only once the window manager has
// reparented the window, and the window is held again whenever it changes.
void TfmWinMain::HoldToWorkArea() {
  if (CompositorPlacesWindows()) {
    if (!(windowState() & Qt::WindowMaximized)) setWindowState(windowState() | Qt::WindowMaximized);
    return;
  }
  QRect area = WorkArea();
  QMargins frame = FrameMargins();
  HeldFrame = frame;
  QSize size = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
  if (minimumSize() != size || maximumSize() != size) setFixedSize(size);
  if (pos() != area.topLeft()) move(area.topLeft());
}

// Where the compositor sizes the maximised window (CompositorPlacesWindows),
// the size it gives, decorations included, is the work area. The page showing
// lays itself out again for it, as when shown anew. The first size is taken
// and logged even when it is the screen's own (a compositor with no panel, or
// one whose panel is not up yet): the log then always says what the window
// took, and later sizes are weighed against the compositor's, not the screen's.
void TfmWinMain::TakeCompositorWorkArea() {
  if (!(windowState() & Qt::WindowMaximized)) return;
  QScreen* output = screen();
  QRect area(output ? output->availableGeometry().topLeft() : QPoint(), frameGeometry().size());
  if (WorkAreaFromCompositor() == area) return;
  bool laidOutForIt = area == WorkArea();
  SetWorkAreaFromCompositor(area);
  qCInfo(lcWindow).noquote() << QString("work area from the compositor: %1x%2").arg(area.width()).arg(area.height());
  if (laidOutForIt) return;
  for (TPageForm* page : Pages())
    if (page && page->Showing()) {
      page->setGeometry(WindowPanel->rect());
      page->FormHide();
      page->FormShow();
    }
}

QMargins TfmWinMain::FrameMargins() const {
  QRect outer = frameGeometry(), inner = geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// The work area changes with the screen, a panel that comes or goes, or a
// move to another screen.
void TfmWinMain::FollowWorkArea() {
  auto follow = [this](QScreen* screen) {
    if (!screen) return;
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { HoldToWorkArea(); });
    connect(screen, &QScreen::geometryChanged, this, [this] { HoldToWorkArea(); });
  };
  for (QScreen* screen : QGuiApplication::screens()) follow(screen);
  connect(qApp, &QGuiApplication::screenAdded, this, follow);
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this, follow](QScreen* screen) {
    follow(screen);
    HoldToWorkArea();
  });
}

void TfmWinMain::FormShow() {
  ShellLocked = false;
  ReadSettingsOrReport();
  InitItemTable();
  BaseTitle = "VORN v2.0";
  NewClientRecord();
  setWindowTitle(BaseTitle);
  Modified = 0;
  ShowStatus({});
  StatusPanels[1]->clear();
  ShowPage(fmClientInfo);
  ClientInfoButton->setChecked(true);
}

void TfmWinMain::OpenStartFilesAfterFirstPaint(std::chrono::milliseconds atTheLatest) {
  AwaitingStartFiles = true;
  AfterFirstPaint(
      this, [this] { Guarded([this] { OpenStartFiles(); }); }, TAfterPaint::StartWork);
  // A window that never paints (shown on another workspace, say) opens them
  // all the same, soon after.
  QTimer::singleShot(atTheLatest, this, [this] { Guarded([this] { OpenStartFiles(); }); });
}

void TfmWinMain::OpenStartFiles() {
  if (!AwaitingStartFiles) return;
  AwaitingStartFiles = false;
  CreateLaterForms();  // a file shown needs every page
  // The last run's unsaved work first: a file to open must not replace it unasked.
  File.OfferRecoveryCopies();
  if (!CommandLineArgument.isEmpty()) OpenCommandLineFile();
}

// --- Pages -------------------------------------------------------------------

// The four pages in the order they are hidden: demographics, data entry,
// patient questionnaire, graphs.
std::array<TPageForm*, 4> TfmWinMain::Pages() {
  return {fmClientInfo, fmBatchEntry, fmClientEdit, fmGraphData};
}

void TfmWinMain::ShowPage(TPageForm* page) {
  page->setGeometry(WindowPanel->rect());
  page->show();
  page->FormShow();
  qCInfo(lcWindow).noquote() << "page shown:" << page->objectName();
}

void TfmWinMain::HidePage(TPageForm* page) {
  page->hide();
  page->FormHide();
}

void TfmWinMain::SwitchToPage(TPageForm* page, QToolButton* button) {
  if (page->Showing()) {
    button->setChecked(true);
    return;
  }
  for (TPageForm* other : Pages())
    if (other != page && other->Showing()) HidePage(other);
  // A page's message is about that page.
  if (!StatusPanels[0]->text().isEmpty()) ShowStatus({});
  ShowPage(page);
  button->setChecked(true);
}

void TfmWinMain::ClientInfoButtonClick() {
  SwitchToPage(fmClientInfo, ClientInfoButton);
}
void TfmWinMain::DataEntryButtonClick() {
  SwitchToPage(fmBatchEntry, DataEntryButton);
}
void TfmWinMain::ClientEditButtonClick() {
  SwitchToPage(fmClientEdit, ClientEditButton);
}
void TfmWinMain::GraphDataButtonClick() {
  SwitchToPage(fmGraphData, GraphDataButton);
}

// Before a record is replaced: the pages that store into it hide first.
void TfmWinMain::HideOtherPages() {
  for (TPageForm* page : Pages())
    if (page != fmClientInfo && page->Showing()) HidePage(page);
}

void TfmWinMain::StoreVisiblePage() {
  if (fmClientInfo->Showing()) fmClientInfo->ControlsToRecord();
  if (fmBatchEntry->Showing()) {
    fmBatchEntry->ControlsToRecord();
    ScoreClientRecord();
  }
}

TClientRecord TfmWinMain::SnapshotRecord() {
  TClientRecord record = ClientRecord;
  if (fmClientInfo->Showing()) fmClientInfo->CopyControlsInto(record);
  if (fmBatchEntry->Showing()) fmBatchEntry->CopyControlsInto(record);
  ScoreRecord(record);
  return record;
}

void TfmWinMain::ShowRecord(const TClientRecord& record) {
  HideOtherPages();  // their hide handlers store into the record that is replaced next
  ClientRecord = record;
  fmGraphData->DropComparisons();
  ShowFirstPage();
}

void TfmWinMain::ShowFileState() {
  setWindowTitle(FileTitle());
  if (Modified == 1)
    ShowModified();
  else
    StatusPanels[1]->clear();
}

void TfmWinMain::RememberFile(const QString& path) {
  const QString file = QFileInfo(path).absoluteFilePath();
  if (!RecentFiles.isEmpty() && RecentFiles.front() == file) return;
  RecentFiles.removeAll(file);
  RecentFiles.prepend(file);
  while (RecentFiles.size() > RecentFileCount) RecentFiles.removeLast();
}

void TfmWinMain::FillOpenRecentMenu() {
  OpenRecent1->clear();
  for (int n = 0; n < RecentFiles.size(); ++n) {
    const QString file = RecentFiles[n];
    QAction* action = OpenRecent1->addAction(QStringLiteral("&%1 %2").arg(n + 1).arg(QFileInfo(file).fileName()));
    action->setObjectName(QStringLiteral("RecentFile%1").arg(n + 1));
    action->setToolTip(file);
    action->setStatusTip(file);
    connect(action, &QAction::triggered, this, [this, file] { Guarded([this, &file] { OpenRecentFile(file); }); });
  }
  if (RecentFiles.isEmpty()) OpenRecent1->addAction(QStringLiteral("(none yet)"))->setEnabled(false);
}

// A file that is gone is said and taken off the list; one that is there opens
// as a drop does, after the question about unsaved changes.
void TfmWinMain::OpenRecentFile(const QString& path) {
  if (!QFileInfo::exists(path)) {
    RecentFiles.removeAll(path);
    TheDialogs().MessageDlg(
        QStringLiteral("The file \"%1\" is no longer there; it is taken off the list of recent files.")
            .arg(QDir::toNativeSeparators(path)),
        TMsgDlgType::Warning, mbOK);
    return;
  }
  OpenPatientFile(path);
}

void TfmWinMain::ShowFirstPage() {
  fmClientInfo->setGeometry(WindowPanel->rect());
  if (fmClientInfo->Showing())
    fmClientInfo->RecordToControls();
  else
    ShowPage(fmClientInfo);
  ClientInfoButton->setChecked(true);
}

// --- Modified flag and keyboard lock -------------------------------------------

bool TfmWinMain::event(QEvent* event) {
  if (event->type() == WM_RECORDMODIFIED) {
    ShowModified();
    return true;
  }
  if (event->type() == WM_STATUSMESSAGE) {
    ShowStatus(static_cast<TStatusMessageEvent*>(event)->Text);
    return true;
  }
  bool handled = QMainWindow::event(event);
  // The window manager reports its frame after the first show, with a move or
  // a resize of the window; the window is then held to the work area again.
  QEvent::Type type = event->type();
  if (type == QEvent::WindowStateChange) RefuseMinimiseWhileLocked();
  if (CompositorPlacesWindows()) {
    if (type == QEvent::Resize || type == QEvent::WindowStateChange) {
      if (Shown) TakeCompositorWorkArea();
      HoldToWorkArea();
    }
    return handled;
  }
  if (Shown && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange) &&
      (FrameMargins() != HeldFrame || pos() != WorkArea().topLeft()))
    HoldToWorkArea();
  return handled;
}

void TfmWinMain::ShowModified() {
  StatusPanels[1]->setText(" Modified");
}

// Every key pressed in this window passes here first, whichever control it is
// meant for. A key that a control leaves unhandled travels on to its parent as
// the same event; that second look is skipped, so each press counts once.
bool TfmWinMain::eventFilter(QObject* watched, QEvent* event) {
  // What the user does comes after what the start opens.
  if (AwaitingStartFiles && IsUserAction(event->type())) Guarded([this] { OpenStartFiles(); });
  if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    bool propagated = event == PreviewedKey && PreviewedReceiver && PreviewedReceiver->parentWidget() == widget;
    PreviewedKey = event;
    PreviewedReceiver = widget;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!propagated && widget->window() == this && !key->isAutoRepeat())
      Guarded([&] { FormKeyDown(key->key(), key->modifiers()); });
  }
  return QMainWindow::eventFilter(watched, event);  // the key goes on as usual
}

void TfmWinMain::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (!fmClientEdit->isVisible() || key != LockKey) return;
  if (!(modifiers & (Qt::AltModifier | Qt::ControlModifier))) return;
  WarningBeep();
  SetShellLocked(!ShellLocked);
}

void TfmWinMain::SetShellLocked(bool locked) {
  ShellLocked = locked;
  ToolBar1->setEnabled(!locked);
  // The menus' own shortcuts (Alt+X, Ctrl+S, ...) are locked with them, so a
  // patient left alone with the questionnaire cannot leave it.
  for (QMenu* menu : {File1, View1, Help1}) {
    menu->menuAction()->setEnabled(!locked);
    for (QAction* action : menu->actions()) action->setEnabled(!locked);
  }
  // The screen is turned to the patient: it says that the lock is on, never
  // how to lift it (the key is in the menu, the help and the manual).
  ShowStatus(locked ? "Locked for the patient" : QString(), locked ? QString() : "Unlocked");
  qCInfo(lcWindow) << (locked ? "keyboard lock on" : "keyboard lock off");
}

// The lock keeps the patient on the questionnaire: the title bar's minimise
// button, or the window manager's key for it, is refused as the close is.
// A screen reader hears the panel's new text, or `spoken` where the panel
// shows none (an unlocked window has nothing to show, but the change is heard).
void TfmWinMain::ShowStatus(const QString& text, const QString& spoken) {
  QLabel* panel = StatusPanels[0];
  panel->setText(text.isEmpty() ? QString() : " " + text);
  panel->setAccessibleName(spoken.isEmpty() ? text : spoken);
  QAccessibleEvent changed(panel, QAccessible::NameChanged);
  Announce(changed);
}

void TfmWinMain::RefuseMinimiseWhileLocked() {
  if (!ShellLocked || !(windowState() & Qt::WindowMinimized)) return;
  // The platform may report the state it was asked for once more after the
  // window has come back: one press, one beep.
  if (!MinimiseRefused.isValid() || MinimiseRefused.hasExpired(1000)) {
    WarningBeep();
    qCInfo(lcWindow) << "minimise refused: the keyboard lock is on";
    MinimiseRefused.start();
  }
  // After the window manager has finished the change it reported.
  QTimer::singleShot(0, this, [this] {
    if (ShellLocked && (windowState() & Qt::WindowMinimized)) BringForward();
  });
}

void TfmWinMain::BringForward() {
  if (windowState() & Qt::WindowMinimized) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

// --- Later starts of the program ------------------------------------------------

THandOverReply TfmWinMain::AcceptHandOver(const QByteArray& filePath) {
  BringForward();
  qCInfo(lcWindow) << "brought forward by a later start";
  if (filePath.isEmpty()) return THandOverReply::Done;
  if (ShellLocked || QApplication::activeModalWidget()) {
    WarningBeep();
    qCInfo(lcWindow) << "hand-over refused:" << (ShellLocked ? "the keyboard lock is on" : "a question is open");
    return THandOverReply::Refused;
  }
  // Once the later start has its answer: the question about unsaved changes
  // may keep this window waiting.
  QTimer::singleShot(0, this, [this, filePath] { Guarded([&] { OpenHandedOverFile(filePath); }); });
  return THandOverReply::Done;
}

void TfmWinMain::OpenHandedOverFile(const QByteArray& filePath) {
  OpenStartFiles();  // a later start's file comes after this start's
  if (ShellLocked || QApplication::activeModalWidget()) {
    WarningBeep();
    return;
  }
  File.OpenHandedOver(filePath);
}

// --- File commands ---------------------------------------------------------------

QString TfmWinMain::FileTitle() const {
  return CurrentFileName.isEmpty() ? BaseTitle : BaseTitle + " - " + AsciiUpper(CurrentFileName);
}

void TfmWinMain::OpenCommandLineFile() {
  File.OpenAtStart(CommandLineArgument, CommandLineArgumentBytes);
}

bool TfmWinMain::FormCloseQuery() {
  return File.AskToSaveBeforeReplacing();
}

bool TfmWinMain::CommitData() {
  CreateLaterForms();  // a logout may come before the window has ever painted
  return File.AskToSaveBeforeReplacing();
}

void TfmWinMain::closeEvent(QCloseEvent* event) {
  // The lock keeps the patient on the questionnaire: the window manager's
  // close (Alt+F4, the title bar's box) is refused as the locked commands are.
  if (EndingOnSignal) {
    FormClose();
    event->accept();
    return;
  }
  if (ShellLocked) {
    WarningBeep();
    event->ignore();
    qCInfo(lcWindow) << "close refused: the keyboard lock is on";
    return;
  }
  bool canClose = false;
  Guarded([&] { canClose = FormCloseQuery(); });
  if (!canClose) {
    event->ignore();
    return;
  }
  File.Closed();  // the user let the changes go, or saved them
  FormClose();
  event->accept();
}

QString TfmWinMain::RecoveryFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/vorn";
}

void TfmWinMain::EndOnSignal() {
  qCInfo(lcWindow) << "ending on a signal";
  File.EndOnSignal();
  EndingOnSignal = true;
  close();
  // Also out of an open dialog's own loop. With no loop running (a call from
  // outside the event loop) there is nothing to end, and an exit asked for
  // then would end the next loop as soon as it starts.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

// A settings file that cannot be written is reported, and the program still ends.
void TfmWinMain::FormClose() {
  if (!SettingsRead) return;  // never write back a file that was not read whole
  Guarded([this] { WriteSettings({DataPath, HighContrastCharts, RecentFiles}); });
}

// A settings file that cannot be read is reported once; start-up then goes on
// with the data folder of a missing file.
void TfmWinMain::ReadSettingsOrReport() {
  SettingsRead = false;
  try {
    const TSettings settings = ReadSettings();
    DataPath = settings.DataPath;
    HighContrastCharts = settings.HighContrastCharts;
    RecentFiles = settings.RecentFiles;
    HighContrastCharts1->setChecked(HighContrastCharts);
    SettingsRead = true;
  } catch (const std::exception& error) {
    DataPath = StartupPath;
    TheDialogs().ShowException(QString::fromLocal8Bit(error.what()) +
                               "\n\nVORN goes on without its settings and will not change this file.");
  }
}

// --- Print and about -------------------------------------------------------------

void TfmWinMain::PrintReportButtonClick() {
  QPrinter printer(QPrinter::HighResolution);
  if (!ChoosePrinter(printer, SuggestedPdfPath(ProposedFileBase(CurrentFileName, SnapshotRecord()) + ".VRN", DataPath)))
    return;
  StoreVisiblePage();
  // One print job per copy on a printer; a PDF file holds the copies as its pages.
  fmPrintReport->PrintReportCopies(printer, CurrentFileName.toStdString());
}

// The record as on screen, unsaved changes included, without storing the
// page showing: the visits page changes nothing of the window's.
void TfmWinMain::VisitsOfThisPatient1Click() {
  ShowVisitsOfPatient(this, SnapshotRecord(), CurrentFilePath, DataPath, HighContrastCharts);
}

void TfmWinMain::PrintPreview1Click() {
  StoreVisiblePage();
  ShowPrintPreview(this, CurrentFileName, DataPath);
}

void TfmWinMain::About1Click() {
  QRect main = frameGeometry();
  QSize box = fmAboutScreen->size();
  fmAboutScreen->move(main.left() + (main.width() - box.width()) / 2, main.top() + (main.height() - box.height()) / 2);
  fmAboutScreen->exec();
}

}  // namespace vorn
