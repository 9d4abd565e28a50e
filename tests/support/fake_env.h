// An environment of the test's own for the .env reader: the variables it
// holds, set by the reader instead of the process's.
#pragma once

#include <map>
#include <string>

#include "ka/install/dotenv.h"

namespace testing_support {

class FakeEnv final : public ka::install::Environment {
  public:
    std::map<std::string, std::string> vars;
    bool has(const std::string& key) const override { return vars.contains(key); }
    void set(const std::string& key, const std::string& value) override { vars[key] = value; }
};

}  // namespace testing_support
