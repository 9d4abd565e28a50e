/*
 * Builds one KaError after another from its detail structs and checks the kind and the exact
 * message, then compares errors with each other.
 */
#include "ka/error.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ka::KaError;

TEST(KaError, MessagesAndKinds) {
    struct Case {
        KaError error;
        KaError::Kind kind;
        std::string message;
    };
    // Offsets are printed in lower-case hexadecimal without padding, while counts stay decimal:
    // 303 is 1*256 + 2*16 + 15, so 0x12f, and Trailing{12, 0x40} gives "12 trailing bytes at
    // 0x40". The nine-digit offset needs more than 32 bits and must not be cut. File names are
    // joined with a comma and a blank, so an empty list leaves the message ending after its colon
    // and blank.
    const std::vector<Case> cases = {
        {KaError::Io{"/maps/a.KAm", "No such file or directory"}, KaError::Kind::Io,
         "cannot read /maps/a.KAm: No such file or directory"},
        {KaError::NoInstall{}, KaError::Kind::NoInstall,
         "no Kovendar Ages install found (set MORVEK_KA_DIR once, or put the game in ~/Games)"},
        {KaError::BadMagic{"AIpf container"}, KaError::Kind::BadMagic,
         "not a AIpf container (bad magic bytes)"},
        {KaError::Truncated{"header", 303}, KaError::Kind::Truncated,
         "header truncated at offset 0x12f"},
        {KaError::Truncated{"terrain", 0}, KaError::Kind::Truncated,
         "terrain truncated at offset 0x0"},
        {KaError::Truncated{"event picture", 0xABCDEF012ull}, KaError::Kind::Truncated,
         "event picture truncated at offset 0xabcdef012"},
        {KaError::Bzip2{"payload too large"}, KaError::Kind::Bzip2, "bzip2: payload too large"},
        {KaError::Terrain{"9x9 is too big a map"}, KaError::Kind::Terrain,
         "terrain: 9x9 is too big a map"},
        {KaError::Trailing{12, 0x40}, KaError::Kind::Trailing, "12 trailing bytes at 0x40"},
        {KaError::BadValue{"header", "named character count", "33"}, KaError::Kind::BadValue,
         "[header] named character count=33: bad value"},
        {KaError::Missing{"Unit", "GlobalIndex"}, KaError::Kind::Missing,
         "[Unit] GlobalIndex is missing"},
        {KaError::BadAt{"frame", 16}, KaError::Kind::BadAt, "bad frame at offset 0x10"},
        {KaError::Sound{"no data chunk"}, KaError::Kind::Sound, "sound: no data chunk"},
        {KaError::MissingFiles{{"a.ini", "b.ini"}}, KaError::Kind::MissingFiles,
         "missing game files: a.ini, b.ini"},
        {KaError::MissingFiles{{}}, KaError::Kind::MissingFiles, "missing game files: "},
        {KaError::Picture{"the picture is larger than 4096 × 4096"}, KaError::Kind::Picture,
         "the picture is larger than 4096 × 4096"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind) << c.message;
        EXPECT_EQ(c.error.message(), c.message);
    }
    EXPECT_EQ(KaError(KaError::Truncated{"header", 1}), KaError(KaError::Truncated{"header", 1}));
    // Both hold the same text and offset, so the kind alone has to make them unequal.
    EXPECT_NE(KaError(KaError::Truncated{"header", 1}), KaError(KaError::BadAt{"header", 1}));
}

}  // namespace
