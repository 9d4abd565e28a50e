/*
 * Writes and reads a waiting dialog through one constant table of its two keys, so both directions
 * share the same key names and fields.
 */
#include "rules/triggers/dialog.h"

#include "record/record.h"

namespace rules::triggers {
namespace {
constexpr auto PENDING_DIALOG =
    record::table<PendingDialog>("PendingDialog", record::key("id", &PendingDialog::id),
                                 record::key("choices", &PendingDialog::choices));
}  // namespace

void to_json(record::Writer& out, const PendingDialog& v) {
    PENDING_DIALOG.write(out, v);
}
bool from_json(record::Reader& in, PendingDialog& v) {
    return PENDING_DIALOG.read(in, v);
}

}  // namespace rules::triggers
