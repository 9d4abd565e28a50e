#include "ui/shell/services_seam.h"

#include "ui/shell/analytics_glue.h"

namespace ui {

void ServicesSeam::analytics_frame(App& app) {
    analytics::frame(analytics_view(app));
}

}  // namespace ui
