// The text probe's record of the texts drawn this frame (switched on by
// MORVEK_TEXT_PROBE; the app shell writes the file). Within a `secret` scope
// texts are recorded masked, every character a "*", their geometry kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/local.h"

namespace ui::text_probe {

struct Drawn {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float size = 0.0f;
    float ascent = 0.0f;  // of the capital "Н" at the size
    bool operator==(const Drawn&) const = default;
};

inline constinit local::Local<std::vector<Drawn>> LOG{[] { return std::vector<Drawn>{}; }};
// Depth of the secret scopes open on this thread.
inline constinit local::Local<int> SECRET{[] { return 0; }};

namespace detail {
// Tests only: the probe on without the variable.
inline constinit local::Local<bool> FORCE_ON{[] { return false; }};
}  // namespace detail

// Whether drawn texts are recorded.
bool on();
// Appends a record of a drawn text, masked within a secret scope; a text
// blank after trimming is not recorded.
void record(std::string_view text, float x, float y, float width, float size, float ascent);
// The text with every character replaced by "*".
std::string masked(std::string_view text);

// Texts drawn while one lives are recorded masked.
class secret {
  public:
    secret() { ++SECRET.slot(); }
    ~secret() { --SECRET.slot(); }
    secret(const secret&) = delete;
    secret& operator=(const secret&) = delete;
};

}  // namespace ui::text_probe
