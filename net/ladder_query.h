#pragma once
#include <cstdint>
#include <string>

#include "net/wire.h"

namespace rindel::net {

// Asks a match server for the top of its ladder and `name`'s place: true
// with the answer in `out`, or false and why.
bool askLadder(const std::string& address, uint16_t port, const std::string& version, const std::string& name,
               int timeoutMs, Message& out, std::string& error);

}  // namespace rindel::net
