#include "ui/map/view/picking.h"
