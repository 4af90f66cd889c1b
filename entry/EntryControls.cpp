#include "entry/EntryControls.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "app/AppState.h"
#include "platform/Beep.h"
#include "platform/DevicePixels.h"
#include "platform/GroupFrameStyle.h"
#include "platform/WorkArea.h"

namespace vorn {

QFont ArialFont(double points, bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(std::max(1, Trunc(points)));
  // Set explicitly, so that a bold group caption does not make its contents bold.
  font.setBold(bold);
  font.setItalic(false);
  return font;
}

QFont TFontArea::Arial(double points, bool bold) const {
  QFont font = ArialFont(points, bold);
  if (Ratio != 1) font.setPointSizeF(PointsAtRatio(font.pointSize(), Ratio, Dpi));
  return font;
}

TFontArea FontArea(const QWidget* page) {
  const QRect area = WorkArea();
  const double ratio = page->devicePixelRatioF();
  return {QSize(DevicePixels(area.width(), ratio), DevicePixels(area.height(), ratio)), ratio,
          double(page->logicalDpiY())};
}

QString FieldText(const std::string& bytes) {
  return QString::fromStdString(Cp1252ToUtf8(bytes));
}

std::string FieldBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char32_t cp : text.toUcs4()) bytes += CodePointToCp1252(cp).value_or('?');
  return bytes;
}

bool IsCp1252Text(const QString& text) {
  return Utf8ToCp1252(text.toStdString()).has_value();
}

QValidator::State TCp1252Validator::validate(QString& input, int&) const {
  if (IsCp1252Text(input)) return Acceptable;
  WarningBeep();
  return Invalid;
}

namespace {

// The name the user sees beside the box ("Last Name" of "Last Name:"), or
// the name a screen reader speaks where the box has no label.
QString BoxName(const QWidget* box) {
  if (const QWidget* parent = box->parentWidget())
    for (const QLabel* label : parent->findChildren<QLabel*>())
      if (label->buddy() == box) return label->text().section(QChar(':'), 0, 0).remove(QChar('&')).trimmed();
  return box->accessibleName();
}

}  // namespace

TFullBoxNotice::TFullBoxNotice(QWidget* box, int limit) : QObject(box), Box(box), Limit(limit) {
  box->installEventFilter(this);
}

void TFullBoxNotice::Refused() {
  if (HeldKeyRefused) return;
  HeldKeyRefused = KeyHeld;
  WarningBeep();
  ShowStatusMessage(QString("%1 holds at most %2 characters.").arg(BoxName(Box)).arg(Limit));
}

// A key's first press and its release begin and end an attempt; its repeats do not.
bool TFullBoxNotice::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    if (!static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
      KeyHeld = event->type() == QEvent::KeyPress;
      HeldKeyRefused = false;
    }
  }
  return false;
}

QLineEdit* MakeFieldEdit(QWidget* parent, const char* name, int limit) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(limit);
  edit->setValidator(new TCp1252Validator(edit));
  SetBoxColour(edit, Qt::white);
  // Refused for length, not for a character the record cannot store: the
  // validator beeps for that, and the box still holds the refused text then.
  auto* full = new TFullBoxNotice(edit, limit);
  QObject::connect(edit, &QLineEdit::inputRejected, full, [edit, full] {
    if (edit->text().size() >= edit->maxLength() && IsCp1252Text(edit->text())) full->Refused();
  });
  return edit;
}

void ShowFieldText(QLineEdit* edit, const std::string& bytes) {
  edit->setText(FieldText(bytes));
  RememberStoredText(edit);
}

void RememberStoredText(QLineEdit* edit) {
  edit->setProperty("shownText", edit->text());
}

bool EditedSinceShown(const QLineEdit* edit) {
  return edit->text() != edit->property("shownText").toString();
}

namespace {

// How QPlainTextEdit writes a line break in selections and typed text.
bool IsLineBreak(QChar c) {
  return c == QChar('\n') || c == QChar('\r') || c == QChar(QChar::ParagraphSeparator) ||
         c == QChar(QChar::LineSeparator);
}

// Pasted text with its line breaks made plain "\n".
QString PlainLines(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar('\r'), QChar('\n'));
  text.replace(QChar(QChar::ParagraphSeparator), QChar('\n'));
  text.replace(QChar(QChar::LineSeparator), QChar('\n'));
  return text;
}

// The longest head of `text` that takes at most `room` bytes.
QString FittingHead(const QString& text, int room) {
  int used = 0;
  qsizetype length = 0;
  for (; length < text.size(); ++length) {
    int cost = IsLineBreak(text[length]) ? 2 : 1;
    if (used + cost > room) break;
    used += cost;
  }
  return text.left(length);
}

}  // namespace

TFieldMemo::TFieldMemo(QWidget* parent, int limit)
    : QPlainTextEdit(parent), Limit(limit), Full(new TFullBoxNotice(this, limit)) {
  // Tab moves on to the next control, as in every other box of the page.
  setTabChangesFocus(true);
  SetBoxColour(this, Qt::white);
}

int TFieldMemo::StoredLength(const QString& text) {
  int length = 0;
  for (QChar c : text) length += IsLineBreak(c) ? 2 : 1;
  return length;
}

QString TFieldMemo::RawText() const {
  return document()->toRawText();
}

std::string TFieldMemo::FieldValue() const {
  QString text = PlainLines(RawText());
  text.replace(QChar('\n'), QStringLiteral("\r\n"));
  return FieldBytes(text);
}

void TFieldMemo::SetFieldValue(const std::string& bytes) {
  setPlainText(PlainLines(FieldText(bytes)));
  ShownText = RawText();
}

int TFieldMemo::Room() const {
  return Limit - StoredLength(toPlainText()) + StoredLength(textCursor().selectedText());
}

void TFieldMemo::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Shift+Return too makes a new line, as every break is once stored; each takes CR LF.
    if (Room() < 2) {
      Full->Refused();
      return;
    }
    QKeyEvent plain(event->type(), event->key(), Qt::NoModifier, QStringLiteral("\r"));
    QPlainTextEdit::keyPressEvent(&plain);
    return;
  }
  QString typed = event->text();
  bool isText = !typed.isEmpty() && (typed[0].isPrint() || typed[0] == QChar('\r') || typed[0] == QChar('\n'));
  if (isText && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    if (!IsCp1252Text(typed)) {
      WarningBeep();
      return;
    }
    if (StoredLength(typed) > Room()) {
      Full->Refused();
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TFieldMemo::inputMethodEvent(QInputMethodEvent* event) {
  const QString& commit = event->commitString();
  if (!commit.isEmpty() && (!IsCp1252Text(commit) || StoredLength(commit) > Room())) {
    if (!IsCp1252Text(commit))
      WarningBeep();
    else
      Full->Refused();
    event->setCommitString(QString());
  }
  QPlainTextEdit::inputMethodEvent(event);
}

void TFieldMemo::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  QString text = PlainLines(source->text());
  if (!IsCp1252Text(text)) {
    WarningBeep();
    return;
  }
  const QString head = FittingHead(text, Room());
  textCursor().insertText(head);
  ensureCursorVisible();
  if (head.size() < text.size()) Full->Refused();
}

void CheckRadio(std::span<QRadioButton* const> buttons, int index) {
  // A checked button of an exclusive group cannot be cleared while the group is exclusive.
  for (auto* button : buttons) button->setAutoExclusive(false);
  for (std::size_t k = 0; k < buttons.size(); ++k) buttons[k]->setChecked(static_cast<int>(k) == index);
  for (auto* button : buttons) button->setAutoExclusive(true);
}

int CheckedRadio(std::span<QRadioButton* const> buttons) {
  for (std::size_t k = 0; k < buttons.size(); ++k)
    if (buttons[k]->isChecked()) return static_cast<int>(k);
  return -1;
}

void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  // Buttons fill with their button colour unless told otherwise.
  widget->setBackgroundRole(QPalette::Window);
  widget->setAutoFillBackground(true);
}

void SetBoxColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, colour);
  widget->setPalette(palette);
}

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  // The disabled look stays the style's, so a disabled control looks disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, colour);
    palette.setColor(group, QPalette::ButtonText, colour);
  }
  widget->setPalette(palette);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  return label;
}

void DressGroupFrames(QWidget* page) {
  auto* style = new TGroupFrameStyle;
  style->setParent(page);
  for (QGroupBox* group : page->findChildren<QGroupBox*>()) group->setStyle(style);
}

namespace {

// The room a radio button or check box needs for its mark and its line of text,
// not counting the style's margin for the focus frame.
QSize CheckableNeeds(const QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  const bool round = qobject_cast<const QRadioButton*>(button) != nullptr;
  const QStyle* style = button->style();
  const int mark =
      style->pixelMetric(round ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, &option, button);
  if (option.text.isEmpty()) return {0, mark};
  const QRect contents =
      style->subElementRect(round ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
  const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, option.text);
  return {contents.left() + text.width(), std::max(mark, text.height())};
}

}  // namespace

void PlaceCheckable(QAbstractButton* button, int left, int top, int width, int height) {
  const QSize needs = CheckableNeeds(button);
  const QSize hint = button->sizeHint();
  if (height < needs.height()) height = hint.height();
  if (width < needs.width()) width = hint.width();
  // Past the end of its group, it does without the focus frame's margin
  // and then stands higher, so that its text shows whole.
  if (const auto* group = qobject_cast<const QGroupBox*>(button->parentWidget())) {
    if (left + width > group->width()) width = std::max(needs.width(), group->width() - left);
    if (top + height > group->height()) {
      height = std::max(needs.height(), group->height() - top);
      top = std::max(0, std::min(top, group->height() - height));
    }
  }
  button->setGeometry(left, top, width, height);
}

int CheckableHeight(const QAbstractButton* button) {
  return CheckableNeeds(button).height();
}

void PlaceBox(QWidget* box, int left, int top, int width) {
  int height = box->sizeHint().height();
  if (const QWidget* group = box->parentWidget(); group && top + height > group->height()) {
    height = std::max(group->height() - top, box->minimumSizeHint().height());
    // Its line whole, higher in its group.
    if (qobject_cast<const QGroupBox*>(group)) top = std::max(0, std::min(top, group->height() - height));
  }
  box->setGeometry(left, top, width, height);
}

void PlaceLabel(QWidget* label, int left, int top) {
  label->adjustSize();
  label->move(left, top);
}

void SetLabelText(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

void NameControl(QWidget* control, QLabel* label, const QString& name) {
  if (label) label->setBuddy(control);
  control->setAccessibleName(name);
}

}  // namespace vorn
