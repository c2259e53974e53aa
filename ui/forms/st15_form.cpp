#include "ui/forms/st15_form.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionComplex>

#include "core/replay/recorder.h"
#include "ui/forms/screen_set.h"
#include "ui/kit/scaling.h"
#include "ui/kit/language.h"

namespace rindel::ui {
namespace {

const QString kFullWidthDigits = QStringLiteral("１２３４５６７８");

void whiteText(QWidget* form, const char* name, QRect geometry, const QString& caption, int px) {
  new GameLabel(form, QString::fromLatin1(name), geometry, caption, Color::White, std::nullopt, px, true, Align::Left);
}

// The boxes are as narrow as the window's grid makes them (33 pixels for a
// digit, 57 for a five-digit norm), so their drop-down buttons are kept slim
// and the typed text stays in sight in full.
class SlimArrowStyle : public QProxyStyle {
 public:
  static constexpr int kArrowWidth = 10;

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override {
    QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
    if (control != CC_ComboBox || (sub != SC_ComboBoxArrow && sub != SC_ComboBoxEditField)) return rect;
    const QRect arrow = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
    const int slim = qRound(kArrowWidth * scaleOf(widget));  // as slim at every window size
    if (arrow.width() <= slim) return rect;
    const int gained = arrow.width() - slim;
    if (sub == SC_ComboBoxArrow) rect.setLeft(rect.left() + gained);
    else rect.setRight(rect.right() + gained);
    return rect;
  }
};

}  // namespace

TSt15Form::TSt15Form(rindel::Game& game, QWidget* parent)
    : GameForm(Screen::StageEditor,
               QCoreApplication::translate("TSt15Form", "Rindel Ver1.0 - オリジナルステージの設定"), QSize(458, 427),
               Border::CloseBoxOnly, parent),
      game_(game) {
  whiteText(this, "Label33", QRect(56, 8, 200, 12),
            QCoreApplication::translate("TSt15Form", "１から９までの数字を入力して下さい"), 12);

  // The grid: one column per slot (left to right), one row per hand-out
  // position, the first piece at the bottom as it would lie on the board.
  static const char* const kRowLabels[8] = {"Label32", "Label31", "Label30", "Label34",
                                            "Label5",  "Label6",  "Label7",  "Label8"};
  for (int p = 1; p <= 8; ++p) {
    new GameLabel(this, QString::fromLatin1(kRowLabels[p - 1]), QRect(8, 200 - 24 * (p - 1), 24, 19),
                  kFullWidthDigits.mid(p - 1, 1), Color::Black, Color::Yellow, 19, true);
  }
  for (int s = 1; s <= 6; ++s) {
    new GameLabel(this, QStringLiteral("Label%1").arg(8 + s), QRect(40 + 40 * (s - 1), 232, 33, 19),
                  kFullWidthDigits.mid(s - 1, 1), Color::Black, Color::Aqua, 19, true);
    for (int p = 1; p <= 8; ++p) {
      grid_[(s - 1) * 8 + (p - 1)] = makeInput(QStringLiteral("pa%1%2").arg(s).arg(p),
                                               QRect(40 + 40 * (s - 1), 200 - 24 * (p - 1), 33, 20), 1, 1, 9,
                                               CustomStage::kGridMaxLength);
    }
  }

  // The legend: each piece code beside the board picture it stands for.
  struct Legend {
    const char* image;
    int code;
    int left, top;
  };
  static const Legend kLegend[9] = {{"Image1", 1, 288, 16},  {"Image2", 2, 288, 48},  {"Image3", 3, 288, 80},
                                    {"Image5", 4, 288, 112}, {"Image4", 5, 288, 144}, {"Image6", 6, 376, 16},
                                    {"Image7", 7, 376, 48},  {"Image8", 8, 376, 80},  {"Image9", 9, 376, 112}};
  for (const Legend& item : kLegend) {
    new PictureLabel(this, QString::fromLatin1(item.image), QRect(item.left, item.top, 32, 24),
                     pieceStill(item.code, 'a'));
    const QString label = QStringLiteral("Label%1").arg(14 + item.code);
    // As wide as its digit needs: "=9" is wider than the layout's 27 pixels.
    fitToCaption(new GameLabel(this, label, QRect(item.left + 40, item.top, 27, 24), QStringLiteral("=%1").arg(item.code),
                               Color::White, std::nullopt, 24, true, Align::Left));
  }

  new GameLabel(this, QStringLiteral("Label24"), QRect(288, 184, 24, 19),
                QCoreApplication::translate("TSt15Form", "数"), Color::Black, Color::Yellow, 19, true);
  whiteText(this, "Label26", QRect(312, 184, 52, 19), QCoreApplication::translate("TSt15Form", "=順番"), 19);
  whiteText(this, "Label28", QRect(280, 208, 175, 12),
            QCoreApplication::translate("TSt15Form", "（最初は１から８、次は８から１、"), 12);
  whiteText(this, "Label29", QRect(288, 224, 140, 12),
            QCoreApplication::translate("TSt15Form", "その後、交互になります）"), 12);
  new GameLabel(this, QStringLiteral("Label25"), QRect(288, 248, 33, 19),
                QCoreApplication::translate("TSt15Form", "数"), Color::Black, Color::Aqua, 19, true);
  whiteText(this, "Label27", QRect(328, 248, 52, 19), QCoreApplication::translate("TSt15Form", "=位置"), 19);

  // The norm and the time count only in training; the title screen's choice
  // of mode greys them out for versus.
  whiteText(this, "Label2", QRect(8, 280, 318, 12),
            QCoreApplication::translate("TSt15Form", "ＮＯＲＭの設定をします（一人で特訓モードのみ有効です）"), 12);
  psc_ = makeInput(QStringLiteral("psc"), QRect(112, 296, 57, 20), stageNorm(1), stageNorm(2) - stageNorm(1),
                   kBuiltInStages, CustomStage::kPscMaxLength);
  whiteText(this, "Label1", QRect(32, 320, 236, 12),
            QCoreApplication::translate("TSt15Form", "１から９９９９９までの数字を入力して下さい"), 12);
  whiteText(this, "Label3", QRect(8, 352, 425, 12),
            QCoreApplication::translate("TSt15Form",
                                        "下向きの鏡が落ちてくるタイムを設定します(一人で特訓モードのみ有効です）"),
            12);
  ptm_ = makeInput(QStringLiteral("ptm"), QRect(120, 368, 41, 20), stageTime(1), stageTime(2) - stageTime(1),
                   kBuiltInStages, CustomStage::kPtmMaxLength);
  whiteText(this, "Label4", QRect(40, 392, 209, 12),
            QCoreApplication::translate("TSt15Form", "１から９９までの数字を入力して下さい"), 12);

  return1_ = new QPushButton(QStringLiteral("&OK"), this);
  return1_->setObjectName(QStringLiteral("return1"));
  return1_->setGeometry(312, 384, 75, 25);
  return1_->setToolTip(QCoreApplication::translate("Rindel", "ゲームに戻ります"));
  return1_->setFont(gameFont(12));
  connect(return1_, &QPushButton::clicked, this, [this] { guarded([this] { return1Click(); }); });

  // Focus walks each slot bottom to top, slot after slot, then OK and the
  // two training inputs.
  QWidget* previous = grid_[0];
  for (size_t i = 1; i < grid_.size(); ++i) {
    setTabOrder(previous, grid_[i]);
    previous = grid_[i];
  }
  setTabOrder(previous, return1_);
  setTabOrder(return1_, psc_);
  setTabOrder(psc_, ptm_);

  refresh();
}

QComboBox* TSt15Form::makeInput(const QString& name, QRect geometry, int first, int step, int count, int maxLength) {
  if (slimStyle_ == nullptr) {
    slimStyle_ = new SlimArrowStyle;
    slimStyle_->setParent(this);
  }
  auto* box = new QComboBox(this);
  box->setObjectName(name);
  box->setStyle(slimStyle_);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);  // typing never adds to the list
  // The lists only offer values to pick: what the player types is read as
  // typed, never finished off from a list entry that starts the same way.
  box->setCompleter(nullptr);
  box->setFont(gameFont(12));
  box->setGeometry(geometry);
  for (int i = 0; i < count; ++i) box->addItem(QString::number(first + step * i));
  box->lineEdit()->setMaxLength(maxLength);
  box->setMaxVisibleItems(count);
  const std::string key = name.toStdString();
  connect(box, &QComboBox::editTextChanged, this, [this, key](const QString& text) {
    if (loading_) return;
    const std::string typed = text.toStdString();
    if (ScreenSet* screens = ScreenSet::instance()) {
      screens->input(replay::oneLine(typed).empty() ? "edit " + key : "edit " + key + " " + replay::oneLine(typed),
                     [this, key, typed] { game_.custom.edit(key, typed); });
    } else {
      game_.custom.edit(key, typed);
    }
  });
  return box;
}

void TSt15Form::refresh() {
  loading_ = true;
  const CustomStage& custom = game_.custom;
  for (size_t i = 0; i < grid_.size(); ++i) grid_[i]->setEditText(QString::fromStdString(custom.grid[i]));
  psc_->setEditText(QString::fromStdString(custom.psc));
  ptm_->setEditText(QString::fromStdString(custom.ptm));
  psc_->setEnabled(custom.normEnabled);
  ptm_->setEnabled(custom.normEnabled);
  loading_ = false;
}

bool TSt15Form::checkInputs() {
  const std::optional<std::string> error = game_.custom.validate();
  if (!error) return true;
  const QString message = QString::fromStdString(*error);
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Rindel Ver1.0"), localizedMessage(message), QMessageBox::Ok,
                  this);
  box.setProperty(kGameMessage, message);
  box.exec();
  return false;
}

void TSt15Form::return1Click() { accept(); }

void TSt15Form::done(int result) {
  if (isVisible()) {
    // Opened from a menu, the navigation validates (and records the try);
    // on its own the window checks its boxes itself.
    const std::optional<bool> verdict = closingHook ? closingHook(this) : std::nullopt;
    if (verdict ? !*verdict : !checkInputs()) return;
  }
  QDialog::done(result);
}

void TSt15Form::showEvent(QShowEvent* event) {
  refresh();
  GameForm::showEvent(event);
}

void TSt15Form::closeEvent(QCloseEvent* event) {
  // The close box is refused while a box is bad, exactly like OK.
  if (!isVisible()) {
    event->accept();
    return;
  }
  event->ignore();
  reject();
}

}  // namespace rindel::ui
