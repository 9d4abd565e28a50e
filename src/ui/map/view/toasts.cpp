#include "ui/map/view/toasts.h"
