#include "rules/ships.h"

#include "record/record.h"

namespace rules::ships {

namespace {
constexpr auto SHIP = record::table<Ship>("Ship", record::key("tile", &Ship::tile),
                                          record::key("aboard", &Ship::aboard));
}

RECORD_CODEC(Ship, SHIP)

}  // namespace rules::ships
