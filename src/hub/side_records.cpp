/*
 * Maps the side records to and from JSON. Each constexpr table ties keys to struct fields, and the
 * codec macro at the end uses it for the conversions declared in the header.
 */
#include "hub/side_records.h"

#include "hub/json_object.h"
#include "record/record.h"

namespace hub {
namespace {

// The url, size, digest and name are plain keys; only mirrors has a default, so older or shorter
// records without it still read.
constexpr auto GAME_REF = record::table<GameRef>(
    "GameRef", record::key("url", &GameRef::url),
    record::key("mirrors", &GameRef::mirrors).or_default().omit_empty(),
    record::key("size", &GameRef::size), record::key("sha256", &GameRef::sha256),
    record::key("name", &GameRef::name));

constexpr auto AD_REF = record::table<AdRef>(
    "AdRef", record::key("id", &AdRef::id), record::key("version", &AdRef::version),
    record::key("image", &AdRef::image), record::key("size", &AdRef::size),
    record::key("sha256", &AdRef::sha256), record::key("url", &AdRef::url),
    record::key("caption_ru", &AdRef::caption_ru), record::key("caption_en", &AdRef::caption_en));

constexpr auto HOLIDAY_FILE = record::table<HolidayFile>(
    "HolidayFile", record::key("name", &HolidayFile::name), record::key("path", &HolidayFile::path),
    record::key("size", &HolidayFile::size), record::key("sha256", &HolidayFile::sha256),
    record::key("mirrors", &HolidayFile::mirrors).or_default().omit_empty());

// The three omit_empty keys are std::optional fields. For sleigh, absent and present but empty are
// different states, so a change here must keep them apart.
constexpr auto HOLIDAY_REF = record::table<HolidayRef>(
    "HolidayRef", record::key("id", &HolidayRef::id), record::key("version", &HolidayRef::version),
    record::key("music", &HolidayRef::music), record::key("size", &HolidayRef::size),
    record::key("sha256", &HolidayRef::sha256), record::key("mod", &HolidayRef::mod).omit_empty(),
    record::key("hover", &HolidayRef::hover).omit_empty(),
    record::key("sleigh", &HolidayRef::sleigh).omit_empty());

}  // namespace

// Each line pairs a type with its own table, so a new record needs both.
HUB_RECORD_CODEC(GameRef, GAME_REF)
HUB_RECORD_CODEC(AdRef, AD_REF)
HUB_RECORD_CODEC(HolidayFile, HOLIDAY_FILE)
HUB_RECORD_CODEC(HolidayRef, HOLIDAY_REF)

}  // namespace hub
