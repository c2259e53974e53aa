// A start builds the title screen alone; every other screen is built the
// first time something needs it, and then behaves as one built at the start.
#include <QAction>

#include <QComboBox>
#include <QPlainTextEdit>

#include "core/match/restore.h"
#include "ui/forms/help_screens.h"
#include "ui/forms/st15_form.h"
#include "ui/forms/ugoku_form.h"
#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

class LateScreens : public ScreensTest {
 protected:
  // The screens built so far, by name, without building any.
  static std::vector<std::string> built() {
    const std::pair<const char*, bool> screens[] = {
        {"MenuForm", MenuForm.built()},   {"AboutBox", AboutBox.built()},   {"ChForm", ChForm.built()},
        {"HelpForm", HelpForm.built()},   {"Mw1Form", Mw1Form.built()},     {"Mw2Form", Mw2Form.built()},
        {"SlForm", SlForm.built()},       {"SwForm", SwForm.built()},       {"SousaForm", SousaForm.built()},
        {"St15Form", St15Form.built()},   {"TekuForm", TekuForm.built()},   {"UgokuForm", UgokuForm.built()},
        {"VhelpForm", VhelpForm.built()}, {"MainForm", MainForm.built()},   {"SubForm", SubForm.built()},
    };
    std::vector<std::string> names;
    for (const auto& [name, isBuilt] : screens) {
      if (isBuilt) names.emplace_back(name);
    }
    return names;
  }
  using Names = std::vector<std::string>;
};

TEST_F(LateScreens, AStartBuildsTheTitleAloneAndEachScreenWhenFirstNeeded) {
  EXPECT_EQ(built(), (Names{"MenuForm"}));
  startTitle();
  EXPECT_EQ(built(), (Names{"MenuForm"}));  // the help text read by the start-up step waits for its screen
  // The hidden screens' ticks went on all the same: the picture holder's
  // animation has moved on although its screen does not exist.
  EXPECT_NE(game().shell.animationPhase, 0);

  MenuForm->two1()->click();
  EXPECT_EQ(built(), (Names{"MenuForm", "MainForm"}));
  QCoreApplication::processEvents();  // its result dialogs come just after it
  EXPECT_EQ(built(), (Names{"MenuForm", "Mw1Form", "Mw2Form", "MainForm"}));
  MainForm->item(QStringLiteral("stage1"))->trigger();
  game().match.sideB.whatTime = 1;  // player 2's countdown runs out at the next second
  QWidget* shown = nullptr;
  ModalHook hook([&](QWidget* w) {
    if (shown == nullptr) shown = w;
    static_cast<QDialog*>(w)->done(0);
  });
  ASSERT_TRUE(time().advanceUntil([&] { return shown != nullptr; }, 2500));
  EXPECT_EQ(shown, Mw1Form);
  EXPECT_EQ(built(), (Names{"MenuForm", "Mw1Form", "Mw2Form", "MainForm"}));
  EXPECT_EQ(HelpForm->memo()->toPlainText().trimmed(), QStringLiteral("遊び方"));
}

// A screen built late shows the game as it stands, not as it started: the
// custom stage typed in before the editor existed, and a training stage
// opened before the training screen existed.
TEST_F(LateScreens, AScreenBuiltLateShowsTheGameAsItStands) {
  startTitle();
  screens_->input("edit pa11 5", [this] { game().custom.edit("pa11", "5"); });
  ASSERT_FALSE(St15Form.built());
  EXPECT_EQ(St15Form->findChild<QComboBox*>(QStringLiteral("pa11"))->currentText(), QStringLiteral("5"));

  screens_->input([this] { unlockTrainingStage(game(), 3); });
  ASSERT_FALSE(SubForm.built());
  MenuForm->one1()->click();
  ASSERT_TRUE(SubForm->isVisible());
  EXPECT_TRUE(SubForm->item(QStringLiteral("stage3"))->isEnabled());
  EXPECT_FALSE(SubForm->item(QStringLiteral("stage4"))->isEnabled());
}

}  // namespace
}  // namespace rindel::ui::testing
