// What the page tests share: a fresh record, a fixed screen, scripted dialogs
// and a count of the modified notifications the main window would receive.
#pragma once

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <initializer_list>

#include "app/AppState.h"
#include "app/PageForm.h"
#include "core/ClientRecord.h"
#include "core/Clock.h"
#include "core/Scoring.h"
#include "platform/Beep.h"
#include "platform/WorkArea.h"
#include "tests/support/ScriptedDialogs.h"

namespace vorn::test {

// What the main window would receive from a page: modified notices and status messages.
class NotificationCounter : public QObject {
 public:
  int Count = 0;
  QStringList StatusMessages;
  bool event(QEvent* e) override {
    if (e->type() == WM_RECORDMODIFIED) ++Count;
    if (e->type() == WM_STATUSMESSAGE) StatusMessages << static_cast<TStatusMessageEvent*>(e)->Text;
    return QObject::event(e);
  }
};

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTodayForTesting(CivilDate{2024, 3, 7});
    SetWorkAreaForTesting(QRect(0, 0, 1024, 768));
    InitItemTable();
    NewClientRecord();
    Modified = 0;
    SetModifiedReceiver(&Notifications);
    Host.resize(1024, 700);
    Host.show();
  }

  void TearDown() override {
    SetModifiedReceiver(nullptr);
    SetWorkAreaForTesting(std::nullopt);
    SetTodayForTesting(std::nullopt);
    Modified = 0;
  }

  // As the main window shows and hides a page.
  static void Show(TPageForm& page) {
    page.show();
    page.FormShow();
  }
  static void Hide(TPageForm& page) {
    page.hide();
    page.FormHide();
  }

  // Types text as the keyboard would, character by character (QTest's own
  // key clicks take only ASCII).
  static void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(widget, &press);
      QCoreApplication::sendEvent(widget, &release);
    }
  }

  // Presses (or, held down, repeats) a key that types `c`; no release.
  static void PressKey(QWidget* widget, QChar c, bool repeat = false) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QString(c), repeat);
    QCoreApplication::sendEvent(widget, &press);
  }
  static void ReleaseKey(QWidget* widget, QChar c) {
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &release);
  }

  // An empty box of `limit` characters (a QLineEdit or the comment memo) fills
  // up in silence; then each refused attempt (a key, however long it is held,
  // or a paste that is cut) beeps once and puts `message` in the status bar.
  void ExpectFullBoxNotice(QWidget* box, int limit, const QString& message) {
    SCOPED_TRACE(message.toStdString());
    const int beeps = WarningBeepCount();
    TypeText(box, QString(limit, QChar('x')));
    EXPECT_EQ(WarningBeepCount(), beeps);
    EXPECT_TRUE(Notifications.StatusMessages.isEmpty());

    PressKey(box, 'y');
    EXPECT_EQ(WarningBeepCount(), beeps + 1);
    EXPECT_EQ(Notifications.StatusMessages, QStringList{message});
    for (int k = 0; k < 3; ++k) PressKey(box, 'y', true);
    EXPECT_EQ(WarningBeepCount(), beeps + 1);
    ReleaseKey(box, 'y');
    PressKey(box, 'y');
    ReleaseKey(box, 'y');
    EXPECT_EQ(WarningBeepCount(), beeps + 2);

    QTest::keyClick(box, Qt::Key_Backspace);
    TypeText(box, "z");  // the room one character leaves
    EXPECT_EQ(WarningBeepCount(), beeps + 2);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    QGuiApplication::clipboard()->setText("abc");
    QMetaObject::invokeMethod(box, "paste");
    EXPECT_EQ(WarningBeepCount(), beeps + 3);
    EXPECT_EQ(Notifications.StatusMessages.size(), 3);
    Notifications.StatusMessages.clear();
  }

  int PostedNotifications() {
    QCoreApplication::sendPostedEvents(&Notifications);
    return Notifications.Count;
  }

  template <typename T>
  static T* Child(QWidget& page, const QString& name) {
    T* child = page.findChild<T*>(name);
    if (!child) ADD_FAILURE() << "no control " << name.toStdString();
    return child;
  }

  QWidget Host;
  ScriptedDialogsScope Dialogs;
  NotificationCounter Notifications;
};

// A control's place and size on one screen, worked out by hand from the
// page's proportions. A zero height stands for the height the control's own
// font needs (its size hint): an edit box's always, a button's where the
// proportions would cut its text. A zero width is one the page leaves to the
// control, not checked.
struct ExpectedPlace {
  QSize Screen;
  const char* Control;
  QRect Geometry;
};

// Shows `page` on each place's screen and checks the control's geometry.
inline void ExpectPlaces(TPageForm& page, std::initializer_list<ExpectedPlace> places) {
  for (const ExpectedPlace& place : places) {
    SCOPED_TRACE(testing::Message() << place.Screen.width() << "x" << place.Screen.height() << " " << place.Control);
    SetWorkAreaForTesting(QRect(QPoint(0, 0), place.Screen));
    page.show();
    page.FormShow();
    QWidget* control = page.findChild<QWidget*>(place.Control);
    ASSERT_NE(control, nullptr);
    QRect actual = control->geometry();
    if (place.Geometry.width() == 0) actual.setWidth(0);
    if (place.Geometry.height() == 0) {
      EXPECT_EQ(actual.height(), control->sizeHint().height());
      actual.setHeight(0);
    }
    EXPECT_EQ(actual, place.Geometry);
    page.hide();
    page.FormHide();
  }
}

}  // namespace vorn::test
