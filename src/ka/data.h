// The older game's tables: shared reading machinery, global options, units,
// abilities, spells and items.
#pragma once

#include "ka/data/bonus.h"
#include "ka/data/fields.h"
#include "ka/data/global.h"
#include "ka/data/items.h"
#include "ka/data/spells.h"
#include "ka/data/types.h"
#include "ka/data/units.h"
