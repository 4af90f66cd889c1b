#include "platform/FocusStyle.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace vorn {

TFocusStyle::TFocusStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void TFocusStyle::DrawFocusRing(QPainter* painter, const QRect& rect) {
  if (rect.width() < 8 || rect.height() < 8) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setBrush(Qt::NoBrush);
  for (int inset = 0; inset < 4; ++inset) {
    painter->setPen(QPen(inset < 2 ? Qt::black : Qt::white, 1));
    painter->drawRect(rect.adjusted(inset, inset, -1 - inset, -1 - inset));
  }
  painter->restore();
}

void TFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  // The base style's own focus mark gives way to the ring; a check box or
  // radio button has its ring around the whole control, on a sheet.
  if (element == PE_FrameFocusRect) {
    if (!qobject_cast<const QAbstractButton*>(widget)) DrawFocusRing(painter, option->rect.adjusted(-2, -2, 2, 2));
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  if ((element == PE_PanelLineEdit || element == PE_FrameLineEdit) && (option->state & State_HasFocus))
    DrawFocusRing(painter, option->rect);
}

void TFocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (element == CE_PushButton && (option->state & State_HasFocus)) DrawFocusRing(painter, option->rect);
}

void TFocusStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                     const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  if ((control == CC_ComboBox || control == CC_ToolButton || control == CC_SpinBox) && (option->state & State_HasFocus))
    DrawFocusRing(painter, option->rect);
}

namespace {

// A ring that cannot stand inside its control stands just outside it, on a
// sheet of its own over the neighbours that takes no mouse or keys: a memo's
// frame is one pixel wide and its text covers the rest, and a check box's or
// radio button's mark starts at its left edge.
class TFocusRingSheet : public QWidget {
 public:
  explicit TFocusRingSheet(QWidget* around) : QWidget(around->parentWidget()), Around(around) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    around->installEventFilter(this);
    Follow();
    show();
    raise();
  }
  static constexpr int RingWidth = 4;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    TFocusStyle::DrawFocusRing(&painter, rect());
  }
  // The memo moves and grows with its page.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == Around && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) Follow();
    if (watched == Around && event->type() == QEvent::Hide) hide();
    return false;
  }

 private:
  void Follow() {
    if (Around) setGeometry(Around->geometry().adjusted(-RingWidth, -RingWidth, RingWidth, RingWidth));
  }
  QPointer<QWidget> Around;
};

QPointer<TFocusRingSheet>& Sheet() {
  static QPointer<TFocusRingSheet> sheet;
  return sheet;
}

QWidget* RingedOutside(QWidget* focused) {
  if (qobject_cast<QCheckBox*>(focused) || qobject_cast<QRadioButton*>(focused)) return focused;
  QWidget* area = focused;
  while (area && !qobject_cast<QAbstractScrollArea*>(area)) area = area->parentWidget();
  return area;
}

void FollowFocus(QWidget*, QWidget* now) {
  delete Sheet().data();
  QWidget* ringed = RingedOutside(now);
  if (ringed && ringed->parentWidget() && ringed->isVisible()) Sheet() = new TFocusRingSheet(ringed);
}

}  // namespace

void UseFocusStyle() {
  QApplication::setStyle(new TFocusStyle);
  QObject::connect(qApp, &QApplication::focusChanged, qApp, FollowFocus);
}

}  // namespace vorn
