// Building entry, declared in buildings.h, is not built yet on this branch:
// stand_in.cpp holds do-nothing definitions (no building is entered) until
// buildings.cpp lands, and then goes.
#pragma once
