/*
 * Gives Ack its JSON reader and writer, both driven by one table of its keys.
 */
#include "wire/wire.h"

#include "record/record.h"

namespace morvek_wire {

namespace {

constexpr auto ACK = record::table<Ack>("Ack", record::key("id", &Ack::id).omit_empty(),
                                        record::key("ok", &Ack::ok).or_default());

}  // namespace

RECORD_CODEC(Ack, ACK)

}  // namespace morvek_wire
