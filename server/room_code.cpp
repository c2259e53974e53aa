#include "server/room_code.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "net/wire.h"

namespace rindel::server {

std::optional<std::string> newRoomCode() {
  const size_t letters = std::strlen(kCodeAlphabet);
  // The largest multiple of the alphabet's size below 256: bytes above it
  // are drawn again, so every letter is equally likely.
  const unsigned limit = 256 - 256 % letters;
  std::string code;
  while (code.size() < net::kRoomCodeLength) {
    unsigned char bytes[16];
    const ssize_t got = getrandom(bytes, sizeof bytes, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    for (ssize_t i = 0; i < got && code.size() < net::kRoomCodeLength; ++i) {
      if (bytes[i] < limit) code += kCodeAlphabet[bytes[i] % letters];
    }
  }
  return code;
}

bool wellFormedCode(const std::string& code) {
  if (code.size() != net::kRoomCodeLength) return false;
  for (const char c : code) {
    if (c == 0 || std::strchr(kCodeAlphabet, c) == nullptr) return false;
  }
  return true;
}

}  // namespace rindel::server
