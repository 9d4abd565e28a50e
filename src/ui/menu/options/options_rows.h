// The options window's tabs and rows: which rows each tab lists, when a row
// is shown, its help text, and what each row shows and does to the settings
// record. The drawing of a row over the row controls is `draw_row`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace ui::main_menu {

// One tab of the options window, in numeric order.
enum class Group : std::uint8_t { Map, Battle, Screen, Other, Cloud, General };

// Each row once: its variant name, which is also its printed name.
// clang-format off
#define MORVEK_OPTION_ROWS(X)                                                                     \
    X(GraphicsQuality) X(MapZoom) X(ScrollSpeed) X(MapResolution) X(FrameCap) X(MapView)          \
    X(SpriteSize) X(TwoFingerTurn) X(FarGround) X(AutoTurn) X(CurveStart) X(CurveStrength)        \
    X(CameraHeight) X(CameraPitch) X(CameraFov) X(CurveReset) X(MapEdge) X(Lighting)              \
    X(SteadyBrightness) X(LightCycle) X(LightHour) X(Shadows) X(LightQuality) X(MapAnim)          \
    X(GroundBlend) X(NaturalGround) X(MapDecor) X(Mist) X(LiveWater) X(WaterRate)                 \
    X(WaterQuality) X(Weather) X(CloudShadows) X(LivingMap) X(Holiday) X(Snowfall)                \
    X(DepthModel) X(MapBattles) X(ArmyList) X(LeaderName) X(MinimapCorner) X(MinimapReset)        \
    X(WalkSpeed) X(AnimSpeed) X(AiStrength) X(Impossible) X(WideFront) X(KeepFormation)           \
    X(MaxGuard) X(ArmyArrangement) X(HitShake) X(Screen) X(InterfaceScale) X(BottomBar) X(Font)   \
    X(TextSize) X(LargeWindows) X(MenuFrame) X(CrtEffect) X(CrtQuality) X(CrtCurve)               \
    X(Orientation) X(Language) X(Keys) X(Updates) X(ImportOldSaves) X(Chronicle) X(Summary)       \
    X(BatterySaver) X(RecordGame) X(Bench) X(DebugMode) X(SendLog) X(Telemetry) X(TelemetryId)    \
    X(TelemetryDelete) X(TelemetryNewId) X(CloudSaves) X(CloudState) X(CloudSpace) X(CloudSync)   \
    X(CloudLink) X(CloudEnter) X(CloudPhrase) X(CloudDelete)
// clang-format on

#define MORVEK_ROW_VARIANT(name) name,
enum class Row : std::uint8_t { MORVEK_OPTION_ROWS(MORVEK_ROW_VARIANT) };
#undef MORVEK_ROW_VARIANT

inline constexpr std::size_t ROW_COUNT = 85;

// The variant's name as printed ("GraphicsQuality").
std::string_view name(Row row);
// The translated tab label.
std::string tab_label(Group group);

// The tabs shown: General, Map, Battle, Screen, Other, and Cloud while the
// remote configuration allows it.
std::vector<Group> tabs();
// "map" Map … "cloud" Cloud (exact case); anything else General.
Group group_from_name(std::string_view text);
// A tab's rows in drawing order; General has none.
std::span<const Row> rows_of(Group group);

// Whether the pane draws the row for these settings.
bool shown(Row row, const audio::Settings& settings);
// The translated help text; none for a row that has no help button.
std::optional<std::string> help_text(Row row);
// Whether the row draws a help button (some texts only the staging shows).
bool has_help_button(Row row);

// --- what a row shows and does, apart from its drawing ----------------------

enum class Kind : std::uint8_t { Toggle, Choice, YesNo, Slider, Button, Text, Own };
Kind kind(Row row);

// What decides a row's text besides the settings.
struct RowContext {
    bool touch = false;         // a touch screen (the display density above 0)
    bool wide_default = false;  // what WideFront shows while `wide_row` is unset
};

// The row's translated label; empty for the rows drawn by their own function.
std::string row_label(Row row, const RowContext& context);
// The text of the row's value button (toggles, choices, yes/no and buttons).
std::string row_value(Row row, const audio::Settings& settings, const RowContext& context);
// A click on the row's value button.
void row_click(Row row, audio::Settings& settings, const RowContext& context);

// The camera tune the tune rows edit: the first-person one in First person.
view25::CameraTune& active_tune(audio::Settings& settings);
const view25::CameraTune& active_tune(const audio::Settings& settings);
bool first_person_view(const audio::Settings& settings);

// A tune slider's value text and knob position in 0..1 (MapZoom and rows 10
// to 14).
struct SliderState {
    std::string text;
    float position = 0;
};
SliderState slider_state(Row row, const audio::Settings& settings);
// A moved slider at `t` (clamped to 0..1 first) written back.
void slider_set(Row row, audio::Settings& settings, float t);

// The shortest decimal form of a number rounded to `places` ("3", "2.5").
std::string shortest(double value, int places);

}  // namespace ui::main_menu
