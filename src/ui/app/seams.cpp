/*
 * Replaces the default imports seam, but wraps the default new-game seam instead of discarding it.
 */
#include "ui/app/seams.h"

#include "ui/app/imports.h"
#include "ui/shell_new_game.h"

namespace ui {

Seams program_seams() {
    Seams seams;
    seams.imports = std::make_unique<InstallImports>();
    seams.new_game = std::make_unique<ShellNewGame>(std::move(seams.new_game));
    return seams;
}

}  // namespace ui
