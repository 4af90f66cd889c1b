// What the three data-entry pages share: layout arithmetic, the "Arial" font,
// record text in and out of Qt strings, and edit boxes that hold record text.
#pragma once

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QValidator>
#include <span>
#include <string>

#include "core/ClientRecord.h"
#include "core/TextFields.h"
#include "platform/Canvas.h"  // Trunc: every computed length truncates toward zero

class QAbstractButton;
class QColor;

namespace vorn {

// "Arial" at a computed size in points (truncated, at least 1).
QFont ArialFont(double points, bool bold = false);

// What a page sizes its fonts from: its work area in device pixels, as the
// page has it on the same screen without a scale factor, so that its text
// is never smaller on the screen than there (platform/DevicePixels.h). The
// page's controls keep their own pixels; at ratio 1 the two are one.
struct TFontArea {
  QSize Pixels;
  double Ratio = 1;
  double Dpi = 96;
  // "Arial" of `points` (truncated, at least 1) on the screen at ratio 1.
  QFont Arial(double points, bool bold = false) const;
};
TFontArea FontArea(const QWidget* page);

// Record text is Windows-1252; these convert to and from what Qt shows.
// Characters without a Windows-1252 byte become '?' (the edit boxes never
// let one in, so this only guards against text set by other means).
QString FieldText(const std::string& bytes);
std::string FieldBytes(const QString& text);

template <std::size_t N>
QString FieldText(const char (&field)[N]);

// Refuses any text with a character that has no Windows-1252 byte, and
// beeps, so the record only ever receives what it can store.
class TCp1252Validator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// True when every character of the text can be stored in the record.
bool IsCp1252Text(const QString& text);

// A one-line edit box for a record field of `limit` bytes of text. A full
// box that refuses a character beeps and says in the status bar how many the
// field holds.
QLineEdit* MakeFieldEdit(QWidget* parent, const char* name, int limit);

// What a full box does when it refuses text: beep once per attempt (a key
// held down is one attempt, however often it repeats) and say in the status
// bar how many characters its field holds.
class TFullBoxNotice : public QObject {
 public:
  TFullBoxNotice(QWidget* box, int limit);
  void Refused();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* Box;
  int Limit;
  bool KeyHeld = false;
  bool HeldKeyRefused = false;
};

// The bytes of text a field of the record holds: its width less the zero that ends it.
template <std::size_t N>
constexpr int FieldCapacity(char (TClientRecord::*)[N]) {
  return static_cast<int>(N) - 1;
}

// Record text into an edit box and back. The box remembers what it was given,
// so text that the user did not edit goes back to the record byte for byte,
// even where the box cannot show it as it stands (a 15-character text in a
// box that takes 14). Once stored into the record (RememberStoredText), the
// box's text is what the record holds, and the box remembers that instead: a
// text typed back later is a change. A copy of the record made meanwhile (a
// recovery copy) is not the record and changes nothing of this.
void ShowFieldText(QLineEdit* edit, const std::string& bytes);
bool EditedSinceShown(const QLineEdit* edit);
void RememberStoredText(QLineEdit* edit);

template <std::size_t N>
void ShowFieldText(QLineEdit* edit, const char (&field)[N]) {
  ShowFieldText(edit, ReadTextField(field));
}

// The box's text into a field (of the record or of a copy), only when the
// user has edited it; the box itself is left as it is.
template <std::size_t N>
void CopyFieldText(char (&field)[N], const QLineEdit* edit) {
  if (EditedSinceShown(edit)) WriteTextField(field, FieldBytes(edit->text()));
}

// The multi-line comment box. Its text goes to the record with CR LF between
// the lines, so a line break counts two bytes toward the limit.
class TFieldMemo : public QPlainTextEdit {
 public:
  TFieldMemo(QWidget* parent, int limit);

  // The text as the record holds it (lines joined by CR LF), and back.
  std::string FieldValue() const;
  void SetFieldValue(const std::string& bytes);
  // Copies the text into the field only when the user has changed it, so that
  // what was loaded goes back byte for byte. Once the record holds it, the
  // memo remembers it (RememberStoredText), so that typing the earlier text
  // back is a change again.
  template <std::size_t N>
  void CopyInto(char (&field)[N]) const {
    if (RawText() != ShownText) WriteTextField(field, FieldValue());
  }
  void RememberStoredText() { ShownText = RawText(); }

  // Bytes the text takes in the record.
  static int StoredLength(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // Room left for typed or pasted text once the selection is replaced.
  int Room() const;
  // The text with its no-break spaces, which toPlainText turns into blanks.
  QString RawText() const;
  int Limit;
  QString ShownText;
  TFullBoxNotice* Full;
};

// Checks button `index` of a radio group and clears the others; an index
// outside the group leaves no button checked.
void CheckRadio(std::span<QRadioButton* const> buttons, int index);
// The index of the checked button, or -1.
int CheckedRadio(std::span<QRadioButton* const> buttons);

// The widget's background colour, drawn by the widget itself.
void SetBackground(QWidget* widget, const QColor& colour);
// The colour inside an edit box, list or memo.
void SetBoxColour(QWidget* widget, const QColor& colour);
void SetTextColour(QWidget* widget, const QColor& colour);

// A label of the page; its text is never read as markup.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption);

// Gives every group box on the page a style that draws its frame from an
// image (TGroupFrameStyle). Called once the page has made its controls: the
// style, the page's own, is freed after them.
void DressGroupFrames(QWidget* page);

// Places a check box or radio button where the page's proportions put it.
// Where they leave it too small for its mark or its line of text (a small
// work area, a large scale factor), it takes the size its style asks for,
// keeping its place.
void PlaceCheckable(QAbstractButton* button, int left, int top, int width, int height);
// The least height PlaceCheckable leaves a check box or radio button: that of
// its mark or its line of text, whichever is higher.
int CheckableHeight(const QAbstractButton* button);
// Places an edit box or list at its natural height, or lower where its group
// ends sooner, but never too low for its line of text.
void PlaceBox(QWidget* box, int left, int top, int width);

// Places a label by its top-left corner at its natural size.
void PlaceLabel(QWidget* label, int left, int top);
// A label that sizes itself to its text, as the page's labels do.
void SetLabelText(QLabel* label, const QString& text);

// The name a screen reader speaks for a control, and the label that shows it
// (so that the reader relates the two).
void NameControl(QWidget* control, QLabel* label, const QString& name);

// Held while a page fills its controls from the record, so that only the
// user's own changes count as changes.
class TFillingScope {
 public:
  explicit TFillingScope(bool& flag) : Flag(flag), Old(flag) { Flag = true; }
  ~TFillingScope() { Flag = Old; }
  TFillingScope(const TFillingScope&) = delete;
  TFillingScope& operator=(const TFillingScope&) = delete;

 private:
  bool& Flag;
  bool Old;
};

template <std::size_t N>
QString FieldText(const char (&field)[N]) {
  return QString::fromStdString(ReadTextFieldUtf8(field));
}

}  // namespace vorn
