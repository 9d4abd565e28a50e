// The cloud rows' four dialogs (link a device, enter a code, the recovery
// phrase, deleting the account) and the offer to install here the hub items
// the player's other devices have. The options window opens a dialog; the
// shell draws them once a frame over whatever screen is up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/cloud.h"

namespace ui::cloud_view {

inline constexpr std::uint8_t LINK = 0;
inline constexpr std::uint8_t ENTER_CODE = 1;
inline constexpr std::uint8_t PHRASE = 2;
inline constexpr std::uint8_t DELETE_ACCOUNT = 3;
inline constexpr std::uint8_t NO_DIALOG = 4;
inline constexpr std::string_view OFFER_FILE = "hub_offer.txt";

struct Offer {
    std::vector<std::string> names;  // missing ids, in the list's order
    std::string key;
    bool operator==(const Offer&) const = default;
};

template <class T>
struct Guarded {
    std::mutex lock;
    T value{};
};
extern Guarded<std::uint8_t> PANEL;
extern Guarded<std::string> TYPED;
extern Guarded<std::optional<Offer>> OFFER_ASKING;
extern Guarded<std::optional<std::string>> OFFER_CHECKED;

// The list as one line per item ("id version"), sorted, joined by "\n".
std::string offer_key(const morvek_wire::cloud::HubList& list);
// The first step of `modal`: checks a hub list once, and sets the offer
// when items are missing and the same list was not answered before.
void check_list(const morvek_wire::cloud::HubList& list,
                const std::optional<std::filesystem::path>& hub_dir,
                const std::optional<std::filesystem::path>& cloud_dir);
// Remembers the answered offer's key in the cloud folder.
void remember(const Offer& offer, const std::filesystem::path& cloud_dir);
// The text of "hub_offer.txt"; none when it cannot be read.
std::optional<std::string> check_offer(const std::filesystem::path& cloud_dir);

void open(std::uint8_t dialog);
void modal();
// Whether a dialog or the offer shows this frame.
bool up();
// 1 Install, 0 No or closed, 2 no answer this frame.
std::uint8_t offer_window(const std::vector<std::string>& names);
void start_install(const std::filesystem::path& hub_dir, std::vector<std::string> names,
                   std::string lang);

// The phrase in lines of five groups; "No account on this device." without
// a key or when it cannot be made.
std::vector<std::string> phrase_lines(const std::optional<std::string>& key);
// Restore's action for the typed text; the cloud folder is where the key goes.
void restore(std::string_view typed, bool had_account,
             const std::optional<std::filesystem::path>& cloud_dir);

}  // namespace ui::cloud_view
