// Every caption of the fixed layouts fits its element in either language
// and at every window size: nothing is cut off, and the labels that size
// themselves to their text stay inside their screen, clear of its edge and
// of their neighbours.
#include <QFontMetrics>
#include <QPushButton>
#include <QStyleOptionButton>

#include <QSet>

#include "tests/ui_lang/lang_fixture.h"
#include "ui/forms/net_play.h"
#include "ui/kit/scaling.h"

namespace rindel::ui::testing {
namespace {

std::string where(const QWidget* w) {
  return (w->window()->objectName() + QLatin1Char('/') + w->objectName()).toStdString();
}

// Whether `text` is one of the captions of the phrase book, in either
// language, or a caption of the layouts that is the same in both: the custom
// stage's legend ("=1" .. "=9") and the character screen's figures.
bool isCaption(const QString& text) {
  static const QSet<QString> captions = [] {
    QSet<QString> all;
    for (const Phrase& p : phraseBook()) all << p.source << p.translation;
    for (int code = 1; code <= 9; ++code) all << QStringLiteral("=%1").arg(code);
    all << QStringLiteral("Kessel");
    return all;
  }();
  return captions.contains(text);
}

// Room left for a button's text once the frame and the picture are drawn.
int textRoom(QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  const int picture = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
  return contents.width() - picture;
}

void expectCaptionsFit(GameForm* form) {
  const std::vector<GameLabel*> labels = [form] {
    std::vector<GameLabel*> found;
    for (QWidget* w : form->findChildren<QWidget*>())
      if (auto* label = dynamic_cast<GameLabel*>(w)) found.push_back(label);
    return found;
  }();
  for (GameLabel* label : labels) {
    // Only the captions that change with the language: the numbers and
    // names of the layouts are the same in both.
    if (!isCaption(label->caption())) continue;
    const QString text = QString(label->caption()).remove(QLatin1Char('&'));
    const int needed = QFontMetrics(label->font()).horizontalAdvance(text);
    EXPECT_LE(needed, label->contentsRect().width())
        << where(label) << " \"" << text.toStdString() << "\" is cut off";
    if (!label->property(kFitsCaption).isValid()) continue;
    const QWidget* parent = label->parentWidget();
    // A text beside the screen's edge keeps a few pixels clear of it.
    const int edge = parent == form ? qRound(3 * form->scale()) : 0;
    EXPECT_LE(label->geometry().right(), parent->rect().right() - edge)
        << where(label) << " \"" << text.toStdString() << "\" touches or runs past the edge of its screen";
    // A self-sizing label must not run into another text or picture.
    for (QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == label || !other->isVisibleTo(parent) || other->objectName() == QLatin1String("Panel1")) continue;
      const QRect inked = label->geometry().adjusted(0, 3, 0, -3);  // the font's own leading may touch
      EXPECT_FALSE(inked.intersects(other->geometry()))
          << where(label) << " \"" << text.toStdString() << "\" runs into " << where(other);
    }
  }
  for (QPushButton* button : form->findChildren<QPushButton*>()) {
    if (!isCaption(button->text())) continue;
    const QString text = QString(button->text()).remove(QLatin1Char('&'));
    EXPECT_LE(button->fontMetrics().horizontalAdvance(text), textRoom(button))
        << where(button) << " \"" << text.toStdString() << "\" is cut off";
  }
}

class CaptionsFit : public LanguageTest, public ::testing::WithParamInterface<Language> {
 protected:
  void TearDown() override {
    setScalePercent(100);
    LanguageTest::TearDown();
  }
};

TEST_P(CaptionsFit, OnEveryScreenAtEverySize) {
  setLanguage(GetParam());
  SetUp();
  startTitleNow();
  game().chooseSecondCharacter();  // the longer of the two names in the training dialogs
  for (int percent : kScalePercents) {
    SCOPED_TRACE(percent);
    for (GameForm* form : allScreens()) {
      SCOPED_TRACE(form->objectName().toStdString());
      form->setScale(percent / 100.0);
      expectCaptionsFit(form);
    }
  }
  for (GameForm* form : allScreens()) form->setScale(1.0);
}

// The network game's "通信待ち" sign: whole, and centred over the boards of
// the versus screen at every size.
TEST_P(CaptionsFit, TheNetworkSignIsWholeAndCentredOverTheBoards) {
  setLanguage(GetParam());
  SetUp();
  startTitleNow();
  QWidget* client = MainForm->clientArea();
  QLabel* sign = makeWaitingSign(client);
  for (int percent : kScalePercents) {
    SCOPED_TRACE(percent);
    MainForm->setScale(percent / 100.0);
    placeWaitingSign(sign, MainForm->scale());
    EXPECT_LE(sign->fontMetrics().horizontalAdvance(sign->text()), sign->width()) << "the sign is cut off";
    EXPECT_TRUE(client->rect().contains(sign->geometry()));
    const QRect boards = child(client, "Label6")->geometry().united(child(client, "Label29")->geometry());
    EXPECT_LE(std::abs(sign->geometry().center().x() - boards.center().x()), 1) << "the sign is off centre";
  }
  MainForm->setScale(1.0);
  delete sign;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, CaptionsFit, ::testing::Values(Language::Japanese, Language::English),
                         [](const auto& info) {
                           return std::string(info.param == Language::English ? "English" : "Japanese");
                         });

}  // namespace
}  // namespace rindel::ui::testing
