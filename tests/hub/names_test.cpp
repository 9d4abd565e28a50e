/*
 * Runs the hub's three string checks, for file names, ids and relative paths, each over a list it
 * must accept and a list it must refuse. The tests share no state and can run in any order. A
 * failed string is printed and the loop goes on, so one run shows all the wrong answers.
 */
#include "hub/names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Device names are matched without regard to case and by the part before the first dot: "Lpt3.log"
// and "AUX.tar.gz" are refused, while "COM0" and "com10" pass.
TEST(HubSafeName, AcceptsPortableFileNamesOnly) {
    for (const std::string& good :
         {std::string(".hidden"), std::string("COM0"), std::string("LPT0.txt"),
          std::string("com10"), std::string("Дополнительные файлы"), std::string(255, 'a'),
          std::string("a.b.c")})
        EXPECT_TRUE(hub::safe_name(good)) << good;
    // The length limit lies between 255 and 256 bytes.
    for (const std::string& bad :
         {std::string(""),         std::string("."),          std::string(".."),
          std::string(" a"),       std::string("a "),         std::string("a."),
          std::string(256, 'a'),   std::string("AUX.tar.gz"), std::string("con.txt"),
          std::string("Lpt3.log"), std::string("nul"),        std::string("a\x01"),
          std::string("a\u0085b"), std::string("a\x7f"),      std::string("a/b"),
          std::string("a\\b"),     std::string("a:b"),        std::string("a\"b"),
          std::string("a|b"),      std::string("a?b"),        std::string("a*b"),
          std::string("a<b"),      std::string("a>b")})
        EXPECT_FALSE(hub::safe_name(bad)) << bad;
}

TEST(HubSafeId, AcceptsAsciiLettersDigitsHyphensAndUnderscoresUpTo64Bytes) {
    for (const std::string& good :
         {std::string("a"), std::string("Varnel-mock_2"), std::string(64, 'z'), std::string("-_-")})
        EXPECT_TRUE(hub::safe_id(good)) << good;
    // Non-ASCII letters are refused here, though file names may hold them.
    for (const std::string& bad :
         {std::string(""), std::string(65, 'z'), std::string("мод"), std::string("caf\u00e9"),
          std::string("a b"), std::string("a.b"), std::string("a/b"), std::string("wow!")})
        EXPECT_FALSE(hub::safe_id(bad)) << bad;
}

TEST(HubSafePath, AcceptsRelativePathsThatStayInTheirFolder) {
    for (const char* good : {"maps/a.KAm", "a/./b", "a", "./a", "a b/c", "мод/файл"})
        EXPECT_TRUE(hub::safe_path(good)) << good;
    // A drive colon is refused in a later segment too, as in "a/C:".
    for (const char* bad :
         {"/a", "a//b", "a/", "a/../b", "..", "", "C:x", "a/C:", "a\\b", "\\a", "../a", "a/.."})
        EXPECT_FALSE(hub::safe_path(bad)) << bad;
}

}  // namespace
