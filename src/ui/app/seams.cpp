#include "ui/app/seams.h"

namespace ui {

Seams program_seams() {
    Seams seams;
    return seams;
}

}  // namespace ui
