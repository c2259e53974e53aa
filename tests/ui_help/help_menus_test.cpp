// The help screens as the player reaches them: from the title screen's
// right-click menu and the play screens' help menu, in the whole program.
#include <QPlainTextEdit>

#include "tests/ui/ui_fixture.h"

namespace rindel::ui::testing {
namespace {

// What came up when a help item was chosen, seen from inside its modal loop.
struct Seen {
  QWidget* modal = nullptr;
  bool beneathVisible = false;
  QString memoText;
};

// Closes a help screen the way the player would: its OK button, or the
// close box of the how-to-play screen, which has none.
void closeLikeThePlayer(QWidget* modal) {
  if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("return1"))) {
    QTest::mouseClick(ok, Qt::LeftButton);
  } else if (auto* okButton = modal->findChild<QPushButton*>(QStringLiteral("OKButton"))) {
    QTest::mouseClick(okButton, Qt::LeftButton);
  } else {
    modal->close();
  }
}

class HelpMenus : public ScreensTest {
 protected:
  // Chooses `item`; the screen that comes up is noted, `whileOpen` runs
  // inside it, and it is closed. Returns once the item's handler has
  // returned, as the menu would.
  Seen choose(QAction* item, QWidget* beneath, const std::function<void(QWidget*)>& whileOpen = {}) {
    Seen seen;
    if (item == nullptr) {
      ADD_FAILURE() << "no such menu item";
      return seen;
    }
    ModalHook hook([&](QWidget* modal) {
      if (seen.modal == nullptr) {
        seen.modal = modal;
        seen.beneathVisible = beneath->isVisible();
        if (auto* memo = modal->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))) seen.memoText = memo->toPlainText();
      }
      if (whileOpen) whileOpen(modal);
      closeLikeThePlayer(modal);
    });
    // Only a screen that fails to close meets this guard.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(-1);
    });
    watchdog.start(5000);
    item->trigger();
    EXPECT_TRUE(watchdog.isActive()) << item->objectName().toStdString() << " did not close by itself";
    return seen;
  }

  struct Item {
    const char* name;
    QWidget* screen;
  };
  std::vector<Item> helpItems() const {
    return {{"sousashow", SousaForm}, {"playshow", HelpForm}, {"vhelpshow", VhelpForm},
            {"tekushow", TekuForm},   {"chshow", ChForm},     {"aboutshow", AboutBox}};
  }

  // Every help item opens its own screen modally above `beneath`, which
  // stays in view, and the screen's own button or close box ends it.
  void checkHelpMenu(const std::function<QAction*(const char*)>& itemNamed, QWidget* beneath) {
    for (const Item& item : helpItems()) {
      SCOPED_TRACE(item.name);
      const Seen seen = choose(itemNamed(item.name), beneath);
      EXPECT_EQ(seen.modal, item.screen);
      EXPECT_TRUE(seen.beneathVisible);
      EXPECT_FALSE(item.screen->isVisible());
      EXPECT_NE(QApplication::activeModalWidget(), item.screen);
      EXPECT_TRUE(beneath->isVisible());
    }
  }
};

TEST_F(HelpMenus, TitleScreenPopupOpensEveryHelpScreen) {
  startTitle();
  QMenu* popup = MenuForm->popupMenu();
  checkHelpMenu([&](const char* name) { return popup->findChild<QAction*>(QString::fromLatin1(name)); }, MenuForm);
}

TEST_F(HelpMenus, VersusScreenHelpMenuOpensEveryHelpScreen) {
  openVersus();
  checkHelpMenu([](const char* name) { return MainForm->item(QString::fromLatin1(name)); }, MainForm);
}

TEST_F(HelpMenus, TrainingScreenHelpMenuOpensEveryHelpScreen) {
  openTraining();
  checkHelpMenu([](const char* name) { return SubForm->item(QString::fromLatin1(name)); }, SubForm);
}

// The help text comes with the start-up step: before it has run the
// how-to-play screen is empty, afterwards it shows the file.
TEST_F(HelpMenus, HowToPlayIsEmptyUntilTheStartUpStepHasRun) {
  const Seen early = choose(MenuForm->popupMenu()->findChild<QAction*>(QStringLiteral("playshow")), MenuForm);
  EXPECT_EQ(early.modal, HelpForm);
  EXPECT_FALSE(MenuForm->one1()->isEnabled()) << "the start-up step ran before the test could look";
  EXPECT_TRUE(early.memoText.isEmpty());

  startTitle();
  const Seen later = choose(MenuForm->popupMenu()->findChild<QAction*>(QStringLiteral("playshow")), MenuForm);
  EXPECT_EQ(later.memoText, QStringLiteral("遊び方"));
}

}  // namespace
}  // namespace rindel::ui::testing
