#include "ui/map/view/events.h"
