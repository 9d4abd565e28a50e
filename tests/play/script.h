// The scripted player's script: one step a line, words or "quoted texts",
// `#` to the end of the line a comment.
//
//   click "New game"          the drawn text (its first showing, or `click "OK" 2`)
//   right-click "Knight"      the same with the right button
//   point "Knight"            the pointer moved there and left there
//   click-any "A" @move       the first of the texts or targets shown; none:
//                             nothing
//   click @cell 2             the second touch target of that name (a "cell")
//   click-tile 12 5           the map tile's centre
//   drag "Knight" @cell       press on one text or target, move, release on
//                             the other
//   drag-tile 3 4 9 4         the same from one map tile's centre to another
//   key Escape                a key's press and release (`key Ctrl+A` with
//                             Ctrl, Shift or Alt held; `key 4+Enter` both
//                             keys in the same frames)
//   hold Right 20             a key held down for that many frames
//   type "Aldric"             typed text
//   wheel -1                  wheel notches (up is positive) at the screen's
//                             middle (`wheel -3 "Warning"` over a text or target)
//   swipe -300 0              press at the screen's middle, move by that
//                             many pixels (right, down), release
//   wait-until world-map      until the screen is the named one
//   wait-for "Victory"        until the text is drawn (or @target shown)
//   wait-for-whole "C"        until a text that is exactly this is drawn
//                             (not one that holds it, as a label might)
//   frames 30                 frames with no input
//   shot arrival              the screen against the reviewed picture
//   restart                   the program, once it has ended, started again
//   check-after-run           the checks of the files a run leaves, once
//                             an exit asked for has ended the program
//   repeat 20 until "Won"     the steps down to `end`, at most 20 times,
//   ...                       until the text is drawn (`until` may go: all
//   end                       20 times); blocks may nest
//
// `wait-until`, `wait-for` and `wait-for-whole` take a last number of frames to wait at most.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace play {

enum class Op : std::uint8_t {
    Click,
    RightClick,
    Point,
    ClickAny,
    ClickTile,
    Drag,
    Key,
    Type,
    Wheel,
    WaitUntil,
    WaitFor,
    WaitForWhole,
    Frames,
    Shot,
    Restart,
    CheckAfterRun,
    Repeat,
    End,
    Hold,
    Swipe,
    DragTile,
};

struct Step {
    Op op = Op::Frames;
    int line = 0;
    std::string text;    // the text, screen, key or picture name
    std::string target;  // a drag's end
    // `text`, `target` name touch targets (written @name), not drawn texts.
    bool text_is_target = false;
    bool target_is_target = false;
    std::vector<std::string> any;   // click-any's texts and targets
    std::vector<bool> any_targets;  // which of them are targets
    int nth = 1;                    // which showing of the text, from 1
    int x = 0;                      // a tile; wheel notches; frames; repeats; a swipe's move
    int y = 0;
    int to_x = 0;  // a tile drag's end
    int to_y = 0;
    bool operator==(const Step&) const = default;
};

struct Script {
    std::vector<Step> steps;
    // "line N: what is wrong" for the first bad line; no steps then.
    std::optional<std::string> error;
};

Script parse(std::string_view text);
// The file's script; an error naming the file when it cannot be read.
Script load(const std::string& path);

// The frames `wait-until` and `wait-for` wait by default.
inline constexpr int WAIT_FRAMES = 900;

}  // namespace play
