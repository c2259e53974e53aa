#pragma once
#include <optional>
#include <string>

namespace rindel::server {

// Room codes are read out over a phone or a chat: six characters from an
// alphabet without look-alikes (no 0/O/Q/D, 1/I/L, 2/Z, 5/S, 8/B, U/V), drawn
// from the system's secure random source so that nobody can guess the next
// one from the last.
inline constexpr const char* kCodeAlphabet = "ACEFGHJKMNPRTWXY3479";

// A fresh code, or nothing when the random source cannot be read.
std::optional<std::string> newRoomCode();
// Six characters of the alphabet (a code typed in lower case is not one:
// the client raises it first).
bool wellFormedCode(const std::string& code);

}  // namespace rindel::server
