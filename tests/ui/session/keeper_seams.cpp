// What the session keeper needs of the rest of the interface, for the keeper
// tests built on their own (keeper_tests): the cloud store's push does
// nothing, as it does while the cloud is off in the full program.
#include "ui/cloud/store.h"

namespace ui::cloud_store {
void submit(cloud::Job, bool) {}
}  // namespace ui::cloud_store
