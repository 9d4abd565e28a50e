// The built program's path, and the libraries preloaded into it to fail a
// flush or to swap a name, for the tests that run it. Compiled on its own so that the paths
// reach no other object.
#include "support/support.h"

namespace testing_support {

std::filesystem::path program() {
    return MORVEK_PROGRAM;
}

std::filesystem::path fail_flush_library() {
    return MORVEK_FAIL_FLUSH;
}

std::filesystem::path swap_at_open_library() {
    return MORVEK_SWAP_AT_OPEN;
}

}  // namespace testing_support
