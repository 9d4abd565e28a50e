// Text as the GUI toolkit's fields hold it. The toolkit is built with 16-bit
// characters: one above U+FFFF would become U+FFFD in a field, a NUL would
// end the field's text and a byte of broken UTF-8 would become U+FFFD. Each
// such character, and each character of the text that happens to be one of
// the stand-ins, reaches a field as a stand-in: a Private Use Area character
// that the fonts do not draw and that no text given to the fold holds, so
// that what comes back from the field is the text, byte for byte, with the
// user's edit. Typed characters and the clipboard go through the same fold
// (gfx/gui.cpp). UI thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gfx::gui {

class Fold {
  public:
    // `drawn` tells the characters the fonts draw, never taken as stand-ins.
    explicit Fold(std::function<bool(char32_t)> drawn = {});

    // The text as a field holds it. `lost`, when given, is set when a
    // character found no stand-in (all are taken): the text then takes none
    // and each character that needs one reads U+FFFD, one character for
    // each of the text's characters or stray bytes.
    std::string in(std::string_view text, bool* lost = nullptr);
    // One typed character as the field takes it; none (0) when it found no
    // stand-in.
    char32_t in(char32_t c);
    // The text of what a field holds.
    std::string out(std::string_view held) const;

    // Stand-ins given out so far.
    std::size_t size() const { return standing_.size(); }
    // Forgets every stand-in: only while no field holds one.
    void clear();

  private:
    // What a stand-in stands for: a character, or a stray byte b as
    // STRAY + b.
    static constexpr char32_t STRAY = 0x110000;
    char32_t stand_in(char32_t what);
    // `in` with new stand-ins given (`take`) or none; what it gave and the
    // Private Use characters it first passed through are added to `given`
    // and `passed`, and `short_of` is set when a character found none.
    std::string fold_in(std::string_view text, bool take, std::vector<char32_t>& given,
                        std::vector<char32_t>& passed, bool& short_of);

    std::function<bool(char32_t)> drawn_;
    std::unordered_map<char32_t, char32_t> standing_;  // stand-in → what it stands for
    std::unordered_map<char32_t, char32_t> by_what_;   // and back
    std::unordered_set<char32_t> held_;  // Private Use characters passed through as they are
    char32_t next_ = 0xF8FF;             // the next stand-in to try, downwards
};

// The fold every field of the toolkit's context shares.
Fold& fold();

}  // namespace gfx::gui
