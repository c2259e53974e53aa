// The hook that lets a test act inside a modal screen's own event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <vector>

#include "ui/forms/modal_hook.h"

namespace rindel::ui {
namespace {

// Runs `dialog` modally; a dialog nobody closes is closed by force after two
// seconds, and the result says so (-1).
int execGuarded(QDialog& dialog) {
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &dialog, [&] { dialog.done(-1); });
  guard.start(2000);
  return dialog.exec();
}

TEST(ModalHookTest, HandsEachModalScreenOverOnceFromInsideItsLoop) {
  QDialog outer;
  QPushButton button(QStringLiteral("OK"), &outer);  // shown with it, not a screen of its own
  QDialog inner(&outer);
  std::vector<QWidget*> calls;
  bool innerClosedFirst = false;
  ModalHook hook([&](QWidget* shown) {
    calls.push_back(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), shown);
    if (shown == &outer) {
      // A screen opened from inside another is handed over in turn.
      EXPECT_EQ(execGuarded(inner), 7);
      innerClosedFirst = !inner.isVisible() && outer.isVisible();
      outer.done(3);
    } else {
      static_cast<QDialog*>(shown)->done(7);
    }
  });
  EXPECT_EQ(execGuarded(outer), 3);
  EXPECT_EQ(calls, (std::vector<QWidget*>{&outer, &inner}));
  EXPECT_TRUE(innerClosedFirst);
}

TEST(ModalHookTest, LeavesOtherWindowsAndVanishedScreensAlone) {
  int calls = 0;
  auto hook = std::make_unique<ModalHook>([&](QWidget*) { ++calls; });
  QDialog plain;  // not modal
  plain.show();
  QDialog gone;  // modal, but hidden before any loop turns
  gone.setModal(true);
  gone.show();
  gone.hide();
  QApplication::processEvents();
  EXPECT_EQ(calls, 0);

  // Once the hook is gone nothing is handed over any more.
  hook.reset();
  QDialog later;
  QTimer::singleShot(0, &later, [&] { later.done(5); });
  EXPECT_EQ(execGuarded(later), 5);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace rindel::ui
