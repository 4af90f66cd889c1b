// The clinic day as a state machine: every action a clinic takes on the real
// window, in random seeded order, against a model of what the clinic expects
// to see, to find on disk and to be asked. After every step the window must
// show the model's record, the folder must hold what the model says, every
// question asked must be one the model predicts, and nothing typed may be
// lost unless the user said No to a question about it. A failure prints the
// shortest sequence of steps that still fails, and the seed.
//
// Among what the model holds the window to: a recovery copy changes nothing
// a later Save stores; a start with a file offers every recovery copy first
// and removes none unasked; a restored record keeps what its file was when it
// was read (Save asks if it changed since, a file that was not a record is
// not written over) and marks the file as open; the mark follows the file
// when another copy saves over it; no save writes through another user's
// symbolic link (run as root, the test gives its links to another user), nor
// through a link put where the open file was since the window read or wrote it.
//
// Each run tries 200 sequences of up to 60 steps from the seed 20261230. For
// more, or another seed: RC_PARAMS="max_success=1000 max_size=100 seed=123"
// build/tests/shell/vorn_clinic_day_tests
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppState.h"
#include "app/PageForm.h"
#include "core/AtomicFile.h"
#include "core/ClientRecord.h"
#include "core/DiskState.h"
#include "core/HearingAids.h"
#include "core/Scoring.h"
#include "core/TextFields.h"
#include "entry/ClntEdit.h"
#include "entry/EntryControls.h"
#include "entry/Page1.h"
#include "entry/QEntry1.h"
#include "graphs/Comparisons.h"
#include "graphs/GrphData.h"
#include "shell/Forms.h"
#include "shell/VisitsDialog.h"
#include "shell/WinMain.h"
#include "tests/shell/ShellFixture.h"

namespace vorn {
namespace {

// --- The day's files and pages ---------------------------------------------------

const std::vector<std::string> PatientFiles = {"Avery.VRN", "Brook.VRN", "Carol.VRN"};  // Carol: once saved
const std::string ScanFile = "Scan.pdf";  // a 26 KB document beside the patients, not a record
const std::string ReportFile = "Report.pdf";
const std::string SettingsFile = "VORN2.INI";
// A file of someone else's, outside the patient files, that a link may lead to.
const std::string PrivateFile = "Private/Own.VRN";
// Another user's: no save of this program writes through a link of theirs.
constexpr uid_t OtherUser = 12345;
// Where another workstation moves a file it renames away.
std::string MovedName(const std::string& name) {
  return name + ".old";
}

enum class TPage { Demographics, DataEntry, Patient, Graphs };
const char* const PageNames[] = {"demographics", "data entry", "patient", "graphs"};
const char* const PageButtons[] = {"ClientInfoButton", "DataEntryButton", "ClientEditButton", "GraphDataButton"};

// --- What the window may ask --------------------------------------------------------

enum class TAsk {
  Unsaved,
  ChangedOnDisk,
  OpenElsewhere,
  NotARecord,
  Recovery,
  ImportOwnFile,
  CompleteTheQuestion,
  EndOfQuestionnaire,
  SaveDialog,
  OpenDialog,
  PrintDialog,
  ReplacedByLink,
  OthersLink,
  RecentGone,
  Unexpected,
};
const char* const AskNames[] = {"unsaved changes?",
                                "changed on disk?",
                                "open in another copy?",
                                "not a patient file?",
                                "restore?",
                                "own file imported",
                                "complete the question",
                                "end of questionnaire",
                                "save dialog",
                                "open dialog",
                                "print dialog",
                                "replaced by a link",
                                "not saved: another user's link",
                                "recent file gone",
                                "unexpected box"};
using TQuestions = std::vector<TAsk>;

TAsk Classify(const test::AskedDialog& asked) {
  switch (asked.What) {
    case test::AskedDialog::Open:
      return TAsk::OpenDialog;
    case test::AskedDialog::Save:
      return TAsk::SaveDialog;
    case test::AskedDialog::Print:
      return TAsk::PrintDialog;
    case test::AskedDialog::Message:
      break;
    default:
      return TAsk::Unexpected;
  }
  const QString& text = asked.Text;
  if (text.startsWith("You have unsaved changes")) return TAsk::Unsaved;
  // Changed, renamed, moved or removed: each said in its own words.
  if (text.contains("after it was opened here, by another workstation or program")) return TAsk::ChangedOnDisk;
  if (text.contains("is open in another copy of VORN")) return TAsk::OpenElsewhere;
  if (text.contains("a patient file is 776 bytes")) return TAsk::NotARecord;
  if (text.startsWith("VORN ended before the changes to")) return TAsk::Recovery;
  if (text.contains("was the current subject's file")) return TAsk::ImportOwnFile;
  if (text.startsWith("Please complete the question")) return TAsk::CompleteTheQuestion;
  if (text.startsWith("You have reached the end of the questionnaire")) return TAsk::EndOfQuestionnaire;
  if (text.contains("was replaced by a symbolic link") && text.contains("nothing was saved"))
    return TAsk::ReplacedByLink;
  if (text.contains("could not be saved") && text.contains("is a symbolic link that belongs to another user") &&
      text.contains("nothing was written"))
    return TAsk::OthersLink;
  if (text.contains("is no longer there; it is taken off the list of recent files")) return TAsk::RecentGone;
  return TAsk::Unexpected;
}

// The user's answer to each question a step may bring. A file dialog names a
// file of the folder, or is cancelled.
struct TAnswers {
  TModalResult Unsaved = TModalResult::Cancel;
  TModalResult Changed = TModalResult::Cancel;
  bool OpenElsewhere = false;
  bool OpenNotARecord = false;
  bool Restore = false;  // Yes to the first offer, No to any other
  std::optional<std::string> SaveAs;
  std::optional<std::string> Open;
  bool Print = false;
};

const char* AnswerName(TModalResult answer) {
  return answer == TModalResult::Yes ? "Yes" : answer == TModalResult::No ? "No" : "Cancel";
}

std::ostream& operator<<(std::ostream& os, const TAnswers& a) {
  return os << " [unsaved:" << AnswerName(a.Unsaved) << " changed:" << AnswerName(a.Changed)
            << " save as:" << a.SaveAs.value_or("cancel") << " open elsewhere:" << (a.OpenElsewhere ? "Yes" : "No")
            << " not a record:" << (a.OpenNotARecord ? "Yes" : "No") << "]";
}

// --- The model --------------------------------------------------------------------------

// An unsaved record that a copy of the program left when a signal ended it.
struct TKept {
  TClientRecord Record;
  std::string File;
  std::optional<std::string> Base;
  bool ReadAsRecord;
};

struct TModel {
  TClientRecord Record;  // as the window last stored it
  // What the boxes of the page showing hold, where typed since the page was
  // shown or last stored; a page stores only a text that differs.
  std::map<int, std::string> Typed;
  bool Modified = false;
  TPage Page = TPage::Demographics;
  int Item = 0;  // the patient page's question
  bool NextEnabled = true;
  bool PrevEnabled = false;
  bool Locked = false;
  std::string File;  // in the folder; empty for a record never saved
  // The title names the file only once the window has read or written it: a
  // Save As that failed has chosen a name the title does not show yet.
  std::string Titled;
  bool ReadAsRecord = true;
  bool ThroughLink = false;         // the file was a symbolic link when the window took it
  std::optional<std::string> Base;  // the file as this window read or wrote it
  int Comparisons = 0;
  bool Printed = false;
  bool Ended = false;  // by a signal, until the next start
  std::optional<TKept> Kept;
  std::map<std::string, std::string> Disk;  // the folder's files
  // The folder's symbolic links, all another user's, and the file each leads
  // to: a name of Disk or PrivateFile.
  std::map<std::string, std::string> Links;
  std::string HeldByOther;  // the file another workstation has open
  // File > Open Recent: the patient files read, written or restored, newest
  // first, four at most; kept from one run to the next.
  std::vector<std::string> Recent;
};

void RememberRecent(TModel& m, const std::string& name) {
  std::erase(m.Recent, name);
  m.Recent.insert(m.Recent.begin(), name);
  if (m.Recent.size() > 4) m.Recent.resize(4);
}

std::string PatientBytes(const char* lastName) {
  TClientRecord record = test::FullRecord();
  WriteTextField(record.LastName, lastName);
  return RecordFileBytes(record);
}
std::string PrivateBytes() {
  return PatientBytes("Private");
}

// The file a name leads to, through its link if it is one.
std::string Followed(const TModel& m, const std::string& name) {
  auto link = m.Links.find(name);
  return link == m.Links.end() ? name : link->second;
}

// What reading the name gives; nothing when no file is there.
std::optional<std::string> ReadThrough(const TModel& m, const std::string& name) {
  const std::string target = Followed(m, name);
  if (target == PrivateFile) return PrivateBytes();
  auto file = m.Disk.find(target);
  if (file == m.Disk.end()) return std::nullopt;
  return file->second;
}

TModel NewWindow(TModel m) {
  NewRecord(m.Record);
  m.Typed.clear();
  m.Modified = false;
  m.Page = TPage::Demographics;
  m.Locked = false;
  m.File.clear();
  m.Titled.clear();
  m.ReadAsRecord = true;
  m.ThroughLink = false;
  m.Base.reset();
  m.Comparisons = 0;
  m.Ended = false;
  return m;
}

// A page stores its controls into the record: what a control cannot show
// goes back as the control has it.
void StoreDemographics(TClientRecord& r) {
  r.OmitCostItem = r.OmitCostItem != 0;
}
void StoreDataEntry(TClientRecord& r) {
  for (char& answer : r.Responses)
    if (answer < 'A' || answer > 'G') answer = ' ';
  for (std::int32_t* type : {&r.RightEarHAType, &r.LeftEarHAType})
    if (*type < 0 || *type >= HearingAidTypeCount) *type = -1;
  for (const THearingAidFeature& feature : HearingAidFeatures) r.*feature.Flag = r.*feature.Flag != 0;
  r.Binaural = r.Binaural != 0;
  r.HearsWell = r.HearsWell != 0;
}
void StoreTyped(TModel& m);
void StoreVisiblePage(TModel& m) {
  StoreTyped(m);
  if (m.Page == TPage::Demographics) StoreDemographics(m.Record);
  if (m.Page == TPage::DataEntry) StoreDataEntry(m.Record);
}

// The record as a save stores it now, with the scores of its answers.
TClientRecord AsSaved(TModel m) {
  StoreVisiblePage(m);
  ScoreRecord(m.Record);
  return m.Record;
}

bool ChangedSinceRead(const TModel& m) {
  return m.Base && ReadThrough(m, m.File) != *m.Base;
}

// Another user's link is never written through: the user is told, and the
// file behind it, the record and what is known of the file stay as they were.
bool WriteFile(TModel& m, TQuestions& q) {
  StoreVisiblePage(m);
  if (m.Links.count(m.File)) {
    q.push_back(TAsk::OthersLink);
    return false;
  }
  const std::string bytes = RecordFileBytes(AsSaved(m));
  m.Disk[m.File] = bytes;
  m.Base = bytes;
  m.Titled = m.File;
  RememberRecent(m, m.File);
  m.ThroughLink = false;
  m.Modified = false;
  return true;
}

bool PredictSave(TModel& m, const TAnswers& a, TQuestions& q, bool saveAs) {
  if (!saveAs && !m.File.empty() && m.ReadAsRecord) {
    // Whatever a link put in the file's place leads to, it is not the file
    // the window read or wrote.
    if (m.Links.count(m.File) && !m.ThroughLink) {
      q.push_back(TAsk::ReplacedByLink);
      return false;
    }
    if (ChangedSinceRead(m)) {
      q.push_back(TAsk::ChangedOnDisk);
      if (a.Changed == TModalResult::No) return PredictSave(m, a, q, true);
      if (a.Changed != TModalResult::Yes) return false;
    }
    return WriteFile(m, q);
  }
  q.push_back(TAsk::SaveDialog);
  if (!a.SaveAs) return false;
  // The chosen name is the file's from then on, written or not.
  m.File = *a.SaveAs;
  m.ReadAsRecord = true;
  m.ThroughLink = m.Links.count(m.File) > 0;
  m.Base.reset();
  return WriteFile(m, q);
}

// Nothing is lost without the user saying No.
bool PredictAskToSave(TModel& m, const TAnswers& a, TQuestions& q) {
  if (!m.Modified) return true;
  q.push_back(TAsk::Unsaved);
  if (a.Unsaved == TModalResult::No) return true;
  if (a.Unsaved != TModalResult::Yes) return false;
  return PredictSave(m, a, q, false);
}

void PredictOpen(TModel& m, const TAnswers& a, TQuestions& q, const std::string& name) {
  if (!m.HeldByOther.empty() && m.HeldByOther == Followed(m, name)) {
    q.push_back(TAsk::OpenElsewhere);
    if (!a.OpenElsewhere) return;
  }
  const std::string bytes = *ReadThrough(m, name);
  if (bytes.size() != ClientRecordSize) {
    q.push_back(TAsk::NotARecord);
    if (!a.OpenNotARecord) return;
  }
  m.File = name;
  m.Titled = name;
  m.ThroughLink = m.Links.count(name) > 0;
  m.ReadAsRecord = bytes.size() == ClientRecordSize;
  if (m.ReadAsRecord) RememberRecent(m, name);
  m.Base = bytes;
  m.Record = RecordFromFileBytes(bytes);
  m.Typed.clear();
  m.Comparisons = 0;
  m.Page = TPage::Demographics;
  m.Modified = false;
}

// --- The program under test --------------------------------------------------------------

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// A text box of a page and the record field it shows.
struct TBox {
  const char* Name;
  TPage Page;
  std::size_t Offset, Width;
  int Limit;
};
#define VORN_BOX(name, page, field, limit)                                                 \
  TBox {                                                                                   \
    name, TPage::page, offsetof(TClientRecord, field), sizeof(TClientRecord::field), limit \
  }
const TBox Boxes[] = {
    VORN_BOX("EditLastName", Demographics, LastName, 17),
    VORN_BOX("EditFirstName", Demographics, FirstName, 17),
    VORN_BOX("EditMI", Demographics, MI, 1),
    VORN_BOX("EditID", Demographics, ID, 10),
    VORN_BOX("EditDOB", Demographics, DOB, 10),
    VORN_BOX("EditClinician", Demographics, Clinician, 24),
    VORN_BOX("EditTestDate", Demographics, TestDate, 10),
    VORN_BOX("CommentsMemo", Demographics, Comments, 60),
    VORN_BOX("EditRightEarMake", DataEntry, RightEarMake, 17),
    VORN_BOX("EditRightEarModel", DataEntry, RightEarModel, 17),
    VORN_BOX("EditRightEarSerial", DataEntry, RightEarSerial, 15),
    VORN_BOX("EditRightEarFitDate", DataEntry, RightEarFitDate, 10),
    VORN_BOX("EditLeftEarMake", DataEntry, LeftEarMake, 17),
    VORN_BOX("EditLeftEarModel", DataEntry, LeftEarModel, 17),
    VORN_BOX("EditLeftEarSerial", DataEntry, LeftEarSerial, 15),
    VORN_BOX("EditLeftEarFitDate", DataEntry, LeftEarFitDate, 10),
    VORN_BOX("EditOther", DataEntry, OtherText, 14),
};
#undef VORN_BOX

std::string BoxText(const TClientRecord& r, const TBox& box) {
  return ReadTextBytes(reinterpret_cast<const char*>(&r) + box.Offset, box.Width);
}
void SetBoxText(TClientRecord& r, const TBox& box, const std::string& text) {
  WriteTextBytes(reinterpret_cast<char*>(&r) + box.Offset, box.Width, text);
}
std::string ShownText(const TModel& m, int box) {
  auto typed = m.Typed.find(box);
  return typed != m.Typed.end() ? typed->second : BoxText(m.Record, Boxes[box]);
}
void StoreTyped(TModel& m) {
  for (const auto& [box, text] : m.Typed)
    if (text != BoxText(m.Record, Boxes[box])) SetBoxText(m.Record, Boxes[box], text);
  m.Typed.clear();
}

// The demographics page's radio groups, and the record field of each.
struct TRadioGroup {
  const char* Prefix;
  int Size;
  std::int32_t TClientRecord::*Field;
};
const TRadioGroup RadioGroups[] = {{"RadioCHAEOption", 4, &TClientRecord::CHAE},
                                   {"RadioTHAEOption", 4, &TClientRecord::THAE},
                                   {"RadioDHAUOption", 4, &TClientRecord::DHAU},
                                   {"RadioHDUOption", 5, &TClientRecord::HDU}};

const char* const FeatureChecks[HearingAidFeatureCount] = {
    "CheckDirectMic", "CheckMultiProgram", "CheckMultiChannel", "CheckTCoil", "CheckRemoteControl", "CheckMultipleMic",
    "CheckPeakClip",  "CheckCompLimit",    "CheckTILL",         "CheckWDRC",  "CheckBILL",          "CheckOther",
};
const char* const TypeLists[2] = {"ChooseRightEarHAType", "ChooseLeftEarHAType"};
std::int32_t TClientRecord::*const TypeFields[2] = {&TClientRecord::RightEarHAType, &TClientRecord::LeftEarHAType};

int TypeIndex(std::int32_t type) {
  return type >= 0 && type < HearingAidTypeCount ? type : -1;
}

template <typename T>
T* Find(QObject* parent, const QString& name) {
  T* found = parent->findChild<T*>(name);
  if (!found) RC_FAIL("no control " + name.toStdString());
  return found;
}

// Replaces what a box holds, as a user does: select all, then type.
void TypeOver(QWidget* box, const std::string& text) {
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  if (text.empty())
    QTest::keyClick(box, Qt::Key_Delete);
  else
    QTest::keyClicks(box, QString::fromStdString(text));
}

// The patient page's answer that has the keyboard.
QRadioButton* FocusedAnswer() {
  for (int k = 1; k <= 7; ++k) {
    auto* radio = Find<QRadioButton>(fmClientEdit, QString("RadioButton%1").arg(k));
    if (radio->focusPolicy() == Qt::StrongFocus) return radio;
  }
  RC_FAIL("no answer of the patient page has the keyboard");
}

class TDay : public test::ShellTest {
 public:
  TDay() {
    SetUp();
    // While a question is open, time passes: the other workstation's copy notices a save.
    Script->AnswerMessage = [this](const test::AskedDialog& asked) {
      FollowOtherMark();
      return AnswerMessage(asked);
    };
    Script->AnswerFile = [this](const test::AskedDialog& asked) -> std::optional<QString> {
      FollowOtherMark();
      const auto& name = Classify(asked) == TAsk::SaveDialog ? Answers.SaveAs : Answers.Open;
      if (!name) return std::nullopt;
      return File(*name);
    };
    Script->AnswerPrint = [this](QPrinter& printer) {
      printer.setOutputFileName(File(ReportFile));
      return Answers.Print;
    };
  }
  ~TDay() override {
    Other.Release();
    TearDown();
  }
  void TestBody() override {}

  QString File(const std::string& name) const { return Path(QString::fromStdString(name)); }
  std::string Local(const std::string& name) const { return LocalPath(File(name)); }

  // Answers for the next step; what it asks is recorded from here.
  void Begin(const TAnswers& answers) {
    Answers = answers;
    Offers = 0;
    Script->Asked.clear();
  }
  TQuestions Asked() {
    TQuestions asked;
    for (const test::AskedDialog& dialog : Script->Asked) {
      const TAsk ask = Classify(dialog);
      // Each running copy keeps its own recovery copy: one question or more.
      if (ask == TAsk::Recovery && !asked.empty() && asked.back() == TAsk::Recovery) continue;
      asked.push_back(ask);
    }
    return asked;
  }
  std::string AskedTexts() {
    std::string texts;
    for (const test::AskedDialog& dialog : Script->Asked) texts += "\n  " + dialog.Text.toStdString();
    return texts;
  }

  // The other copy's mark follows its file when someone saves over it, as
  // the window's must.
  void FollowOtherMark() {
    if (!OtherHolds.empty() && std::filesystem::exists(Local(OtherHolds))) Other.Hold(Local(OtherHolds));
  }

  void Restart(const std::string& commandLine) {
    DestroyForms();
    ClearProgramState();
    Start(commandLine.empty() ? QString() : File(commandLine));
  }

  using ShellTest::Dir;
  using ShellTest::ProcessEvents;
  using ShellTest::Start;

  TAnswers Answers;
  int Offers = 0;
  TOpenFileMark Other;  // another workstation's copy of the program
  std::string OtherHolds;

 private:
  TModalResult AnswerMessage(const test::AskedDialog& asked) {
    const auto yesNo = [](bool yes) { return yes ? TModalResult::Yes : TModalResult::No; };
    switch (Classify(asked)) {
      case TAsk::Unsaved:
        return Answers.Unsaved;
      case TAsk::ChangedOnDisk:
        return Answers.Changed;
      case TAsk::OpenElsewhere:
        return yesNo(Answers.OpenElsewhere);
      case TAsk::NotARecord:
        return yesNo(Answers.OpenNotARecord);
      case TAsk::Recovery:
        return yesNo(Answers.Restore && Offers++ == 0);
      case TAsk::Unexpected:
        return TModalResult::Cancel;
      default:
        return TModalResult::Ok;
    }
  }
};

// --- What must hold after every step -----------------------------------------------------

std::string Quoted(const QString& text) {
  return "\"" + text.toStdString() + "\"";
}

// Each control of the page showing, against the model's record.
class TWindowCheck {
 public:
  explicit TWindowCheck(const TModel& m) : M(m), R(m.Record) {}

  std::string Differences() {
    CheckFrame();
    if (M.Page == TPage::Demographics) CheckDemographics();
    if (M.Page == TPage::DataEntry) CheckDataEntry();
    if (M.Page == TPage::Patient) CheckPatient();
    Same("comparisons", ComparisonStore.ImportCount, M.Comparisons);
    return Out.str();
  }

 private:
  template <typename A, typename B>
  void Same(const std::string& what, const A& window, const B& model) {
    if (!(window == model)) Out << "\n  " << what << ": window " << window << ", model " << model;
  }
  void Same(const std::string& what, const QString& window, const QString& model) {
    if (window != model) Out << "\n  " << what << ": window " << Quoted(window) << ", model " << Quoted(model);
  }

  void CheckFrame() {
    const std::string title = "VORN v2.0" + (M.Titled.empty() ? "" : " - " + Upper(M.Titled));
    Same("title", fmWinMain->windowTitle(), QString::fromStdString(title));
    Same("status", fmWinMain->findChild<QLabel*>("StatusPanel1")->text(), QString(M.Modified ? " Modified" : ""));
    Same("Modified", int(Modified), int(M.Modified));
    Same("locked", fmWinMain->ShellLocked, M.Locked);
    const TPageForm* pages[] = {fmClientInfo, fmBatchEntry, fmClientEdit, fmGraphData};
    for (int p = 0; p < 4; ++p)
      Same(std::string(PageNames[p]) + " page shown", pages[p]->isVisible(), int(M.Page) == p);
  }

  void CheckBoxes(TPage page) {
    for (int k = 0; k < int(std::size(Boxes)); ++k) {
      const TBox& box = Boxes[k];
      if (box.Page != page) continue;
      QString model = FieldText(ShownText(M, k));
      QWidget* widget = Find<QWidget>(fmWinMain, box.Name);
      if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
        Same(box.Name, memo->toPlainText(), model.replace("\r\n", "\n"));
      else
        Same(box.Name, static_cast<QLineEdit*>(widget)->text(), model);
    }
  }

  void CheckDemographics() {
    CheckBoxes(TPage::Demographics);
    for (const TRadioGroup& group : RadioGroups)
      for (int k = 0; k < group.Size; ++k)
        Same(group.Prefix + std::to_string(k + 1),
             Find<QRadioButton>(fmClientInfo, QString("%1%2").arg(group.Prefix).arg(k + 1))->isChecked(),
             R.*group.Field == k);
    Same("CheckOmitCostItem", Find<QCheckBox>(fmClientInfo, "CheckOmitCostItem")->isChecked(), R.OmitCostItem != 0);
  }

  void CheckDataEntry() {
    CheckBoxes(TPage::DataEntry);
    for (int ear = 0; ear < 2; ++ear)
      Same(TypeLists[ear], Find<QComboBox>(fmBatchEntry, TypeLists[ear])->currentIndex(),
           TypeIndex(R.*TypeFields[ear]));
    Same("ChooseBinaural", Find<QRadioButton>(fmBatchEntry, "ChooseBinaural")->isChecked(), R.Binaural != 0);
    Same("ChooseMonaural", Find<QRadioButton>(fmBatchEntry, "ChooseMonaural")->isChecked(), R.Binaural == 0);
    for (int k = 0; k < HearingAidFeatureCount; ++k)
      Same(FeatureChecks[k], Find<QCheckBox>(fmBatchEntry, FeatureChecks[k])->isChecked(),
           R.*HearingAidFeatures[k].Flag != 0);
    Same("CheckHearsWell", Find<QCheckBox>(fmBatchEntry, "CheckHearsWell")->isChecked(), R.HearsWell != 0);
    for (int row = 0; row < ItemCount; ++row)
      for (int c = 0; c < TfmBatchEntry::AnswerColumns; ++c) {
        const QString name = QString("AnswerButton%1%2").arg(row + 1).arg(QChar('A' + c));
        Same(name.toStdString(), Find<QToolButton>(fmBatchEntry, name)->isChecked(), R.Responses[row] == 'A' + c);
      }
    Same("item 14 hidden", Find<QToolButton>(fmBatchEntry, "AnswerButton14A")->isHidden(), R.OmitCostItem != 0);
  }

  void CheckPatient() {
    Same("question shown", fmClientEdit->ShownItem() + 1, M.Item + 1);
    for (int k = 0; k < 7; ++k)
      Same("RadioButton" + std::to_string(k + 1),
           Find<QRadioButton>(fmClientEdit, QString("RadioButton%1").arg(k + 1))->isChecked(),
           R.Responses[M.Item] == 'A' + k);
    auto* hearsWell = Find<QCheckBox>(fmClientEdit, "CheckHearsWell");
    Same("hears-well box shown", !hearsWell->isHidden(), M.Item == TelephoneItem - 1);
    if (M.Item == TelephoneItem - 1) Same("CheckHearsWell", hearsWell->isChecked(), R.HearsWell != 0);
    Same("Next enabled", Find<QPushButton>(fmClientEdit, "NextButton")->isEnabled(), M.NextEnabled);
    Same("Previous enabled", Find<QPushButton>(fmClientEdit, "PrevButton")->isEnabled(), M.PrevEnabled);
  }

  const TModel& M;
  const TClientRecord& R;
  std::ostringstream Out;
};

// The record's fields in file order, to say where two records differ.
#define VORN_FIELD(field)                  \
  std::pair<const char*, std::size_t> {    \
#field, offsetof(TClientRecord, field) \
  }
const std::pair<const char*, std::size_t> Fields[] = {
    VORN_FIELD(FileMark),
    VORN_FIELD(LastName),
    VORN_FIELD(FirstName),
    VORN_FIELD(MI),
    VORN_FIELD(DOB),
    VORN_FIELD(ID),
    VORN_FIELD(Clinician),
    VORN_FIELD(TestDate),
    VORN_FIELD(Comments),
    VORN_FIELD(CHAE),
    VORN_FIELD(THAE),
    VORN_FIELD(DHAU),
    VORN_FIELD(HDU),
    VORN_FIELD(OmitCostItem),
    VORN_FIELD(RightEarMake),
    VORN_FIELD(RightEarModel),
    VORN_FIELD(RightEarHAType),
    VORN_FIELD(RightEarSerial),
    VORN_FIELD(RightEarFitDate),
    VORN_FIELD(LeftEarMake),
    VORN_FIELD(LeftEarModel),
    VORN_FIELD(Padding495),
    VORN_FIELD(LeftEarHAType),
    VORN_FIELD(LeftEarSerial),
    VORN_FIELD(LeftEarFitDate),
    VORN_FIELD(Padding527),
    VORN_FIELD(Binaural),
    VORN_FIELD(DirectMic),
    VORN_FIELD(MultiProgram),
    VORN_FIELD(MultiChannel),
    VORN_FIELD(TCoil),
    VORN_FIELD(RemoteControl),
    VORN_FIELD(MultipleMic),
    VORN_FIELD(PeakClip),
    VORN_FIELD(CompLimit),
    VORN_FIELD(TILL),
    VORN_FIELD(WDRC),
    VORN_FIELD(BILL),
    VORN_FIELD(Other),
    VORN_FIELD(OtherText),
    VORN_FIELD(HearsWell),
    VORN_FIELD(Reserved),
    VORN_FIELD(Responses),
    VORN_FIELD(EndByte),
    VORN_FIELD(Scores),
    VORN_FIELD(ItemScores),
};
#undef VORN_FIELD

// The fields whose bytes differ, with their text (up to a zero) on each side.
std::string FieldsThatDiffer(const std::string& disk, const std::string& model) {
  if (disk.size() != model.size())
    return " (" + std::to_string(disk.size()) + " bytes, not " + std::to_string(model.size()) + ")";
  std::string out;
  for (std::size_t k = 0; k < std::size(Fields); ++k) {
    const std::size_t begin = Fields[k].second;
    const std::size_t end = k + 1 < std::size(Fields) ? Fields[k + 1].second : ClientRecordSize;
    if (end > disk.size() || disk.compare(begin, end - begin, model, begin, end - begin) == 0) continue;
    const auto text = [&](const std::string& bytes) { return ReadTextBytes(bytes.data() + begin, end - begin); };
    out += std::string(" ") + Fields[k].first + " (on disk \"" + text(disk) + "\", expected \"" + text(model) + "\")";
  }
  return out;
}

// Each link is still the other user's link to its file, and reads as that
// file does; the private file behind some of them is as it was, alone in its folder.
void LinkDifferences(const TModel& m, const TDay& day, const std::map<std::string, std::string>& links,
                     std::ostringstream& out) {
  for (const auto& [name, target] : links) {
    auto expected = m.Links.find(name);
    if (expected == m.Links.end()) {
      out << "\n  " << name << " is a link to " << target << ", the model has no link there";
      continue;
    }
    if (target != expected->second) out << "\n  " << name << " leads to " << target << ", not " << expected->second;
    struct stat info {};
    if (::lstat(day.Local(name).c_str(), &info) != 0 || info.st_uid != OtherUser)
      out << "\n  the link " << name << " no longer belongs to the other user";
    const std::optional<std::string> model = ReadThrough(m, name);
    const bool there = std::filesystem::exists(day.Local(name));
    if (there != model.has_value())
      out << "\n  the link " << name << (there ? " leads to a file, the model's to none" : " leads to no file");
    else if (there && test::ReadBytes(day.Local(name)) != *model)
      out << "\n  the link " << name
          << " reads differently:" << FieldsThatDiffer(test::ReadBytes(day.Local(name)), *model);
  }
  for (const auto& [name, target] : m.Links)
    if (!links.count(name)) out << "\n  " << name << " is no longer a link (to " << target << ")";
  const std::filesystem::path privateFolder = std::filesystem::path(day.Local(PrivateFile)).parent_path();
  for (const auto& entry : std::filesystem::directory_iterator(privateFolder))
    if (entry.path().filename() != std::filesystem::path(PrivateFile).filename())
      out << "\n  " << entry.path().filename().string() << " should not be in the private folder";
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(day.Local(PrivateFile))) ||
      test::ReadBytes(day.Local(PrivateFile)) != PrivateBytes())
    out << "\n  the private file " << PrivateFile << " was changed";
}

// Every file of the folder is what the model says, byte for byte; the
// settings file and the printed report are the window's own to write.
std::string DiskDifferences(const TModel& m, const TDay& day) {
  std::ostringstream out;
  std::map<std::string, std::string> disk, links;
  for (const auto& entry : std::filesystem::directory_iterator(day.Dir.Path())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink())
      links[name] = std::filesystem::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      disk[name] = test::ReadBytes(entry.path().string());
  }
  LinkDifferences(m, day, links, out);
  for (const auto& [name, bytes] : disk) {
    if (name == SettingsFile || name == ReportFile) continue;
    auto expected = m.Disk.find(name);
    if (expected == m.Disk.end())
      out << "\n  " << name << " (" << bytes.size() << " bytes) should not be there";
    else if (expected->second != bytes)
      out << "\n  " << name << " differs:" << FieldsThatDiffer(bytes, expected->second);
  }
  for (const auto& [name, bytes] : m.Disk)
    if (!disk.count(name)) out << "\n  " << name << " is missing";
  if (m.Printed && !disk[ReportFile].starts_with("%PDF")) out << "\n  the report was not printed to its file";
  return out.str();
}

std::string Scored(const std::string& bytes) {
  TClientRecord record = RecordFromFileBytes(bytes.substr(0, ClientRecordSize));
  ScoreRecord(record);
  return RecordFileBytes(record);
}

// Some recovery copy holds the record as a save would store it (its
// scores aside).
bool KeptInARecoveryCopy(const TClientRecord& record) {
  const QString folder = TfmWinMain::RecoveryFolder();
  const std::string wanted = RecordFileBytes(record);
  for (const QString& name : QDir(folder).entryList({"*.VRN"}, QDir::Files)) {
    const std::string bytes = test::ReadBytes(LocalPath(folder + "/" + name));
    if (bytes.size() >= ClientRecordSize && Scored(bytes) == wanted) return true;
  }
  return false;
}

// Another copy sees the window's file as open, also once another workstation
// has saved over it (the window is given a moment to notice).
bool MarkedAsOpen(const TDay& day, const std::string& name) {
  TOpenFileMark probe;
  return probe.HeldElsewhere(day.Local(name)) ||
         QTest::qWaitFor([&] { return probe.HeldElsewhere(day.Local(name)); }, 500);
}

void CheckAfterStep(const TModel& m, const TQuestions& predicted, TDay& day) {
  std::vector<std::string> asked, expected;
  for (TAsk ask : day.Asked()) asked.push_back(AskNames[int(ask)]);
  for (TAsk ask : predicted) expected.push_back(AskNames[int(ask)]);
  if (asked != expected)
    RC_FAIL("the window asked " + rc::toString(asked) + ", the model " + rc::toString(expected) + ":" +
            day.AskedTexts());
  if (!m.Ended) {
    const std::string window = TWindowCheck(m).Differences();
    if (!window.empty()) RC_FAIL("the window does not show the model's record:" + window);
  }
  const std::string disk = DiskDifferences(m, day);
  if (!disk.empty()) RC_FAIL("the folder is not what the model says:" + disk);
  if (m.Kept && !KeptInARecoveryCopy(m.Kept->Record)) RC_FAIL("no recovery copy holds the unsaved record");
  if (!m.Ended && !m.File.empty() && m.Disk.count(m.File) && !MarkedAsOpen(day, m.File))
    RC_FAIL("another copy does not see " + m.File + " as open");
}

// --- The steps ---------------------------------------------------------------------------

// A step predicts, on a copy of the model, what the window does and asks;
// runs on the window; and the two are compared.
struct TStep : rc::state::Command<TModel, TDay> {
  TAnswers Answers;

  virtual void Predict(TModel& m, TQuestions& q) const = 0;
  virtual void Act(TDay& day) const = 0;
  virtual void Describe(std::ostream& os) const = 0;

  void apply(TModel& m) const override {
    TQuestions q;
    Predict(m, q);
  }
  void run(const TModel& m, TDay& day) const override {
    TModel expected = m;
    TQuestions q;
    Predict(expected, q);
    day.Begin(Answers);
    Act(day);
    day.ProcessEvents();
    day.FollowOtherMark();
    CheckAfterStep(expected, q, day);
  }
  void show(std::ostream& os) const override { Describe(os); }
};

struct TWindowStep : TStep {
  void checkPreconditions(const TModel& m) const override { RC_PRE(!m.Ended); }
};

TModalResult GenYesNoCancel() {
  return *rc::gen::element(TModalResult::Yes, TModalResult::No, TModalResult::Cancel);
}

// A file dialog's answer: mostly a name, now and then cancelled.
std::optional<std::string> GenFileAnswer(const std::vector<std::string>& names) {
  if (names.empty() || *rc::gen::inRange(0, 6) == 0) return std::nullopt;
  return *rc::gen::elementOf(names);
}

// The files a clinician may open: the patients and the document beside
// them, also by a link that leads to a file.
std::vector<std::string> OpenableFiles(const TModel& m) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : m.Disk)
    if (name.ends_with(".VRN") || name == ScanFile) names.push_back(name);
  for (const auto& [name, target] : m.Links)
    if ((name.ends_with(".VRN") || name == ScanFile) && ReadThrough(m, name)) names.push_back(name);
  return names;
}

TAnswers GenAnswers(const TModel& m) {
  TAnswers a;
  a.Unsaved = GenYesNoCancel();
  a.Changed = GenYesNoCancel();
  a.OpenElsewhere = *rc::gen::arbitrary<bool>();
  a.OpenNotARecord = *rc::gen::arbitrary<bool>();
  a.SaveAs = GenFileAnswer(PatientFiles);
  a.Open = GenFileAnswer(OpenableFiles(m));
  return a;
}

bool Openable(const TModel& m, const std::optional<std::string>& name) {
  return !name || ReadThrough(m, *name);
}

std::string GenText(int limit) {
  const int length = *rc::gen::inRange(0, std::min(limit, 12) + 1);
  return *rc::gen::container<std::string>(length, rc::gen::elementOf(std::string("ABCKLMabcxyz019 ")));
}

struct TypeText : TWindowStep {
  int Box;
  std::string Text;
  explicit TypeText(const TModel& m) {
    std::vector<int> onPage;
    for (int k = 0; k < int(std::size(Boxes)); ++k)
      if (Boxes[k].Page == m.Page) onPage.push_back(k);
    Box = onPage.empty() ? 0 : *rc::gen::elementOf(onPage);
    Text = GenText(Boxes[Box].Limit);
  }
  void checkPreconditions(const TModel& m) const override {
    TWindowStep::checkPreconditions(m);
    RC_PRE(Boxes[Box].Page == m.Page);
    RC_PRE(ShownText(m, Box) != Text);
  }
  void Predict(TModel& m, TQuestions&) const override {
    m.Typed[Box] = Text;
    m.Modified = true;
  }
  void Act(TDay&) const override { TypeOver(Find<QWidget>(fmWinMain, Boxes[Box].Name), Text); }
  void Describe(std::ostream& os) const override { os << "type \"" << Text << "\" into " << Boxes[Box].Name; }
};

// A radio button, a check box or a type list of the demographics or the
// data-entry page, by the keyboard.
struct Choose : TWindowStep {
  enum TWhat { Radio, OmitCost, Preferred, Feature, HearsWell, Type } What;
  int Which = 0, Value = 0;
  explicit Choose(const TModel& m) {
    if (m.Page == TPage::Demographics) {
      What = *rc::gen::element(Radio, Radio, OmitCost);
      Which = *rc::gen::inRange(0, 4);
      Value = *rc::gen::inRange(0, RadioGroups[Which].Size);
    } else {
      What = *rc::gen::element(Preferred, Feature, Feature, HearsWell, Type);
      Which = *rc::gen::inRange(0, What == Feature ? HearingAidFeatureCount : 2);
      Value = *rc::gen::inRange(0, What == Type ? HearingAidTypeCount : 2);
    }
  }
  TPage Page() const { return What == Radio || What == OmitCost ? TPage::Demographics : TPage::DataEntry; }
  // A choice that changes what the control shows.
  bool Changes(const TClientRecord& r) const {
    switch (What) {
      case Radio:
        return r.*RadioGroups[Which].Field != Value;
      case Preferred:
        return (r.Binaural != 0) != (Value == 1);
      case Type:
        return TypeIndex(r.*TypeFields[Which]) != Value;
      default:
        return true;
    }
  }
  void checkPreconditions(const TModel& m) const override {
    TWindowStep::checkPreconditions(m);
    RC_PRE(m.Page == Page());
    RC_PRE(Changes(m.Record));
  }
  void Predict(TModel& m, TQuestions&) const override {
    TClientRecord& r = m.Record;
    const auto toggle = [](std::int32_t& flag) { flag = flag == 0; };
    switch (What) {
      case Radio:
        r.*RadioGroups[Which].Field = Value;
        break;
      case OmitCost:
        toggle(r.OmitCostItem);
        break;
      case Preferred:
        r.Binaural = Value;
        break;
      case Feature:
        toggle(r.*HearingAidFeatures[Which].Flag);
        break;
      case HearsWell:
        toggle(r.HearsWell);
        break;
      case Type:
        r.*TypeFields[Which] = Value;
        break;
    }
    m.Modified = true;
  }
  void Act(TDay&) const override {
    if (What == Type) return ChooseType();
    QTest::keyClick(Control(), Qt::Key_Space);
  }
  void ChooseType() const {
    auto* list = Find<QComboBox>(fmBatchEntry, TypeLists[Which]);
    if (list->currentIndex() < 0) QTest::keyClick(list, Qt::Key_Home);
    while (list->currentIndex() < Value) QTest::keyClick(list, Qt::Key_Down);
    while (list->currentIndex() > Value) QTest::keyClick(list, Qt::Key_Up);
  }
  QWidget* Control() const {
    switch (What) {
      case Radio:
        return Find<QWidget>(fmClientInfo, QString("%1%2").arg(RadioGroups[Which].Prefix).arg(Value + 1));
      case OmitCost:
        return Find<QWidget>(fmClientInfo, "CheckOmitCostItem");
      case Preferred:
        return Find<QWidget>(fmBatchEntry, Value ? "ChooseBinaural" : "ChooseMonaural");
      case Feature:
        return Find<QWidget>(fmBatchEntry, FeatureChecks[Which]);
      default:
        return Find<QWidget>(fmBatchEntry, "CheckHearsWell");
    }
  }
  void Describe(std::ostream& os) const override {
    switch (What) {
      case Radio:
        os << "choose " << RadioGroups[Which].Prefix << Value + 1;
        break;
      case OmitCost:
        os << "toggle CheckOmitCostItem";
        break;
      case Preferred:
        os << "choose " << (Value ? "ChooseBinaural" : "ChooseMonaural");
        break;
      case Feature:
        os << "toggle " << FeatureChecks[Which];
        break;
      case HearsWell:
        os << "toggle CheckHearsWell (data entry)";
        break;
      case Type:
        os << "choose " << HearingAidTypes[Value] << " in " << TypeLists[Which];
        break;
    }
  }
};

// A click on the data-entry grid: an answer, or the answer taken back.
struct GridAnswer : TWindowStep {
  int Row = *rc::gen::inRange(0, ItemCount);
  int Column = *rc::gen::inRange(0, TfmBatchEntry::AnswerColumns);
  void checkPreconditions(const TModel& m) const override {
    TWindowStep::checkPreconditions(m);
    RC_PRE(m.Page == TPage::DataEntry);
    RC_PRE(!(Row == CostItem - 1 && m.Record.OmitCostItem != 0));  // its row is hidden
  }
  void Predict(TModel& m, TQuestions&) const override {
    char& answer = m.Record.Responses[Row];
    answer = answer == 'A' + Column ? ' ' : static_cast<char>('A' + Column);
    m.Modified = true;
  }
  void Act(TDay&) const override {
    QTest::mouseClick(
        Find<QToolButton>(fmBatchEntry, QString("AnswerButton%1%2").arg(Row + 1).arg(QChar('A' + Column))),
        Qt::LeftButton);
  }
  void Describe(std::ostream& os) const override { os << "click grid answer " << Row + 1 << char('A' + Column); }
};

// The patient answers the question showing with the arrow keys.
struct PatientAnswer : TWindowStep {
  int Letter = *rc::gen::inRange(0, 7);
  void checkPreconditions(const TModel& m) const override {
    TWindowStep::checkPreconditions(m);
    RC_PRE(m.Page == TPage::Patient);
    RC_PRE(m.Record.Responses[m.Item] != 'A' + Letter);
  }
  void Predict(TModel& m, TQuestions&) const override {
    m.Record.Responses[m.Item] = static_cast<char>('A' + Letter);
    m.Modified = true;
  }
  static int Chosen() {
    for (int k = 0; k < 7; ++k)
      if (Find<QRadioButton>(fmClientEdit, QString("RadioButton%1").arg(k + 1))->isChecked()) return k;
    return -1;
  }
  void Act(TDay&) const override {
    if (Chosen() < 0) QTest::keyClick(FocusedAnswer(), Qt::Key_Up);  // the first answer
    for (int guard = 0; guard < 8 && Chosen() != Letter; ++guard)
      QTest::keyClick(FocusedAnswer(), Chosen() < Letter ? Qt::Key_Down : Qt::Key_Up);
  }
  void Describe(std::ostream& os) const override { os << "patient answers " << char('A' + Letter); }
};

struct PatientTurn : TWindowStep {
  bool Next = *rc::gen::element(true, true, false);
  void checkPreconditions(const TModel& m) const override {
    TWindowStep::checkPreconditions(m);
    RC_PRE(m.Page == TPage::Patient);
  }
  void Predict(TModel& m, TQuestions& q) const override { Next ? PredictNext(m, q) : PredictPrevious(m); }
  static void PredictNext(TModel& m, TQuestions& q) {
    if (!m.NextEnabled) return;
    m.PrevEnabled = true;
    const char answer = m.Record.Responses[m.Item];
    if (answer < 'A' || answer > 'G') return q.push_back(TAsk::CompleteTheQuestion);
    if (m.Item >= ItemCount - 1) {
      q.push_back(TAsk::EndOfQuestionnaire);
      m.NextEnabled = false;
      return;
    }
    ++m.Item;
    if (m.Item == CostItem - 1 && m.Record.OmitCostItem == 1) ++m.Item;
  }
  static void PredictPrevious(TModel& m) {
    if (!m.PrevEnabled) return;
    m.NextEnabled = true;
    if (m.Item <= 0) {
      m.PrevEnabled = false;
      return;
    }
    --m.Item;
    if (m.Item == CostItem - 1 && m.Record.OmitCostItem == 1) --m.Item;
  }
  void Act(TDay&) const override {
    QTest::mouseClick(Find<QPushButton>(fmClientEdit, Next ? "NextButton" : "PrevButton"), Qt::LeftButton);
  }
  void Describe(std::ostream& os) const override { os << "patient presses " << (Next ? "Next" : "Previous"); }
};

struct PatientHearsWell : TWindowStep {
  void checkPreconditions(const TModel& m) const override {
    TWindowStep::checkPreconditions(m);
    RC_PRE(m.Page == TPage::Patient && m.Item == TelephoneItem - 1);
  }
  void Predict(TModel& m, TQuestions&) const override {
    m.Record.HearsWell = m.Record.HearsWell == 0;
    m.Modified = true;
  }
  void Act(TDay&) const override { QTest::keyClick(Find<QCheckBox>(fmClientEdit, "CheckHearsWell"), Qt::Key_Space); }
  void Describe(std::ostream& os) const override { os << "patient toggles CheckHearsWell"; }
};

struct SwitchPage : TWindowStep {
  TPage To = *rc::gen::element(TPage::Demographics, TPage::DataEntry, TPage::Patient, TPage::Graphs);
  bool ByKey = *rc::gen::arbitrary<bool>();
  void Predict(TModel& m, TQuestions&) const override {
    if (m.Locked || m.Page == To) return;
    StoreVisiblePage(m);
    m.Page = To;
    if (To != TPage::Patient) return;
    m.Item = 0;
    m.NextEnabled = true;
    m.PrevEnabled = false;
  }
  void Act(TDay&) const override {
    if (ByKey)
      QTest::keySequence(fmWinMain, QKeySequence(QString("Ctrl+%1").arg(int(To) + 1)));
    else
      QTest::mouseClick(Find<QToolButton>(fmWinMain, PageButtons[int(To)]), Qt::LeftButton);
  }
  void Describe(std::ostream& os) const override {
    os << "show the " << PageNames[int(To)] << " page" << (ByKey ? " (Ctrl+" + std::to_string(int(To) + 1) + ")" : "");
  }
};

struct Lock : TWindowStep {
  void checkPreconditions(const TModel& m) const override {
    TWindowStep::checkPreconditions(m);
    RC_PRE(m.Page == TPage::Patient);
  }
  void Predict(TModel& m, TQuestions&) const override { m.Locked = !m.Locked; }
  void Act(TDay&) const override { QTest::keyClick(FocusedAnswer(), LockKey, Qt::ControlModifier); }
  void Describe(std::ostream& os) const override { os << "Ctrl+L"; }
};

// A command of the File menu; refused while the keyboard lock is on.
struct FileCommand : TWindowStep {
  enum TWhat { Save, SaveAs, New, Load } What = *rc::gen::element(Save, Save, SaveAs, New, Load);
  explicit FileCommand(const TModel& m) { Answers = GenAnswers(m); }
  void checkPreconditions(const TModel& m) const override {
    TWindowStep::checkPreconditions(m);
    RC_PRE(What != Load || Openable(m, Answers.Open));
  }
  void Predict(TModel& m, TQuestions& q) const override {
    if (m.Locked) return;
    switch (What) {
      case Save:
      case SaveAs:
        PredictSave(m, Answers, q, What == SaveAs);
        break;
      case New:
        if (PredictAskToSave(m, Answers, q)) m = NewWindow(m);
        break;
      case Load:
        if (!PredictAskToSave(m, Answers, q)) return;
        q.push_back(TAsk::OpenDialog);
        if (Answers.Open) PredictOpen(m, Answers, q, *Answers.Open);
        break;
    }
  }
  void Act(TDay&) const override {
    const char* const actions[] = {"Save1", "SaveAs1", "New1", "Load1"};
    Find<QAction>(fmWinMain, actions[What])->trigger();
  }
  void Describe(std::ostream& os) const override {
    const char* const names[] = {"Save", "Save As", "New", "Load"};
    os << names[What];
    if (What == Load) os << " " << Answers.Open.value_or("(cancelled)");
    os << Answers;
  }
};

// A file handed over by a later start of the program, or dropped on the window.
struct OpenFromOutside : TWindowStep {
  bool Drop = *rc::gen::arbitrary<bool>();
  std::string Name;
  explicit OpenFromOutside(const TModel& m) {
    Answers = GenAnswers(m);
    const auto names = OpenableFiles(m);
    Name = names.empty() ? ScanFile : *rc::gen::elementOf(names);
  }
  void checkPreconditions(const TModel& m) const override {
    TWindowStep::checkPreconditions(m);
    RC_PRE(ReadThrough(m, Name).has_value());
    RC_PRE(!(Drop && m.Locked));  // the drop itself is refused while locked
    // A save over the other workstation's file and its open at once leave that
    // copy no time to notice the save.
    RC_PRE(!(m.Modified && Answers.Unsaved == TModalResult::Yes && !m.HeldByOther.empty()));
  }
  void Predict(TModel& m, TQuestions& q) const override {
    if (m.Locked) return;  // the hand-over is refused with a beep
    if (PredictAskToSave(m, Answers, q)) PredictOpen(m, Answers, q, Name);
  }
  void Act(TDay& day) const override {
    if (Drop) return fmWinMain->OpenPatientFile(day.File(Name));
    fmWinMain->AcceptHandOver(QFile::encodeName(day.File(Name)));
    day.ProcessEvents();
  }
  void Describe(std::ostream& os) const override { os << (Drop ? "drop " : "hand over ") << Name << Answers; }
};

// File > Open Recent, its n-th file: opened as a drop opens one; a file that
// is gone is said and taken off the list.
struct OpenRecent : TWindowStep {
  std::size_t Which = *rc::gen::inRange(0, 4);
  std::string Name;
  explicit OpenRecent(const TModel& m) {
    Answers = GenAnswers(m);
    if (Which < m.Recent.size()) Name = m.Recent[Which];
  }
  void checkPreconditions(const TModel& m) const override {
    TWindowStep::checkPreconditions(m);
    RC_PRE(!m.Locked);  // locked with the other file commands
    // Apart: the checks' operator&& evaluates both sides.
    RC_PRE(Which < m.Recent.size());
    RC_PRE(m.Recent[Which] == Name);
    RC_PRE(!(m.Modified && Answers.Unsaved == TModalResult::Yes && !m.HeldByOther.empty()));
  }
  void Predict(TModel& m, TQuestions& q) const override {
    const std::string name = m.Recent[Which];
    if (!ReadThrough(m, name)) {
      q.push_back(TAsk::RecentGone);
      m.Recent.erase(m.Recent.begin() + static_cast<std::ptrdiff_t>(Which));
      return;
    }
    if (PredictAskToSave(m, Answers, q)) PredictOpen(m, Answers, q, name);
  }
  void Act(TDay& day) const override {
    auto* menu = fmWinMain->findChild<QMenu*>("OpenRecent1");
    QMetaObject::invokeMethod(menu, "aboutToShow");
    const QList<QAction*> files = menu->actions();
    if (static_cast<std::size_t>(files.size()) <= Which) RC_FAIL("File > Open Recent lists fewer files");
    QAction* file = files[static_cast<qsizetype>(Which)];
    if (QFileInfo(file->toolTip()) != QFileInfo(day.File(Name)))
      RC_FAIL("File > Open Recent lists " + file->toolTip().toStdString() + " where " + Name + " was expected");
    file->trigger();
  }
  void Describe(std::ostream& os) const override {
    os << "open recent file " << Which + 1 << " (" << Name << ")" << Answers;
  }
};

struct Import : TWindowStep {
  explicit Import(const TModel& m) { Answers = GenAnswers(m); }
  void checkPreconditions(const TModel& m) const override {
    TWindowStep::checkPreconditions(m);
    RC_PRE(m.Page == TPage::Graphs && !m.Locked);
    RC_PRE(Openable(m, Answers.Open));
  }
  void Predict(TModel& m, TQuestions& q) const override {
    q.push_back(TAsk::OpenDialog);
    if (!Answers.Open) return;
    if (*Answers.Open == m.File) return q.push_back(TAsk::ImportOwnFile);
    if (ReadThrough(m, *Answers.Open)->size() != ClientRecordSize) {
      q.push_back(TAsk::NotARecord);
      if (!Answers.OpenNotARecord) return;
    }
    m.Comparisons = std::min(3, m.Comparisons + 1);
  }
  void Act(TDay&) const override { QTest::mouseClick(Find<QPushButton>(fmGraphData, "ImportButton"), Qt::LeftButton); }
  void Describe(std::ostream& os) const override {
    os << "import " << Answers.Open.value_or("(cancelled)")
       << " [not a record:" << (Answers.OpenNotARecord ? "Yes" : "No") << "]";
  }
};

struct PrintToFile : TWindowStep {
  PrintToFile() { Answers.Print = *rc::gen::element(true, true, false); }
  void Predict(TModel& m, TQuestions& q) const override {
    if (m.Locked) return;
    q.push_back(TAsk::PrintDialog);
    if (!Answers.Print) return;
    StoreVisiblePage(m);
    m.Printed = true;
  }
  void Act(TDay&) const override {
    QTest::mouseClick(Find<QToolButton>(fmWinMain, "PrintReportButton"), Qt::LeftButton);
  }
  void Describe(std::ostream& os) const override {
    os << "print " << (Answers.Print ? "to " + ReportFile : "(cancelled)");
  }
};

// View > Visits of This Patient (Ctrl+5), closed with Esc: it shows the
// record as a save would store it now, and changes nothing of the window's,
// the folder's or the recovery copies; the lock keeps it shut like the menus.
struct OpenVisits : TWindowStep {
  mutable std::optional<std::string> Shown;  // the record the page showed as "now"
  mutable int NowVisits = 0;
  mutable bool EscapeLeftOpen = false;
  void Predict(TModel&, TQuestions&) const override {}
  void Act(TDay&) const override {
    // The offscreen platform gives no window the focus back when a dialog
    // closes, as a window manager does; the shortcut is the window's.
    fmWinMain->activateWindow();
    if (!QTest::qWaitForWindowActive(fmWinMain)) RC_FAIL("the window does not become active");
    // Once the page's own event loop runs.
    QTimer::singleShot(0, [this] {
      auto* page = dynamic_cast<TfmVisits*>(QApplication::activeModalWidget());
      if (!page) return;
      for (const TVisit& visit : page->Visits())
        if (visit.Now) {
          ++NowVisits;
          Shown = RecordFileBytes(visit.Record);
        }
      QTest::keyClick(page, Qt::Key_Escape);
      EscapeLeftOpen = page->isVisible();
      if (EscapeLeftOpen) page->reject();
    });
    QTest::keySequence(fmWinMain, QKeySequence("Ctrl+5"));
    // And back to the window, as the window manager gives it back.
    fmWinMain->activateWindow();
    if (!QTest::qWaitForWindowActive(fmWinMain)) RC_FAIL("the window does not become active again");
  }
  void run(const TModel& m, TDay& day) const override {
    Shown.reset();
    NowVisits = 0;
    EscapeLeftOpen = false;
    TStep::run(m, day);
    if (EscapeLeftOpen || QApplication::activeModalWidget()) RC_FAIL("Esc does not close the visits page");
    if (m.Locked) {
      if (Shown) RC_FAIL("the visits page opened while the lock was on");
      return;
    }
    if (NowVisits != 1) RC_FAIL("the visits page shows " + std::to_string(NowVisits) + " visits as now");
    if (*Shown != RecordFileBytes(AsSaved(m))) RC_FAIL("the visits page does not show the record on screen");
  }
  void Describe(std::ostream& os) const override { os << "open the visits page (Ctrl+5)"; }
};

struct RecoveryTick : TWindowStep {
  void Predict(TModel&, TQuestions&) const override {}
  void Act(TDay&) const override { fmWinMain->RecoveryTimerTimer(); }
  void run(const TModel& m, TDay& day) const override {
    TStep::run(m, day);
    if (m.Modified && !KeptInARecoveryCopy(AsSaved(m))) RC_FAIL("the recovery copy does not hold the unsaved record");
  }
  void Describe(std::ostream& os) const override { os << "recovery timer"; }
};

struct Signal : TWindowStep {
  void Predict(TModel& m, TQuestions&) const override {
    if (m.Modified) m.Kept = TKept{AsSaved(m), m.File, m.Base, m.ReadAsRecord};
    m.Ended = true;
  }
  void Act(TDay&) const override { fmWinMain->EndOnSignal(); }
  void Describe(std::ostream& os) const override { os << "a signal ends the program"; }
};

// The program starts again after a signal ended it, with no file, its last
// file or another one on the command line.
struct Restart : TStep {
  std::string CommandLine;
  explicit Restart(const TModel& m) {
    Answers = GenAnswers(m);
    const auto names = OpenableFiles(m);
    const int which = *rc::gen::inRange(0, 3);
    if (which == 1) CommandLine = m.Kept ? m.Kept->File : m.File;
    if (which == 2 && !names.empty()) CommandLine = *rc::gen::elementOf(names);
    Answers.Restore = *rc::gen::arbitrary<bool>();
  }
  void checkPreconditions(const TModel& m) const override {
    RC_PRE(m.Ended);
    // A restore saved over the other workstation's file and that file opened
    // at once leave that copy no time to notice the save (as OpenFromOutside).
    RC_PRE(!(m.Kept && Answers.Restore && !CommandLine.empty() && Answers.Unsaved == TModalResult::Yes &&
             !m.HeldByOther.empty()));
  }
  void Predict(TModel& m, TQuestions& q) const override {
    m = NewWindow(m);
    if (m.Kept) {
      q.push_back(TAsk::Recovery);
      if (Answers.Restore) {
        m.Record = m.Kept->Record;
        m.Typed.clear();
        m.File = m.Titled = m.Kept->File;
        // A recovery copy does not say whether its file was a link: the restore takes it as it is now.
        m.ThroughLink = m.Links.count(m.File) > 0;
        m.Base = m.Kept->Base;
        m.ReadAsRecord = m.Kept->ReadAsRecord;
        if (!m.File.empty() && m.ReadAsRecord) RememberRecent(m, m.File);
        m.Modified = true;
      }
      m.Kept.reset();
    }
    // The file of the command line comes after the offer, and a restored
    // record is not let go without the unsaved-changes question.
    if (!CommandLine.empty() && ReadThrough(m, CommandLine) && PredictAskToSave(m, Answers, q))
      PredictOpen(m, Answers, q, CommandLine);
  }
  void Act(TDay& day) const override { day.Restart(CommandLine); }
  void Describe(std::ostream& os) const override {
    os << "start again" << (CommandLine.empty() ? "" : " with " + CommandLine)
       << " [restore:" << (Answers.Restore ? "Yes" : "No") << " unsaved:" << AnswerName(Answers.Unsaved)
       << " changed:" << AnswerName(Answers.Changed) << " save as:" << Answers.SaveAs.value_or("cancel")
       << " open elsewhere:" << (Answers.OpenElsewhere ? "Yes" : "No")
       << " not a record:" << (Answers.OpenNotARecord ? "Yes" : "No") << "]";
  }
};

// --- Another workstation on the shared folder -----------------------------------------------

struct OtherWorkstation : TStep {
  enum TWhat { Saves, Renames, Removes, Holds, Releases, Links } What;
  std::string Name;
  std::string FirstName;
  std::string Target;  // where a link leads
  explicit OtherWorkstation(const TModel& m) {
    What = *rc::gen::element(Saves, Saves, Renames, Removes, Holds, Releases, Links);
    // Mostly the file the window has open.
    std::vector<std::string> names = PatientFiles;
    if (What == Holds) names.push_back(ScanFile);
    Name = !m.File.empty() && *rc::gen::arbitrary<bool>() ? m.File : *rc::gen::elementOf(names);
    FirstName = *rc::gen::element(std::string("Beth"), std::string("Carl"), std::string("Dora"));
    std::vector<std::string> targets = PatientFiles;
    targets.insert(targets.end(), {ScanFile, PrivateFile, PrivateFile});
    Target = *rc::gen::elementOf(targets);
  }
  void checkPreconditions(const TModel& m) const override {
    if (What == Releases) return;
    if (What == Links) {
      RC_PRE(::geteuid() == 0);  // only the administrator can give a link to another user
      RC_PRE(Target != Name && (Target == PrivateFile || m.Disk.count(Target) == 1));
      for (const auto& [link, target] : m.Links) RC_PRE(target != Name);  // no link leads through another
      return;
    }
    if (What == Renames || What == Removes) return RC_PRE(m.Disk.count(Name) + m.Links.count(Name) == 1);
    RC_PRE(m.Disk.count(Name) == 1);
    RC_PRE(What != Saves || m.Disk.at(Name).size() == ClientRecordSize);
  }
  // A link moves as a link: its target is named from the folder, so it leads there still.
  static void Move(TModel& m, const std::string& from, const std::string& to) {
    m.Disk.erase(to);
    m.Links.erase(to);
    if (m.Links.count(from))
      m.Links[to] = m.Links.at(from);
    else
      m.Disk[to] = m.Disk.at(from);
  }
  static std::string SavedBytes(const std::string& bytes, const std::string& firstName) {
    TClientRecord record = RecordFromFileBytes(bytes);
    WriteTextField(record.FirstName, firstName);
    return RecordFileBytes(record);
  }
  void Predict(TModel& m, TQuestions&) const override {
    switch (What) {
      case Saves:
        m.Disk[Name] = SavedBytes(m.Disk.at(Name), FirstName);
        return;
      case Renames:
        Move(m, Name, MovedName(Name));
        [[fallthrough]];
      case Removes:
        m.Disk.erase(Name);
        m.Links.erase(Name);
        if (m.HeldByOther == Name) m.HeldByOther.clear();
        return;
      case Holds:
        m.HeldByOther = Name;
        return;
      case Releases:
        m.HeldByOther.clear();
        return;
      case Links:
        m.Disk.erase(Name);
        m.Links[Name] = Target;
        if (m.HeldByOther == Name) m.HeldByOther.clear();
        return;
    }
  }
  void Act(TDay& day) const override {
    const std::string path = day.Local(Name);
    switch (What) {
      case Saves:
        WriteFileAtomically(path, SavedBytes(test::ReadBytes(path), FirstName));
        // Its own mark goes with its save.
        if (day.OtherHolds == Name) day.Other.Hold(path);
        return;
      case Renames:
        std::filesystem::rename(path, day.Local(MovedName(Name)));
        if (day.OtherHolds == Name) day.OtherHolds.clear();
        return;
      case Removes:
        std::filesystem::remove(path);
        if (day.OtherHolds == Name) day.OtherHolds.clear();
        return;
      case Holds:
        if (!day.Other.Hold(path)) RC_FAIL("the other workstation cannot mark " + Name);
        day.OtherHolds = Name;
        return;
      case Releases:
        day.Other.Release();
        day.OtherHolds.clear();
        return;
      case Links: {
        // Made beside the name and renamed over it, as a program replaces a file.
        const std::string made = path + ".link";
        if (::symlink(Target.c_str(), made.c_str()) != 0 || ::lchown(made.c_str(), OtherUser, OtherUser) != 0)
          RC_FAIL("the other workstation cannot make a link to " + Target);
        std::filesystem::rename(made, path);
        if (day.OtherHolds == Name) day.OtherHolds.clear();
        return;
      }
    }
  }
  void Describe(std::ostream& os) const override {
    switch (What) {
      case Saves:
        os << "another workstation saves " << Name << " (first name " << FirstName << ")";
        break;
      case Renames:
        os << "another workstation renames " << Name << " to " << MovedName(Name);
        break;
      case Removes:
        os << "another workstation removes " << Name;
        break;
      case Holds:
        os << "another workstation opens " << Name;
        break;
      case Releases:
        os << "another workstation closes its file";
        break;
      case Links:
        os << "another user replaces " << Name << " by a symbolic link to " << Target;
        break;
    }
  }
};

// --- The day ---------------------------------------------------------------------------------

// A PDF's first bytes, then zeros where a record's fields would be, then its body.
std::string ScanBytes() {
  std::string bytes = "%PDF-1.4\n";
  bytes.resize(ClientRecordSize + 24, '\0');
  return bytes + std::string(26000, 'p');
}

TModel DayBegins(TDay& day) {
  TModel m;
  m.Disk = {{"Avery.VRN", PatientBytes("Avery")}, {"Brook.VRN", PatientBytes("Brook")}, {ScanFile, ScanBytes()}};
  for (const auto& [name, bytes] : m.Disk) test::WriteBytes(day.Local(name), bytes);
  std::filesystem::create_directory(std::filesystem::path(day.Local(PrivateFile)).parent_path());
  test::WriteBytes(day.Local(PrivateFile), PrivateBytes());
  day.Start();
  return NewWindow(m);
}

void ClinicDay() {
  TDay day;
  const TModel begins = DayBegins(day);
  rc::state::check(begins, day,
                   rc::state::gen::execOneOfWithArgs<TypeText, TypeText, Choose, GridAnswer, PatientAnswer, PatientTurn,
                                                     PatientHearsWell, SwitchPage, SwitchPage, Lock, FileCommand,
                                                     FileCommand, OpenFromOutside, OpenRecent, Import, PrintToFile,
                                                     OpenVisits, RecoveryTick, Signal, Restart, OtherWorkstation>());
}

// A fixed number of sequences from a fixed seed unless RC_PARAMS says otherwise.
rc::detail::TestParams DayParams() {
  rc::detail::TestParams params = rc::detail::configuration().testParams;
  const char* given = std::getenv("RC_PARAMS");
  const std::string set = given ? given : "";
  if (set.find("max_success") == std::string::npos) params.maxSuccess = 200;
  if (set.find("max_size") == std::string::npos) params.maxSize = 60;
  if (set.find("seed") == std::string::npos) params.seed = 20261230;
  return params;
}

TEST(ClinicDayModel, EveryStepKeepsWindowFolderAndRecoveryCopiesAsTheClinicExpects) {
  const rc::detail::TestParams params = DayParams();
  rc::detail::TestMetadata metadata;
  metadata.id = metadata.description = "ClinicDayModel";
  const auto result = rc::detail::checkTestable(&ClinicDay, metadata, params);
  if (!result.template is<rc::detail::SuccessResult>()) {
    std::ostringstream message;
    rc::detail::printResultMessage(result, message);
    FAIL() << message.str() << "\nseed " << params.seed << ", max_size " << params.maxSize
           << " (RC_PARAMS=\"seed=" << params.seed << "\" runs it again)";
  }
}

}  // namespace
}  // namespace vorn
