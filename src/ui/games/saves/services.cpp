/*
 * Helps the save screens with the content kept after a load and with two kinds of write that
 * report failure differently: the map slot only logs it, while the quick save puts it into the
 * line returned to the caller.
 */
#include "ui/games/saves/services.h"

#include <variant>

#include "rules/content/content.h"
#include "rules/game/game.h"
#include "rules/save/folders.h"
#include "rules/save/writers.h"
#include "runtime/diag.h"
#include "runtime/i18n.h"
#include "ui/input/keymap.h"

namespace ui::saves {

std::shared_ptr<const rules::content::Content> session_content(
    std::shared_ptr<const rules::content::Content> session, const rules::game::Game& game) {
    // Only a game whose origin is a MapRef can need its own formation; a null session is handed
    // back as null.
    if (!session || !game.origin || !std::holds_alternative<rules::save::MapRef>(*game.origin)) {
        return session;
    }
    // A game without content takes the session's values, so the comparison below matches and no
    // copy is made.
    const bool rows = game.content ? game.content->three_rows() : session->three_rows();
    const std::uint8_t columns = game.content ? game.content->columns() : session->columns();
    if (session->three_rows() == rows && session->columns() == columns) return session;
    auto copy =
        std::make_shared<const rules::content::Content>(session->with_formation(rows, columns));
    // The copy is built from the session, so this reference can be let go only afterwards.
    session.reset();
    return copy;
}

void map_slot_only(const std::filesystem::path& games, const rules::game::Game& game,
                   std::string_view title) {
    // Having no slot key is a normal case and leaves no log line.
    if (!rules::save::map_slot_key(game)) return;
    auto wrote = rules::save::write_map_slot(games, title, game);
    if (!wrote) diag::log("autosave: " + rules::save::message(wrote.error()));
}

std::string quick_save_message(const rules::game::Game& game) {
    const auto games = rules::save::games_dir();
    if (!games) return std::string(i18n::tr("No data folder for saves: set MORVEK_SAVE_DIR."));
    auto wrote = rules::save::quick_save(*games, game);
    if (!wrote) {
        return i18n::fill(i18n::tr("Not saved: {e}."),
                          {{"e", rules::save::message(wrote.error())}});
    }
    // The key's name is looked up for each message, so the text does not hard-code a key.
    return i18n::fill(i18n::tr("Quick save written ({key} loads it)."),
                      {{"key", keymap::display(keymap::key(keymap::Action::QuickLoad))}});
}

}  // namespace ui::saves
