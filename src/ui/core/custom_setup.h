// The custom battle set-up the app keeps between visits: the content it was
// made on, its session of rounds and the set-up screen's own state.
#pragma once

#include <memory>

#include "ui/core/custom_setup_view.h"

namespace rules::content {
class Content;
}
namespace rules::custom {
class Session;
}

namespace ui {

using Content = std::shared_ptr<const rules::content::Content>;

struct CustomSetup {
    std::shared_ptr<const rules::content::Content> content;
    std::shared_ptr<rules::custom::Session> session;  // made on the first round
    custom_battle::SetupView view;                    // the set-up screen's state
};

}  // namespace ui
