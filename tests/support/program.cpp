// The built program's path, for the tests that run it. Compiled on its own so
// that the path reaches no other object.
#include "support/support.h"

namespace testing_support {

std::filesystem::path program() {
    return MORVEK_PROGRAM;
}

}  // namespace testing_support
