/*
 * Keeps one start page alive between calls, runs a pass of it inside a GUI frame and turns the
 * result into the seam's Play, Close or empty answer. Only Back drops the page, so the next call
 * builds a new one from the recent list.
 */
#include "ui/shell/studio_seam_standin.h"

#include "ui/shell/app/app.h"
#include "ui/studio/gui_frame.h"

namespace ui {

namespace {
// The start page's widest column pair, in points.
constexpr float PAGE_WIDTH = 760.0f;
}  // namespace

seams::Studio::Answer StudioSeamStandin::start_page(App& app) {
    if (!page_) page_ = studio::start::StartPage::with_recent(app.settings.studio.recent);
    (void)studio::gui_frame::begin(keys_, app.settings.studio.scale, false);
    const studio::start::Answer answer = page_->pass(PAGE_WIDTH);
    studio::gui_frame::end();
    switch (answer.kind) {
        case studio::start::Answer::Kind::Open:
            // The page is kept here, so an error reported after Open can still show on it.
            return {Answer::Kind::Play, answer.folder.native(), {}};
        case studio::start::Answer::Kind::Back:
            page_.reset();
            return {Answer::Kind::Close, {}, {}};
        case studio::start::Answer::Kind::None:
            break;
    }
    return {};
}

void StudioSeamStandin::report(App&, std::string_view text) {
    // Without a page the text is dropped.
    if (page_) page_->error = std::string(text);
}

}  // namespace ui
