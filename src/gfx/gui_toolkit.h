// The GUI toolkit's widget interface for the studio's source files. Heavy:
// include it from .cpp files only; the toolkit's input and drawing stay in
// gfx/gui.cpp.
#pragma once

#include <imgui.h>
