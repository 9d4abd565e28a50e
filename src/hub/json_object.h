// Reading a hub record: only from a JSON object, never the codec's array
// form, and any key given twice fails, unknown ones too. For the hub's .cpp
// files (it includes the codec).
#pragma once

#include <string>

#include "record/record.h"

namespace hub::json {

template <class T, class Table>
bool read_object(record::Reader& in, const Table& table, T& v) {
    if (in.peek() != record::Reader::Kind::Object) {
        return in.invalid_type("struct " + std::string(table.name()));
    }
    return table.read_strict(in, v);
}

}  // namespace hub::json

// The two codec functions of a hub record from its table.
#define HUB_RECORD_CODEC(TYPE, TABLE)                  \
    void to_json(record::Writer& out, const TYPE& v) { \
        TABLE.write(out, v);                           \
    }                                                  \
    bool from_json(record::Reader& in, TYPE& v) {      \
        return hub::json::read_object(in, TABLE, v);   \
    }
