#include "ui/app/seams.h"

#include "ui/shell_new_game.h"

namespace ui {

Seams program_seams() {
    return with_shell_screens(Seams{});
}

}  // namespace ui
