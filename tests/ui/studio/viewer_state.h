// The studio screen's state that a tab viewer borrows, held by a test, and
// the viewer built over it (as the screen builds one each frame).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pack/diag/diag.h"
#include "pack/load/package.h"
#include "studio/map.h"
#include "studio/workspace.h"
#include "ui/studio/commands.h"
#include "ui/studio/map_tab/canvas.h"
#include "ui/studio/story_ws.h"
#include "ui/studio/viewer.h"

namespace testing_support {

struct ViewerState {
    ::studio::Workspace ws;
    ::studio::map::MapView view;
    ui::studio::map_tab::Canvas canvas;
    std::optional<std::size_t> chosen_doc;
    std::optional<std::string> chosen_trigger, chosen_dialog;
    std::vector<std::string> output;
    std::vector<pack::diag::Diagnostic> diagnostics;  // the last build's
    std::optional<::studio::map::Selection> selection;
    ui::studio::Jump jump;
    std::optional<std::pair<std::string, std::size_t>> last_caret;
    std::optional<ui::studio::story_ws::PendingPick> pick_request;
    ui::studio::commands::Keys keys;
    std::shared_ptr<const pack::load::Package> package;

    // A frame's viewer over this state; `view` stands in for the map view.
    ui::studio::Viewer viewer(::studio::map::MapView* shown = nullptr) {
        return ui::studio::Viewer{.open_request = std::nullopt,
                                  .workspace = ws,
                                  .chosen_doc = chosen_doc,
                                  .chosen_trigger = chosen_trigger,
                                  .chosen_dialog = chosen_dialog,
                                  .output = output,
                                  .diagnostics = diagnostics,
                                  .map_view = shown ? *shown : view,
                                  .canvas = canvas,
                                  .selection = selection,
                                  .jump = jump,
                                  .last_caret = last_caret,
                                  .keys = keys,
                                  .package = package,
                                  .pick_request = &pick_request};
    }
};

}  // namespace testing_support
