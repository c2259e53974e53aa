// Any bytes as a network packet: a message of our protocol or a reason,
// never a crash; what decodes must encode back to the same bytes' meaning.
#include <cstddef>
#include <cstdint>

#include "net/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rindel::net::Message message;
  const auto problem = rindel::net::decode(data, size, message);
  if (problem) {
    if (problem->empty()) __builtin_trap();
    return 0;
  }
  // A message that was accepted survives its own round trip.
  const std::vector<uint8_t> again = rindel::net::encode(message);
  rindel::net::Message back;
  if (rindel::net::decode(again.data(), again.size(), back)) __builtin_trap();
  if (rindel::net::encode(back) != again) __builtin_trap();
  return 0;
}
