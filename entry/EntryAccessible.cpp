/*
 * Gives chosen combo boxes and buttons their own screen-reader interface in place of Qt's.
 * NameList and OfferAsRadioButton enter the widget in a shared map with its kind, and the factory
 * registered with Qt looks objects up there to decide which wrapper to build. An entry lasts until
 * its widget is destroyed.
 */
#include "entry/EntryAccessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QString>
#include <map>

namespace vorn {
namespace {

enum class TKind { List, Radio };

std::map<QObject*, TKind>& Offered() {
  static std::map<QObject*, TKind> offered;
  return offered;
}

class TNamedList : public QAccessibleWidget {
 public:
  explicit TNamedList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

  // Only the value is answered here; the name and other texts come from the base class.
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return List()->currentText();
    return QAccessibleWidget::text(t);
  }
  // The list of choices, as Qt's own reading offers it.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == List()->view() ? 0 : -1;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  // Both actions do the same: they close the popup when it is open and open it when it is closed.
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    if (List()->view()->isVisible())
      List()->hidePopup();
    else
      List()->showPopup();
  }

 private:
  QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
};

class TRadioAnswer : public QAccessibleWidget {
 public:
  explicit TRadioAnswer(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = Button()->isChecked();
    return state;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if ((action == pressAction() || action == toggleAction()) && Button()->isEnabled()) Button()->click();
  }

 private:
  QAbstractButton* Button() const { return static_cast<QAbstractButton*>(widget()); }
};

// Looks up the object itself, not its class name, so other widgets of the same class keep Qt's
// reading: null lets Qt look further. The stored kind alone justifies the static casts.
QAccessibleInterface* EntryFactory(const QString&, QObject* object) {
  const auto found = Offered().find(object);
  if (found == Offered().end()) return nullptr;
  if (found->second == TKind::List) return new TNamedList(static_cast<QComboBox*>(object));
  return new TRadioAnswer(static_cast<QAbstractButton*>(object));
}

void Offer(QWidget* widget, TKind kind) {
  static bool installed = false;
  if (!installed) QAccessible::installFactory(EntryFactory);
  installed = true;
  // Making a control (its text, its name) already made Qt's own reading of
  // it; that one goes, so that the next question gets ours.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  Offered()[widget] = kind;
  // Without this, a later object at the same address would be found in the map and cast to the
  // wrong type. The pointer serves only as a key here.
  QObject::connect(widget, &QObject::destroyed, [widget] { Offered().erase(widget); });
}

}  // namespace

void NameList(QComboBox* list, const QString& name) {
  list->setAccessibleName(name);
  Offer(list, TKind::List);
}

void OfferAsRadioButton(QAbstractButton* button) {
  Offer(button, TKind::Radio);
}

}  // namespace vorn
