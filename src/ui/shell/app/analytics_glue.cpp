/*
 * Fills small views of the app and its window for the analytics and performance code. The game and
 * settings in them are pointers into the app, so a view must not be used after the app or its game
 * is gone.
 */
#include "ui/shell/app/analytics_glue.h"

#include "ui/core/frame_state.h"
#include "ui/core/host.h"
#include "ui/menu/options/options_apply.h"
#include "ui/shell/app/app.h"
#include "ui/shell/app/perf_log.h"

namespace ui {

analytics::AppView analytics_view(const App& app) {
    analytics::AppView view;
    view.screen = screen_name(app.screen);
    view.dialogs = app.dialogs.size();
    view.game = app.game ? &*app.game : nullptr;
    view.settings = &app.settings;
    view.expert_ai = main_menu::expert_ai(app.settings);
    return view;
}

analytics::AppView analytics_view(const App& app, const Host& host) {
    analytics::AppView view = analytics_view(app);
    view.window_w = host.width();
    view.window_h = host.height();
    return view;
}

perf_analytics::FrameView perf_view(const App& app, const Host& host) {
    perf_analytics::FrameView view;
    view.screen = screen_name(app.screen);
    view.settings = &app.settings;
    view.window_w = host.width();
    view.window_h = host.height();
    const auto& screen = frame_state::SCREEN.slot();
    // The screen's own scale counts once both its sides are above zero; with a width of 0 the
    // host's scale is used.
    view.scale = screen.width > 0 && screen.height > 0 ? screen.dpi : host.dpi_scale();
    view.gl_string = [](std::uint32_t name) {
        // A name other than GL_RENDERER gets the version string.
        return perf_log::gl_string(name == perf_analytics::GL_RENDERER ? perf_log::GlName::Renderer
                                                                       : perf_log::GlName::Version);
    };
    return view;
}

}  // namespace ui
