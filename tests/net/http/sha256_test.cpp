#include "net/http/sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.h"

namespace {
namespace sha256_tests {

using testing_support::TempDir;
using testing_support::write_file;

TEST(Sha256, FileAndBytesAgree) {
    const TempDir dir;
    write_file(dir / "empty", "");
    EXPECT_EQ(*update::sha256_file(dir / "empty"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(update::sha256_hex({}), *update::sha256_file(dir / "empty"));
    // Longer than one 64 KiB read.
    std::string big(200000, 'x');
    for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>(i);
    write_file(dir / "big", big);
    EXPECT_EQ(*update::sha256_file(dir / "big"),
              update::sha256_hex(std::vector<std::uint8_t>(big.begin(), big.end())));
    EXPECT_EQ(update::sha256_hex(std::vector<std::uint8_t>{'a', 'b', 'c'}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(update::sha256_file(dir / "absent").error(),
              std::make_error_code(std::errc::no_such_file_or_directory));
}

}  // namespace sha256_tests
}  // namespace
