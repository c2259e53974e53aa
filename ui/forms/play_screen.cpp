#include "ui/forms/play_screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/forms/help_screens.h"
#include "ui/forms/replay_files.h"
#include "ui/forms/opponent_menu.h"
#include "ui/forms/play_extras.h"
#include "ui/forms/play_feedback.h"
#include "ui/forms/net_play.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/st15_form.h"
#include "ui/forms/title_form.h"
#include "ui/forms/window_front.h"
#include "ui/forms/window_size.h"
#include "ui/input/key_bindings.h"
#include "ui/kit/scaling.h"
#include "ui/kit/server_picture.h"
#include "ui/kit/language.h"
#include "ui/pictures/picture_set.h"

namespace rindel::ui {

void FollowedCaption::show(const std::string& text) {
  if (label_ == nullptr || text == shown_) return;
  shown_ = text;
  label_->setCaption(QString::fromStdString(text));
}

namespace {

// "ステージ１" .. "ステージ１４": the stage numbers in full-width digits.
QString stageCaption(int n) {
  static const char* const kCaptions[kCustomStage] = {
      QT_TRANSLATE_NOOP("TPlayScreen", "ステージ１"),   QT_TRANSLATE_NOOP("TPlayScreen", "ステージ２"),
      QT_TRANSLATE_NOOP("TPlayScreen", "ステージ３"),   QT_TRANSLATE_NOOP("TPlayScreen", "ステージ４"),
      QT_TRANSLATE_NOOP("TPlayScreen", "ステージ５"),   QT_TRANSLATE_NOOP("TPlayScreen", "ステージ６"),
      QT_TRANSLATE_NOOP("TPlayScreen", "ステージ７"),   QT_TRANSLATE_NOOP("TPlayScreen", "ステージ８"),
      QT_TRANSLATE_NOOP("TPlayScreen", "ステージ９"),   QT_TRANSLATE_NOOP("TPlayScreen", "ステージ１０"),
      QT_TRANSLATE_NOOP("TPlayScreen", "ステージ１１"), QT_TRANSLATE_NOOP("TPlayScreen", "ステージ１２"),
      QT_TRANSLATE_NOOP("TPlayScreen", "ステージ１３"), QT_TRANSLATE_NOOP("TPlayScreen", "ステージ１４"),
      QT_TRANSLATE_NOOP("TPlayScreen", "ｵﾘｼﾞﾅﾙｽﾃｰｼﾞ")};
  return QCoreApplication::translate("TPlayScreen", kCaptions[n - 1]);
}

// Ctrl+F1 .. Ctrl+F10 for stages 1 to 10, Shift+F1 .. Shift+F5 for the rest.
QKeySequence stageShortcut(int n) {
  if (n <= 10) return QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_F1 + n - 1)));
  return QKeySequence(QKeyCombination(Qt::ShiftModifier, Qt::Key(Qt::Key_F1 + n - 11)));
}

// The six empty-cell tiles side by side: what the column cursor moves over.
QPixmap columnStripPicture(qreal scale) {
  const PictureSet& pictures = PictureSet::scaled(scale);
  const qreal ratio = pictures.picture(emptyTile(1)).devicePixelRatio();
  QPixmap strip((QSizeF(kColumns * 32, 24) * scale * ratio).toSize());
  strip.setDevicePixelRatio(ratio);
  strip.fill(Qt::black);
  QPainter painter(&strip);
  for (int c = 1; c <= kColumns; ++c) {
    painter.drawPixmap(scaledRect(QRect(32 * (c - 1), 0, 32, 24), scale).topLeft(), pictures.picture(emptyTile(c)));
  }
  return strip;
}

QString cellName(QChar letter, int c, int r) {
  return QString(letter) + QString::number(c) + (r == kRows ? QStringLiteral("x") : QString::number(r));
}

// The desktop's own colours, fixed against the black of the screen around.
QPalette desktopPalette() {
  QPalette palette = QApplication::palette();
  palette.setResolveMask(~QPalette::ResolveMask(0));
  return palette;
}

// A side's six slots, drawn by one widget lying over them: they blink
// together twice a second through a round, and one paint of the row costs
// far less than six of a label each (a painter, an event, the clipping).
// Each slot stays a label of its own, hidden, that holds its picture laid
// on black; the row shows the six labels' pictures where the labels lie,
// in their order, on the screen's black.
class SlotRow : public QWidget {
 public:
  SlotRow(QWidget* parent, QRect geometry) : QWidget(parent) {
    setObjectName(QStringLiteral("slotRow"));
    setGeometry(geometry);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void add(PictureLabel* slot) {
    slots_.push_back(slot);
    slot->paintedBy(this);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    // (Where a size that is not a whole multiple leaves a pixel between two
    // slots, the black beneath them shows, as it did beneath the labels.)
    painter.fillRect(event->rect(), Qt::black);
    for (PictureLabel* slot : slots_) {
      const QRect area(slot->geometry().topLeft() - geometry().topLeft(), slot->size());
      if (!event->region().intersects(area)) continue;
      const QPixmap picture = slot->pixmap();
      if (!picture.isNull()) painter.drawPixmap(area.topLeft(), picture);
    }
  }

 private:
  std::vector<PictureLabel*> slots_;
};

// A help or settings screen, by its menu item, through the navigation.
void openModal(const char* item) {
  if (ScreenSet* screens = ScreenSet::instance()) screens->openModal(item);
}

}  // namespace

void addHelpItems(QMenu* menu) {
  struct Item {
    const char* name;
    QString caption;
  };
  const Item items[] = {
      {"sousashow", QCoreApplication::translate("Rindel", "操作表(&W)")},
      {"playshow", QCoreApplication::translate("Rindel", "遊び方(&P)")},
      {"vhelpshow", QCoreApplication::translate("Rindel", "ビジュアルヘルプ(&V)")},
      {"tekushow", QCoreApplication::translate("Rindel", "テクニック(&T)")},
      {"chshow", QCoreApplication::translate("Rindel", "キャラクター紹介(&C)")},
  };
  for (const Item& item : items) {
    QAction* action = menu->addAction(item.caption);
    action->setObjectName(QString::fromLatin1(item.name));
    QObject::connect(action, &QAction::triggered, menu, [name = item.name] { openModal(name); });
  }
  menu->addSeparator()->setObjectName(QStringLiteral("N9"));
  QAction* about = menu->addAction(QCoreApplication::translate("Rindel", "バージョン情報(&A)"));
  about->setObjectName(QStringLiteral("aboutshow"));
  QObject::connect(about, &QAction::triggered, menu, [] { openModal("aboutshow"); });
  // Who made the game and under which licence, in a window of its own.
  menu->addSeparator()->setObjectName(QStringLiteral("creditsSeparator"));
  QAction* credits = menu->addAction(QCoreApplication::translate("Rindel", "このゲームについて(&I)..."));
  credits->setObjectName(QStringLiteral("credits1"));
  QObject::connect(credits, &QAction::triggered, menu, [] { showCredits(); });
}

void showCredits() {
  QMessageBox box(QMessageBox::Information, QCoreApplication::translate("Rindel", "Rindel について"),
                  QCoreApplication::translate("Rindel", "<h3>Rindel %1</h3>"
                                                        "<p>鏡で顔のパーツをそろえる、二人で遊ぶパズルゲームです。</p>"
                                                        "<p>作者: The Rindel team<br>"
                                                        "ライセンス: MIT License（自由に使い、配り、変えられます）<br>"
                                                        "<a href=\"https://github.com/rindel/rindel\">https://github.com/rindel/rindel</a></p>")
                      .arg(QStringLiteral(RINDEL_VERSION)),
                  QMessageBox::Ok);
  box.setObjectName(QStringLiteral("CreditsBox"));
  // The game's font writes both languages itself, with no fallback font to look up.
  box.setFont(gameFont(14));
  box.setTextFormat(Qt::RichText);
  box.setTextInteractionFlags(Qt::TextBrowserInteraction);
  box.setIconPixmap(PictureSet::instance().programIcon().pixmap(48, 48));
  HeldWhileOpen hold(&box);
  box.exec();
}

TPlayScreen::TPlayScreen(rindel::Game& game, Screen id, const QString& caption, QSize client, QWidget* parent)
    : GameForm(id, caption, client, Border::CloseBoxOnly, parent), game_(game), view_(game.viewOf(id)) {
  // The stated size is the client area below the menu bar, so the window
  // grows by the menu bar's height.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("MainMenu1"));
  menuBar_->setPalette(desktopPalette());
  menuBar_->setFont(QApplication::font());
  menuBar_->setAutoFillBackground(true);
  menuBar_->setFocusPolicy(Qt::NoFocus);
  layout->setMenuBar(menuBar_);
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  client_->setFixedSize(client);
  layout->addWidget(client_);
  // The screen itself takes the keys: it has no child that could eat them.
  setFocusPolicy(Qt::StrongFocus);
  A_.left = 16;
  B_.left = 448;
}

GameLabel* TPlayScreen::label(const QString& name, QRect geometry, const QString& caption, Color text,
                              Color background, int pixelHeight, bool bold, Align align) {
  return new GameLabel(client_, name, geometry, caption, text, background, pixelHeight, bold, align);
}

void TPlayScreen::bar(const QString& name, QRect geometry) {
  label(name, geometry, QString(), Color::Black, Color::Teal, 12, false);
}

void TPlayScreen::outZone(SideWidgets& side, const QString& name) {
  label(name, QRect(side.left, 16, 192, 24), QStringLiteral("OUT ZONE"), Color::Black, Color::Red, 24, true);
}

void TPlayScreen::boardCells(SideWidgets& side, QChar letter) {
  const SideView& view = &side == &A_ ? view_.A : view_.B;
  for (int c = 1; c <= kColumns; ++c) {
    for (int r = 1; r <= kRows; ++r) {
      const QRect geometry(side.left + 32 * (c - 1), 232 - 24 * (r - 1), 32, 24);
      side.cells[(c - 1) * kRows + (r - 1)] = new PictureLabel(client_, cellName(letter, c, r), geometry, view.cell(c, r));
    }
  }
}

void TPlayScreen::phaseLabels(SideWidgets& side, const QString& what, const QString& whatTimeLabel, const QString& itimeOf,
                              const QString& where, const QString& whereTimeLabel, const QString& ptimeOf) {
  const int x = side.left;
  side.what = label(what, QRect(x, 256, 128, 24), QStringLiteral("WHAT ?"), Color::Yellow, Color::Red, 24, true);
  side.whatTimeLabel = FollowedCaption(label(whatTimeLabel, QRect(x + 128, 256, 24, 24), QStringLiteral("10"), Color::Black,
                                     Color::Yellow, 24, false, Align::Right));
  label(itimeOf, QRect(x + 152, 256, 40, 24), QStringLiteral("/10"), Color::Black, Color::Yellow, 24, false,
        Align::Right);
  side.where = label(where, QRect(x, 328, 128, 24), QStringLiteral("WHERE ?"), Color::Yellow, Color::Green, 24, true);
  side.whereTimeLabel = FollowedCaption(label(whereTimeLabel, QRect(x + 128, 328, 24, 24), QStringLiteral("10"), Color::Black,
                                     Color::Lime, 24, false, Align::Right));
  label(ptimeOf, QRect(x + 152, 328, 40, 24), QStringLiteral("/10"), Color::Black, Color::Lime, 24, false,
        Align::Right);
}

void TPlayScreen::slotCursor(SideWidgets& side, const QString& name) {
  side.yaji = new QLabel(client_);
  side.yaji->setObjectName(name);
  side.yaji->setGeometry(side.left + 64, 280, 32, 24);
  side.yaji->setPixmap(PictureSet::instance().extra(Extra::SlotCursor));
}

void TPlayScreen::slotRow(SideWidgets& side, const QString& prefix) {
  const SideView& view = &side == &A_ ? view_.A : view_.B;
  // On an X display the X server shows each slot's pictures itself (a blink
  // is twelve copies there, nothing painted here); elsewhere a row paints a
  // side's six.
  const bool byServer = ServerPicture::available();
  auto* row = slotsInOneRow && !byServer ? new SlotRow(client_, QRect(side.left, 304, 32 * kSlots, 24)) : nullptr;
  for (int s = 1; s <= kSlots; ++s) {
    side.offers[s - 1] = new PictureLabel(client_, prefix + QString::number(s),
                                         QRect(side.left + 32 * (s - 1), 304, 32, 24), view.slotFrame[s - 1]);
    // The slots stand on the screen's black alone and blink twice a second
    // through a round: each blink repaints the row of slots alone, not the
    // screen beneath it.
    side.offers[s - 1]->setOpaqueOver(Qt::black);
    if (row != nullptr) row->add(side.offers[s - 1]);
    if (byServer) side.offers[s - 1]->showFromServer();
  }
}

void TPlayScreen::columnStrip(SideWidgets& side, const QString& name) {
  auto* strip = new QLabel(client_);
  strip->setObjectName(name);
  strip->setGeometry(side.left, 352, kColumns * 32, 24);
  drawAtEveryScale(strip, columnStripPicture);
}

void TPlayScreen::columnCursor(SideWidgets& side, const QString& name) {
  const SideView& view = &side == &A_ ? view_.A : view_.B;
  side.aya = new PictureLabel(client_, name, QRect(side.left + 64, 352, 32, 24), view.heldPicture);
}

void TPlayScreen::pauseLabels(SideWidgets& side, const QString& slotName, const QString& stripName) {
  side.pau1 = label(slotName, QRect(side.left, 304, 192, 24), QStringLiteral("PAUSE"), Color::White, Color::Black,
                    24, true);
  side.pau2 = label(stripName, QRect(side.left, 352, 192, 24), QStringLiteral("PAUSE"), Color::White, Color::Black,
                    24, true);
  side.pau1Text = FollowedCaption(side.pau1);
  side.pau2Text = FollowedCaption(side.pau2);
}

QAction* TPlayScreen::addItem(QMenu* menu, const QString& name, const QString& caption, std::string script,
                              std::function<void()> handler, bool checkable) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  action->setCheckable(checkable);
  connect(action, &QAction::triggered, this,
          [this, script = std::move(script), handler = std::move(handler)] { command(script, handler); });
  return action;
}

void TPlayScreen::buildMenus(bool training) {
  QMenu* game1 = menuBar_->addMenu(QCoreApplication::translate("TPlayScreen", "ゲーム(&G)"));
  game1->setObjectName(QStringLiteral("game1"));
  game1->menuAction()->setObjectName(QStringLiteral("game1"));
  for (int n = 1; n <= kCustomStage; ++n) {
    QAction* item = addItem(game1, QStringLiteral("stage%1").arg(n), stageCaption(n), "stage " + std::to_string(n),
                            [this, n] { stageClick(n); }, true);
    item->setShortcut(stageShortcut(n));
    item->setShortcutContext(Qt::WindowShortcut);
    stageItems_[n] = item;
  }
  game1->addSeparator()->setObjectName(QStringLiteral("N1"));
  addItem(game1, QStringLiteral("title1"), QCoreApplication::translate("TPlayScreen", "タイトルへ移動(&R)"), "title", [this] { title1Click(); });
  game1->addSeparator()->setObjectName(QStringLiteral("N2"));
  addItem(game1, QStringLiteral("end1"), QCoreApplication::translate("TPlayScreen", "終了(&X)"), std::string(), [this] { end1Click(); });
  game1->addSeparator()->setObjectName(QStringLiteral("replaySeparator"));
  QAction* replay = game1->addAction(QCoreApplication::translate("TPlayScreen", "リプレイを開く(&Y)..."));
  replay->setObjectName(QStringLiteral("replayOpen"));
  connect(replay, &QAction::triggered, this, [this] { openReplay(); });
  pausePanel_ = addPause(this, game1);
  // A newcomer meets empty boards: each says where a round is started, on
  // its two highest rows below the OUT ZONE, which a round fills last.
  for (const SideWidgets* side : training ? std::vector<const SideWidgets*>{&A_} : std::vector<const SideWidgets*>{&A_, &B_}) {
    stageHint_.push_back(label(QStringLiteral("stageHint1"), QRect(side->left, 40, 192, 24),
                               QCoreApplication::translate("TPlayScreen", "始めるには"), Color::Yellow, Color::Black, 16, true));
    stageHint_.push_back(label(QStringLiteral("stageHint2"), QRect(side->left, 64, 192, 24),
                               QCoreApplication::translate("TPlayScreen", "ゲーム(G) > ステージ"), Color::Yellow, Color::Black, 16, true));
  }
  if (!training) addNetPlayItem(game1);
  // The desktop's own way out, last in the menu: the same as "終了(&X)".
  game1->addSeparator()->setObjectName(QStringLiteral("quitSeparator"));
  QAction* quit = game1->addAction(QCoreApplication::translate("TPlayScreen", "ゲームをやめる(&Q)"));
  quit->setObjectName(QStringLiteral("quit1"));
  quit->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_Q)));
  quit->setShortcutContext(Qt::WindowShortcut);
  connect(quit, &QAction::triggered, this, [this] { end1Click(); });

  QMenu* option1 = menuBar_->addMenu(QCoreApplication::translate("TPlayScreen", "オプション(&O)"));
  option1->setObjectName(QStringLiteral("option1"));
  option1->menuAction()->setObjectName(QStringLiteral("option1"));
  auto submenu = [&](const QString& name, const QString& caption) {
    QMenu* sub = option1->addMenu(caption);
    sub->setObjectName(name);
    sub->menuAction()->setObjectName(name);
    return sub;
  };
  if (training) {
    QMenu* playsl = submenu(QStringLiteral("playsl"), QCoreApplication::translate("TPlayScreen", "プレイヤーの選択"));
    playP1_ = addItem(playsl, QStringLiteral("playP1"), QStringLiteral("TOVA"), "menu playP1", [this] { useMenu("playP1"); },
                      true);
    playP2_ = addItem(playsl, QStringLiteral("playP2"), QStringLiteral("LIRRA"), "menu playP2",
                      [this] { useMenu("playP2"); }, true);
    option1->addSeparator()->setObjectName(QStringLiteral("N3"));
  }
  QMenu* bgmsl = submenu(QStringLiteral("bgmsl"), QStringLiteral("BGM"));
  bon1_ = addItem(bgmsl, QStringLiteral("bon1"), QStringLiteral("ON"), "menu bon1", [this] { useMenu("bon1"); }, true);
  boff1_ = addItem(bgmsl, QStringLiteral("boff1"), QStringLiteral("OFF"), "menu boff1", [this] { useMenu("boff1"); },
                   true);
  QMenu* wavesl = submenu(QStringLiteral("wavesl"), QCoreApplication::translate("TPlayScreen", "効果音"));
  won1_ = addItem(wavesl, QStringLiteral("won1"), QStringLiteral("ON"), "menu won1", [this] { useMenu("won1"); }, true);
  woff1_ = addItem(wavesl, QStringLiteral("woff1"), QStringLiteral("OFF"), "menu woff1", [this] { useMenu("woff1"); },
                   true);
  option1->addSeparator()->setObjectName(QStringLiteral("N4"));
  QAction* editor = option1->addAction(QCoreApplication::translate("TPlayScreen", "ｵﾘｼﾞﾅﾙｽﾃｰｼﾞの設定(&S)"));
  editor->setObjectName(QStringLiteral("st15sl"));
  connect(editor, &QAction::triggered, this, [this] {
    openModal("st15sl");
    sync();
  });
  addOpponentMenu(*this, option1, game_);  // after a separator of its own
  addWindowSizeItems(*this, option1);
  addOptionExtras(this, option1);
  addLanguageMenu(option1);

  QMenu* help1 = menuBar_->addMenu(QCoreApplication::translate("TPlayScreen", "ヘルプ(&H)"));
  help1->setObjectName(QStringLiteral("help1"));
  help1->menuAction()->setObjectName(QStringLiteral("help1"));
  addHelpItems(help1);
  syncMenus();
  layout()->activate();  // the window takes its final size now, not at first show
}

QAction* TPlayScreen::item(const QString& name) const { return menuBar_->findChild<QAction*>(name); }

void TPlayScreen::command(const std::string& script, const std::function<void()>& handler) {
  if (ScreenSet* screens = ScreenSet::instance()) {
    screens->input(script, handler);
  } else {
    guarded(handler);
  }
  sync();
}

// The item's own command, through the command layer (already recorded by
// the item): a network game chooses the stage and leaves on both computers.
void TPlayScreen::useMenu(const char* item) { runCommand(std::string("menu ") + item); }

void TPlayScreen::stageClick(int n) { runCommand("stage " + std::to_string(n)); }

void TPlayScreen::title1Click() { runCommand("title"); }

void TPlayScreen::runCommand(const std::string& line) {
  if (ScreenSet* screens = ScreenSet::instance()) screens->commands().run(line);
}

void TPlayScreen::leave() {
  ScreenSet* screens = ScreenSet::instance();
  if (screens != nullptr && screens->navigation().front() == formId()) screens->navigation().leave();
}

void TPlayScreen::openReplay() {
  ScreenSet* screens = ScreenSet::instance();
  if (screens == nullptr || !screens->replayRequested) return;
  // The folder the sessions are kept in, made if need be so the dialog
  // starts there; the game's own recordings first.
  QDir().mkpath(replaysFolder());
  std::optional<HeldWhileOpen> hold(std::in_place, nullptr);
  const QString path = QFileDialog::getOpenFileName(this, QCoreApplication::translate("TPlayScreen", "リプレイを開く"), replaysFolder(),
                                                    QCoreApplication::translate("TPlayScreen", "リプレイ (rindel-*.txt);;すべてのファイル (*)"));
  hold.reset();
  if (path.isEmpty()) return;
  // The whole file is checked first: a bad one changes nothing.
  auto loaded = loadReplay(path);
  if (auto* error = std::get_if<QString>(&loaded)) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Rindel Ver1.0"), QCoreApplication::translate("TPlayScreen", "このリプレイは再生できません:\n%1").arg(*error),
                    QMessageBox::Ok, this);
    box.exec();
    return;
  }
  screens->replayRequested(path);
}

void TPlayScreen::end1Click() {
  // The session ends here, as it stands: the recording takes this state
  // before the screens close.
  if (ScreenSet* screens = ScreenSet::instance()) screens->finishRecording();
  ending_ = true;
  close();
  ending_ = false;
  if (MenuForm != nullptr) MenuForm->close();
}

void TPlayScreen::showEvent(QShowEvent* event) {
  sync();  // hidden, the screen was not kept up to date
  GameForm::showEvent(event);
}

void TPlayScreen::keyPressEvent(QKeyEvent* event) {
  // The game reads characters: "a", "D", "5" from the keypad alike. Of the
  // keys without one, F1 opens the how-to-play text and Escape leaves the
  // screen (asking first in a round); the others do nothing here.
  // A key the player bound reaches the game as the standard key of its action.
  // In a network game the keys go to both computers at once, and there is
  // no pausing one of them alone.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    openModal("playshow");
  } else if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    escape();
  } else if (isPauseKey(*event)) {
    togglePauseOf(this);
  } else if (const char ch = gameCharacter(keyBindings(), event->key(), event->text()); ch != 0) {
    if (!netTakesKey(formId(), ch)) {
      if (ScreenSet* screens = ScreenSet::instance()) screens->run("key " + std::string(1, ch));
      sync();
    }
  }
  event->accept();
}

void TPlayScreen::closeEvent(QCloseEvent* event) {
  if (netTakesLeave(formId())) return event->ignore();
  // Leaving abandons the round; the boards stay as they are for the next
  // visit. The close box is an input of its own; after "タイトルへ移動(&R)"
  // or "終了(&X)" there is nothing left to leave.
  ScreenSet* screens = ScreenSet::instance();
  if (screens != nullptr && !ending_ && screens->navigation().front() == formId()) {
    screens->input("close", [this] { leave(); });
  }
  sync();
  event->accept();
  if (!ending_ && MenuForm != nullptr) MenuForm->show();
}

// Escape leaves the full screen first, then the screen itself: at once
// between rounds, after asking while a round runs.
void TPlayScreen::escape() {
  if (isShownFullScreen(*this)) {
    toggleFullScreen(*this);
    return;
  }
  ScreenSet* screens = ScreenSet::instance();
  const bool round = screens != nullptr && screens->game().modeOf(formId()).roundActive;
  if (round) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Rindel Ver1.0"),
                    QCoreApplication::translate("TPlayScreen", "このラウンドをやめてタイトルへ戻りますか？"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setObjectName(QStringLiteral("leaveQuestion"));
    box.setDefaultButton(QMessageBox::No);
    int answer = QMessageBox::No;
    {
      HeldWhileOpen hold(&box);
      answer = box.exec();
    }
    if (answer != QMessageBox::Yes) return;
  }
  title1Click();
}

void TPlayScreen::reject() { close(); }

void TPlayScreen::renderBoard(int side) {
  SideWidgets& widgets = side == 0 ? A_ : B_;
  const SideView& view = side == 0 ? view_.A : view_.B;
  for (size_t i = 0; i < widgets.cells.size(); ++i) {
    if (widgets.cells[i] != nullptr) widgets.cells[i]->setPicture(view.cells[i]);
  }
}

bool TPlayScreen::showsTimedCue() const {
  return (note != nullptr && !note->isHidden()) || (feedback_ != nullptr && feedback_->showsTimedCue());
}

void TPlayScreen::sync() {
  if (pausePanel_ != nullptr) pausePanel_->follow(view_.paused);
  followNote(this, game_.scheduler().now());
  syncContent();
  if (feedback_ == nullptr) {
    feedback_ = new PlayFeedback(client_, view_, A_, formId() == Screen::Versus ? &B_ : nullptr, gameTime());
  }
  feedback_->sync();
  stage_.show(view_.stage);
  const bool noStage = view_.stage == "?";
  for (GameLabel* hint : stageHint_) {
    if (hint->isVisibleTo(this) != noStage) hint->setVisible(noStage);
  }
  syncMenus();
}

void TPlayScreen::syncSide(SideWidgets& widgets, const SideView& view, const SideState& state) {
  for (size_t i = 0; i < widgets.cells.size(); ++i) widgets.cells[i]->setPicture(view.cells[i]);
  for (int s = 0; s < kSlots; ++s) widgets.offers[s]->setPicture(view.slotFrame[s]);
  auto place = [&](QWidget* cursor, int32_t position) {
    if (position < 1 || position > kSlots) return;  // a cursor only ever stands over a slot or column
    const int x = scaledRect(QRect(widgets.left + 32 * (position - 1), 0, 32, 24), scale()).x();
    if (cursor->x() != x) cursor->move(x, cursor->y());
  };
  place(widgets.yaji, state.slotCursor);
  place(widgets.aya, state.columnCursor);
  widgets.aya->setPicture(view.heldPicture);
  widgets.what->setBackground(view.whatColor);
  widgets.where->setBackground(view.whereColor);
  widgets.whatTimeLabel.show(view.whatTimeLabel);
  widgets.whereTimeLabel.show(view.whereTimeLabel);
  widgets.score.show(view.score);
  widgets.win.show(view.win);
  // A pause label without its black and its text draws nothing: it is
  // hidden then, so that it is not painted again over the slots and the
  // strip beneath it whenever they change.
  auto pause = [](GameLabel* label, FollowedCaption& caption, const PauseLabel& shown) {
    label->setBackground(shown.opaque ? std::optional<Color>(Color::Black) : std::nullopt);
    caption.show(shown.text);
    const bool drawsSomething = shown.opaque || !shown.text.empty();
    if (label->isHidden() == drawsSomething) label->setHidden(!drawsSomething);
  };
  pause(widgets.pau1, widgets.pau1Text, view.slotsPause);
  pause(widgets.pau2, widgets.pau2Text, view.stripPause);
}

void TPlayScreen::syncMenus() {
  auto mark = [](QAction* action, bool checked) {
    if (action != nullptr && action->isChecked() != checked) action->setChecked(checked);
  };
  if (syncOpponents) syncOpponents();
  const MenuView& menu = view_.menu;
  for (int n = 1; n <= kCustomStage; ++n) {
    QAction* item = stageItems_[n];
    if (item == nullptr) continue;
    mark(item, menu.stageChecked[n]);
    if (item->isEnabled() != menu.stageEnabled[n]) item->setEnabled(menu.stageEnabled[n]);
  }
  mark(bon1_, menu.musicOnChecked);
  mark(boff1_, menu.musicOffChecked);
  mark(won1_, menu.effectsOnChecked);
  mark(woff1_, menu.effectsOffChecked);
  mark(playP1_, menu.firstCharacterChecked);
  mark(playP2_, menu.secondCharacterChecked);
}

}  // namespace rindel::ui
