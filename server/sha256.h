#pragma once
#include <string>

namespace rindel::server {

// SHA-256 of `data`, as 64 lowercase hex digits. The server keeps only
// this of a player's secret token.
std::string sha256Hex(const std::string& data);

}  // namespace rindel::server
