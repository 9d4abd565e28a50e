// The trailer camera in force, declared apart from trailer_cam.h and its
// parser's headers.
#pragma once

namespace ui::view25 {
struct TrailerCam;
}

namespace ui::world_view {
// The running shot's camera while a trailer works and the shot has one, else
// MORVEK_TRAILER_CAM's; null for none.
const view25::TrailerCam* trailer_camera();
}  // namespace ui::world_view
