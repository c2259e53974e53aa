// Every caption of the fixed layouts fits its element in either language:
// nothing is cut off, and the labels that size themselves to their text
// stay inside their screen and clear of their neighbours.
#include <QFontMetrics>
#include <QPushButton>
#include <QStyleOptionButton>

#include <QSet>

#include "tests/ui_lang/lang_fixture.h"

namespace rindel::ui::testing {
namespace {

std::string where(const QWidget* w) {
  return (w->window()->objectName() + QLatin1Char('/') + w->objectName()).toStdString();
}

// Whether `text` is one of the captions of the phrase book, in either language.
bool isCaption(const QString& text) {
  static const QSet<QString> captions = [] {
    QSet<QString> all;
    for (const Phrase& p : phraseBook()) all << p.source << p.translation;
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
    EXPECT_LE(label->geometry().right(), parent->rect().right()) << where(label) << " runs past its screen";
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

class CaptionsFit : public LanguageTest, public ::testing::WithParamInterface<Language> {};

TEST_P(CaptionsFit, OnEveryScreen) {
  setLanguage(GetParam());
  SetUp();
  startTitleNow();
  game().chooseSecondCharacter();  // the longer of the two names in the training dialogs
  for (GameForm* form : allScreens()) {
    SCOPED_TRACE(form->objectName().toStdString());
    expectCaptionsFit(form);
  }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, CaptionsFit, ::testing::Values(Language::Japanese, Language::English),
                         [](const auto& info) {
                           return std::string(info.param == Language::English ? "English" : "Japanese");
                         });

}  // namespace
}  // namespace rindel::ui::testing
