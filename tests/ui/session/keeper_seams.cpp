// What the session keeper needs of the rest of the interface, for the keeper
// tests built on their own (keeper_tests): the cloud store's push does
// nothing, as its stand-in in the full program does.
#include "ui/core/cloud_standin.h"

namespace standin::cloud {
void submit_push() {}
}  // namespace standin::cloud
