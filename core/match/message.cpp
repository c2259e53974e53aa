/*
 * Keeps each message's name and text template in one constant table and turns a message with its
 * arguments into finished text. Both lookups search the table by identifier, and messageText hands
 * the template it finds to fillBlanks. The identifier list is taken from the same table, so its
 * order is the order of the rows.
 */
#include "core/match/message.h"

namespace rindel {

namespace {

struct MessageText {
  MessageId id;
  const char* name;
  const char* text;
};

// The one table of the engine's messages. The texts are the game's own:
// keep them byte for byte (rindel-sim prints them, recordings and tests
// compare them). Their English is in translations/rindel_en.ts.
constexpr MessageText kMessages[] = {
    {MessageId::Shown, "shown", "%1"},
    {MessageId::CannotOpenFile, "cannot-open-file", "ﾌｧｲﾙ %1 は開けません"},
    {MessageId::CannotOpenSoundFile, "cannot-open-sound-file", "Cannot open the sound file \"%1\": %2."},
    {MessageId::NotAnInteger, "not-an-integer", "'%1' は整数ではありません."},
    {MessageId::OutOfRange, "out-of-range", "範囲ﾁｪｯｸｴﾗｰ."},
    {MessageId::NetworkLost, "network-lost", "通信が切れました。この対戦は勝敗なしで終わります。"},
    {MessageId::NetworkDesync, "network-desync", "二台の対戦の状態が食い違いました。この対戦を中止します。"},
    {MessageId::NetworkVoided, "network-voided",
     "サーバーの対戦と状態が食い違ったため、この対戦は無効です。食い違った側:%1"},
    {MessageId::NetworkPeerLeft, "network-peer-left", "相手が対戦をやめました。"},
    {MessageId::NetworkFault, "network-fault", "相手から正しくない入力が届きました。この対戦を中止します。"},
    {MessageId::NetworkRefused, "network-refused",
     "相手のコンピュータがこちらの入力を受け付けませんでした。この対戦を中止します。"},
    {MessageId::NetworkPause, "network-pause", "ネット対戦中は一時停止できません"},
};

const MessageText& entry(MessageId id) {
  for (const MessageText& m : kMessages) {
    if (m.id == id) return m;
  }
  // An identifier without a row falls back to the first one, whose bare %1 shows just the first
  // argument, so Shown has to stay at the top.
  return kMessages[0];
}

}  // namespace

const std::vector<MessageId>& allMessageIds() {
  static const std::vector<MessageId> ids = [] {
    std::vector<MessageId> out;
    for (const MessageText& m : kMessages) out.push_back(m.id);
    return out;
  }();
  return ids;
}

const char* messageName(MessageId id) { return entry(id).name; }
const char* messageTemplate(MessageId id) { return entry(id).text; }

std::string fillBlanks(const std::string& pattern, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A % at the very end sees '\0' here, fails the digit test and is copied as it stands, as %0
    // is.
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (pattern[i] == '%' && next >= '1' && next <= '9') {
      const size_t n = static_cast<size_t>(next - '1');
      // One digit is read, so %12 is the first argument followed by a 2. A blank with no argument
      // vanishes from the text.
      if (n < args.size()) out += args[n];
      ++i;
      continue;
    }
    out += pattern[i];
  }
  return out;
}

std::string messageText(const Message& message) { return fillBlanks(messageTemplate(message.id), message.args); }

}  // namespace rindel
