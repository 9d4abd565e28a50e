// The JSON value of a dock layout (nlohmann), for the layout text.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>

#include "ui/studio/dock.h"

namespace ui::studio::workspaces {

// Every "rect" and "viewport" member, at any depth, becomes the zero rectangle.
void tidy(nlohmann::json& value);

nlohmann::json to_value(const dock::DockState& state);
std::optional<dock::DockState> from_value(const nlohmann::json& value);

}  // namespace ui::studio::workspaces
