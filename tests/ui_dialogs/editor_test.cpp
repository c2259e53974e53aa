// The custom stage editor, driven through its own boxes and button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <optional>

#include "core/match/game.h"
#include "ui/forms/modal_hook.h"
#include "ui/forms/st15_form.h"

namespace rindel::ui {
namespace {

// What the error box looked like when it came up.
struct SeenBox {
  QString text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
};
std::ostream& operator<<(std::ostream& out, const SeenBox& seen) { return out << seen.text.toStdString(); }

class EditorTest : public ::testing::Test {
 protected:
  Frontend frontend;
  Game game{frontend, "."};
  TSt15Form form{game};

  void SetUp() override { form.show(); }

  QComboBox* box(const QString& name) { return form.findChild<QComboBox*>(name); }

  // Replaces a box's text by typing, as the player would.
  void type(const QString& name, const QString& text) {
    QComboBox* input = box(name);
    ASSERT_NE(input, nullptr) << name.toStdString();
    input->lineEdit()->selectAll();
    QTest::keyClick(input->lineEdit(), Qt::Key_Delete);
    QTest::keyClicks(input->lineEdit(), text);
  }

  // Runs `action`, catching the error box it may open; OK closes the box.
  std::optional<SeenBox> watchForBox(const std::function<void()>& action) {
    std::optional<SeenBox> seen;
    ModalHook hook([&](QWidget* modal) {
      auto* messageBox = qobject_cast<QMessageBox*>(modal);
      if (messageBox == nullptr) return;
      seen = SeenBox{messageBox->text(), messageBox->windowTitle(), messageBox->icon(),
                     static_cast<int>(messageBox->buttons().size())};
      messageBox->button(QMessageBox::Ok)->click();
    });
    action();
    return seen;
  }

  std::optional<SeenBox> clickOk() {
    return watchForBox([&] { QTest::mouseClick(form.findChild<QPushButton*>("return1"), Qt::LeftButton); });
  }
};

TEST_F(EditorTest, DefaultsCloseTheWindowAndStageFifteenHandsOutOnlyEyes) {
  EXPECT_EQ(clickOk(), std::nullopt);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);

  game.loadStage(Screen::Versus, 15);
  for (SideState* side : {&game.match.sideA, &game.match.sideB}) {
    for (int s = 1; s <= kSlots; ++s) {
      for (int p = 1; p <= kQueueLength; ++p) EXPECT_EQ(side->supply.master(s, p), Eye) << s << "," << p;
    }
  }
  game.loadStage(Screen::Training, 15);
  EXPECT_EQ(game.training.normScore, 1500);
  EXPECT_EQ(game.training.stageTime, 95);
}

struct BadInput {
  const char* box;
  const char* typed;
  const char* message;
};

class EditorRefusal : public EditorTest, public ::testing::WithParamInterface<BadInput> {};

// A bad box keeps the window open with the text as typed, and the error box
// has the error icon, one OK button and the program's title.
TEST_P(EditorRefusal, KeepsTheWindowOpenAndNamesTheFault) {
  const BadInput& bad = GetParam();
  type(bad.box, QString::fromUtf8(bad.typed));
  const std::optional<SeenBox> seen = clickOk();
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->text, QString::fromUtf8(bad.message));
  EXPECT_EQ(seen->title, QStringLiteral("Rindel Ver1.0"));
  EXPECT_EQ(seen->icon, QMessageBox::Critical);
  EXPECT_EQ(seen->buttons, 1);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(box(bad.box)->currentText(), QString::fromUtf8(bad.typed));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, EditorRefusal,
    ::testing::Values(BadInput{"pa11", "0", "範囲ﾁｪｯｸｴﾗｰ."}, BadInput{"pa47", "a", "'a' は整数ではありません."},
                      BadInput{"pa68", "", "'' は整数ではありません."}, BadInput{"psc", "0", "範囲ﾁｪｯｸｴﾗｰ."},
                      BadInput{"ptm", "0", "範囲ﾁｪｯｸｴﾗｰ."}, BadInput{"ptm", "x", "'x' は整数ではありません."}),
    [](const ::testing::TestParamInfo<BadInput>& info) {
      return std::string(info.param.box) + "_" + std::to_string(info.index);
    });

TEST_F(EditorTest, ReportsTheFirstBadBoxThenTheNextOnceItIsFixed) {
  type("pa61", "b");   // later in the order
  type("pa12", "0");
  type("ptm", "0");
  auto seen = clickOk();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->text, QStringLiteral("範囲ﾁｪｯｸｴﾗｰ."));

  type("pa12", "3");
  seen = clickOk();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->text, QStringLiteral("'b' は整数ではありません."));

  type("pa61", "9");
  seen = clickOk();
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->text, QStringLiteral("範囲ﾁｪｯｸｴﾗｰ."));
  EXPECT_TRUE(form.isVisible());

  type("ptm", "1");
  EXPECT_EQ(clickOk(), std::nullopt);
  EXPECT_FALSE(form.isVisible());
}

// The close box and Escape are refused exactly like OK while a box is bad.
TEST_F(EditorTest, CloseBoxAndEscapeRunTheSameCheck) {
  type("pa33", "0");
  auto seen = watchForBox([&] { form.close(); });
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->text, QStringLiteral("範囲ﾁｪｯｸｴﾗｰ."));
  EXPECT_TRUE(form.isVisible());

  seen = watchForBox([&] { QTest::keyClick(&form, Qt::Key_Escape); });
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->text, QStringLiteral("範囲ﾁｪｯｸｴﾗｰ."));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(box("pa33")->currentText(), QStringLiteral("0"));

  type("pa33", "5");
  EXPECT_EQ(watchForBox([&] { form.close(); }), std::nullopt);
  EXPECT_FALSE(form.isVisible());
  form.show();
  EXPECT_EQ(watchForBox([&] { QTest::keyClick(&form, Qt::Key_Escape); }), std::nullopt);
  EXPECT_FALSE(form.isVisible());
}

// Typing stops at each box's length: one digit in the grid, five for the
// norm, two for the time.
TEST_F(EditorTest, TypingStopsAtTheBoxLength) {
  type("pa25", "12");
  type("psc", "123456");
  type("ptm", "123");
  EXPECT_EQ(box("pa25")->currentText(), QStringLiteral("1"));
  EXPECT_EQ(box("psc")->currentText(), QStringLiteral("12345"));
  EXPECT_EQ(box("ptm")->currentText(), QStringLiteral("12"));
  EXPECT_EQ(game.custom.psc, "12345");
  EXPECT_EQ(game.custom.ptm, "12");
  EXPECT_EQ(clickOk(), std::nullopt);  // the largest norm and a short time pass
}

// The lists start with values that begin like short numbers ("55" after
// "5", "3000" after "300"); typing must leave exactly the typed text, and OK
// must hand that text, not a list entry, to the next training stage.
TEST_F(EditorTest, TypedNumbersAreNotCompletedFromTheLists) {
  struct Typed {
    const char* box;
    const char* text;
  };
  for (const Typed& typed : {Typed{"ptm", "5"}, Typed{"ptm", "9"}, Typed{"psc", "5"}, Typed{"psc", "300"},
                             Typed{"psc", "15"}}) {
    SCOPED_TRACE(std::string(typed.box) + " " + typed.text);
    type(typed.box, QString::fromLatin1(typed.text));
    EXPECT_EQ(box(typed.box)->currentText(), QString::fromLatin1(typed.text));
    EXPECT_EQ(box(typed.box)->lineEdit()->selectedText(), QString());
    ASSERT_EQ(clickOk(), std::nullopt);
    game.loadStage(Screen::Training, 15);
    const int read = std::string(typed.box) == "ptm" ? game.training.stageTime : game.training.normScore;
    EXPECT_EQ(read, std::atoi(typed.text));
    form.show();
  }
}

// The boxes are narrow; the longest text each can hold must still be seen
// whole, not scrolled out of its edit field.
TEST_F(EditorTest, LongestTextsStayInSight) {
  for (auto [name, text] : {std::pair{"pa11", "8"}, std::pair{"pa68", "8"}, std::pair{"psc", "88888"},
                            std::pair{"ptm", "88"}}) {
    QLineEdit* edit = box(name)->lineEdit();
    const int room = edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right() - 4;
    EXPECT_GE(room, edit->fontMetrics().horizontalAdvance(QString::fromLatin1(text))) << name;
  }
}

TEST_F(EditorTest, ListsOfferTheBuiltInNormsAndTimes) {
  auto items = [&](const char* name) {
    QStringList list;
    for (int i = 0; i < box(name)->count(); ++i) list << box(name)->itemText(i);
    return list;
  };
  EXPECT_EQ(items("pa11"), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_EQ(items("psc"), QStringList({"1500", "1800", "2100", "2400", "2700", "3000", "3300", "3600", "3900",
                                       "4200", "4500", "4800", "5100", "5400"}));
  EXPECT_EQ(items("ptm"),
            QStringList({"95", "90", "85", "80", "75", "70", "65", "60", "55", "50", "45", "40", "35", "30"}));
  // Picking from a list is an edit like typing.
  box("pa42")->setCurrentIndex(6);
  box("psc")->setCurrentIndex(13);
  EXPECT_EQ(game.custom.grid[(4 - 1) * 8 + (2 - 1)], "7");
  EXPECT_EQ(game.custom.psc, "5400");
}

// Choosing versus on the title greys the norm and time out; training makes
// them editable again. The grid is always open.
TEST_F(EditorTest, VersusGreysOutNormAndTime) {
  form.hide();
  game.chooseVersus();
  form.show();
  for (const char* name : {"psc", "ptm"}) {
    EXPECT_FALSE(box(name)->isEnabled()) << name;
    QTest::keyClicks(box(name)->lineEdit(), "7");
  }
  EXPECT_EQ(box("psc")->currentText(), QStringLiteral("1500"));
  EXPECT_EQ(box("ptm")->currentText(), QStringLiteral("95"));
  EXPECT_EQ(game.custom.ptm, "95");
  EXPECT_TRUE(box("pa11")->isEnabled());

  form.hide();
  game.chooseTraining();
  form.show();
  EXPECT_TRUE(box("psc")->isEnabled());
  EXPECT_TRUE(box("ptm")->isEnabled());
}

// A value typed in the window is what the next pick of stage 15 reads, in
// either mode; the texts are still there when the window opens again.
TEST_F(EditorTest, TypedValuesAreWhatStageFifteenReadsInBothModes) {
  type("pa11", "2");
  type("pa18", "6");
  type("pa63", "9");
  type("psc", "2100");
  type("ptm", "40");
  ASSERT_EQ(clickOk(), std::nullopt);

  game.loadStage(Screen::Training, 15);
  EXPECT_EQ(game.training.normScore, 2100);
  EXPECT_EQ(game.training.stageTime, 40);
  game.loadStage(Screen::Versus, 15);
  for (SupplyState* supply :
       {&game.training.side.supply, &game.match.sideA.supply, &game.match.sideB.supply}) {
    EXPECT_EQ(supply->master(1, 1), Nose);
    EXPECT_EQ(supply->master(1, 8), MirrorUp);
    EXPECT_EQ(supply->master(6, 3), MirrorLeft);
    EXPECT_EQ(supply->master(6, 4), Eye);
  }

  form.show();
  EXPECT_EQ(box("pa63")->currentText(), QStringLiteral("9"));
  EXPECT_EQ(box("psc")->currentText(), QStringLiteral("2100"));
}

// Tab walks each slot from its first piece up, slot after slot, then OK and
// the two training boxes.
TEST_F(EditorTest, FocusWalksTheGridSlotBySlotThenOkNormTime) {
  QStringList expected;
  for (int s = 1; s <= 6; ++s) {
    for (int p = 1; p <= 8; ++p) expected << QStringLiteral("pa%1%2").arg(s).arg(p);
  }
  expected << "return1" << "psc" << "ptm";

  QApplication::setActiveWindow(&form);
  box("pa11")->setFocus();
  QStringList walked;
  auto owner = [&](QWidget* w) -> QString {
    while (w != nullptr && w->parentWidget() != &form) w = w->parentWidget();
    return w ? w->objectName() : QString();
  };
  for (int i = 0; i < expected.size(); ++i) {
    walked << owner(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(walked, expected);
}

}  // namespace
}  // namespace rindel::ui
