#include "ui/app/seams.h"

#include "ui/app/imports.h"

namespace ui {

Seams program_seams() {
    Seams seams;
    seams.imports = std::make_unique<InstallImports>();
    return seams;
}

}  // namespace ui
