#pragma once
#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QXmlStreamReader>

#include <map>

#include "tests/ui/ui_fixture.h"
#include "ui/forms/st15_form.h"
#include "ui/kit/language.h"

namespace rindel::ui::testing {

// One entry of the phrase book built into the program.
struct Phrase {
  QString context, source, translation;
  bool finished = false;
};

inline std::vector<Phrase> phraseBook() {
  setLanguage(Language::Japanese);  // the built-in resources are registered by now
  std::vector<Phrase> phrases;
  QFile file(QStringLiteral(":/i18n/rindel_en.ts"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the phrase book is not built into the program";
  QXmlStreamReader xml(&file);
  QString context;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("name")) context = xml.readElementText();
    if (xml.name() == QLatin1String("message")) phrases.push_back({context, {}, {}, false});
    if (xml.name() == QLatin1String("source")) phrases.back().source = xml.readElementText();
    if (xml.name() == QLatin1String("translation")) {
      phrases.back().finished = xml.attributes().value(QLatin1String("type")).isEmpty();
      phrases.back().translation = xml.readElementText();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return phrases;
}

// Every screen of the program, the hidden ones too.
inline std::vector<GameForm*> allScreens() {
  return {MenuForm, AboutBox, ChForm,    HelpForm,  Mw1Form, Mw2Form,  SlForm,
          SwForm,   SousaForm, St15Form, TekuForm, VhelpForm, MainForm, SubForm};
}

// The whole program, started on the manual clock, and put back into
// Japanese afterwards whatever a test switched to.
class LanguageTest : public ScreensTest {
 protected:
  void TearDown() override {
    ScreensTest::TearDown();
    setLanguage(Language::Japanese);
  }

  // The title screen shown and its start-up step run, in game time.
  void startTitleNow() {
    screens_->clock().useManualTime();
    screens_->showTitle();
    screens_->clock().advanceBy(600);
    ASSERT_TRUE(MenuForm->one1()->isEnabled());
  }

};

// Everything a player can read on the screens, by where it stands: window
// titles, label captions, button texts, hints and menu items. Self-sizing
// labels also note their width, which follows their caption.
inline std::map<std::string, std::string> shownTexts() {
  std::map<std::string, std::string> texts;
  auto put = [&texts](const QObject* object, const char* what, const QString& text) {
    QString path = object->objectName();
    for (const QObject* p = object->parent(); p != nullptr; p = p->parent())
      if (!p->objectName().isEmpty()) path = p->objectName() + QLatin1Char('/') + path;
    if (!text.isEmpty()) texts[(path + QLatin1Char(':') + QLatin1String(what)).toStdString()] = text.toStdString();
  };
  for (GameForm* form : allScreens()) {
    put(form, "title", form->windowTitle());
    put(form, "tip", form->toolTip());
    for (QWidget* w : form->findChildren<QWidget*>()) {
      put(w, "tip", w->toolTip());
      put(w, "hint", w->property("hint").toString());
      if (auto* label = dynamic_cast<GameLabel*>(w)) {
        put(w, "caption", label->caption());
        if (label->property(kFitsCaption).isValid()) put(w, "width", QString::number(label->width()));
      }
      if (auto* button = qobject_cast<QAbstractButton*>(w)) put(w, "text", button->text());
    }
    for (QAction* action : form->findChildren<QAction*>()) {
      put(action, "text", action->text());
      put(action, "shortcut", action->shortcut().toString());
    }
  }
  return texts;
}

}  // namespace rindel::ui::testing
