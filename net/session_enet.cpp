// A session over ENet: the desktop's and rindel-sim's. Apart from session.cpp
// so that the browser's build, which has no ENet, leaves it out.
#include "net/session.h"
#include "net/transport.h"

namespace rindel::net {

Session::Session(Game& game) : Session(game, std::make_unique<Transport>()) {}

}  // namespace rindel::net
