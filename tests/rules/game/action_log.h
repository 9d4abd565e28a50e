// Installs a recorder on this thread's hook for the life of the object and
// keeps every player action recorded meanwhile.
#pragma once

#include "rules/recording/tape.h"

#include <vector>

namespace rules_test {

class ActionLog {
  public:
    std::vector<rules::recording::actions::PlayerAction> seen() const { return tape_.actions(); }

  private:
    TapeLog tape_;
};

}  // namespace rules_test
