#include "ui/app/seams.h"

#include "ui/app/imports.h"
#include "ui/shell_new_game.h"

namespace ui {

Seams program_seams() {
    Seams seams;
    seams.imports = std::make_unique<InstallImports>();
    return with_shell_screens(std::move(seams));
}

}  // namespace ui
