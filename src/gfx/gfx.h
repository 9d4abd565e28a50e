// The platform layer in one include.
#pragma once

#include "gfx/batch.h"
#include "gfx/camera.h"
#include "gfx/draw.h"
#include "gfx/image.h"
#include "gfx/input.h"
#include "gfx/material.h"
#include "gfx/texture.h"
#include "gfx/types.h"
#include "gfx/window.h"
