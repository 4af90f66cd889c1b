#include "tests/shell/PageChecks.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <algorithm>
#include <optional>

namespace vorn::test {
namespace {

// What a radio button or check box shows: its mark, as its style draws it,
// and its text beside it. The style's size hint adds a margin for the focus
// frame on top, which the control may do without.
QSize MarkAndTextSize(const QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  const bool round = qobject_cast<const QRadioButton*>(button) != nullptr;
  const QStyle* style = button->style();
  const QSize mark(
      style->pixelMetric(round ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, &option, button),
      style->pixelMetric(round ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, &option, button));
  if (option.text.isEmpty()) return mark;
  const int textLeft =
      style->subElementRect(round ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button)
          .left();
  return {textLeft + button->fontMetrics().horizontalAdvance(option.text),
          std::max(mark.height(), button->fontMetrics().height())};
}

// What a control needs to show its text (and its mark) whole, where Qt can say.
std::optional<QSize> TextNeeds(const QWidget* control) {
  if (qobject_cast<const QToolButton*>(control)) return std::nullopt;  // pictures only
  if (auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->text().isEmpty()) return std::nullopt;
    if (label->wordWrap()) return QSize(0, label->heightForWidth(label->width()));
    return label->sizeHint();
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
    if (button->isCheckable()) return MarkAndTextSize(button);
    if (button->text().isEmpty()) return std::nullopt;
    return button->sizeHint();
  }
  // Edit boxes and lists: the width is the layout's, the height must hold a line.
  if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control))
    return QSize(0, control->minimumSizeHint().height());
  return std::nullopt;
}

std::string Describe(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

}  // namespace

std::vector<std::string> ClippedControls(const QWidget* page, const std::string& where) {
  std::vector<std::string> faults;
  for (QWidget* control : page->findChildren<QWidget*>()) {
    if (!control->isVisibleTo(page) || control->isWindow() || control->objectName().startsWith("qt_")) continue;
    const QWidget* parent = control->parentWidget();
    const std::string name = where + " " + control->objectName().toStdString() + " (" +
                             control->metaObject()->className() + ", " + Describe(control->geometry()) + " in " +
                             Describe(parent->rect()) + ")";
    // What shows of a control is what lies inside its parent (a panel or group
    // cuts off what stands over its edge), and so inside the page. A label's
    // box may reach past its panel as long as its text does not.
    const QRect shown = control->geometry() & parent->rect();
    if (!qobject_cast<const QLabel*>(control)) {
      if (shown != control->geometry())
        faults.push_back(name + " stands outside its " + (parent == page ? "page" : "group"));
    }
    if (auto needs = TextNeeds(control)) {
      if (shown.width() < needs->width()) faults.push_back(name + " is too narrow for its text");
      if (shown.height() < needs->height()) faults.push_back(name + " is too low for its text");
    }
  }
  return faults;
}

}  // namespace vorn::test
