// The tab viewer: the file tree, caret jumps, character offsets, the
// minimap's scale and the joined problem list as tables; then headless
// frames over a real workspace: the caret moved into a building's text by
// a jump selects it only on the shown map, a minimap click sets the view
// target, a problem click asks to open its file at its line, the layers'
// eyes and titles answer clicks, and the Output tab follows new lines.
#include "ui/studio/viewer.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <string_view>

#include "gfx/gui.h"
#include "gfx/gui_toolkit.h"
#include "gfx/input.h"
#include "pack/load/package.h"
#include "runtime/i18n.h"
#include "studio/layers.h"
#include "studio/workspace.h"
#include "support/support.h"
#include "ui/studio/frames.h"
#include "ui/studio/gui_frame.h"
#include "ui/studio/icons.h"
#include "ui/studio/theme.h"
#include "ui/studio/viewer_state.h"

namespace {
namespace studio_viewer_test {

using namespace ui::studio;
namespace map = ::studio::map;

TEST(StudioViewer, TheFileTree) {
    EXPECT_EQ(dir_of({}), Dir{});
    Dir deep;
    deep.folders["a"].folders["b"].files = {"a/b/c.toml"};
    EXPECT_EQ(dir_of({"a/b/c.toml"}), deep);
    const Dir mixed = dir_of({"z.toml", "B/x.png", "a/y.toml", "B/w.toml"});
    ASSERT_EQ(mixed.folders.size(), 2u);
    EXPECT_EQ(mixed.folders.begin()->first, "B") << "byte order: B before a";
    EXPECT_EQ(mixed.folders.at("B").files, (std::vector<std::string>{"B/x.png", "B/w.toml"}));
    EXPECT_EQ(mixed.files, std::vector<std::string>{"z.toml"});
    EXPECT_EQ(english_title(Tab::TriggerForm), "Trigger");
    EXPECT_EQ(english_title(Tab::FileSystem), "File system");
}

TEST(StudioViewer, JumpsAndOffsets) {
    std::string text;
    for (int i = 1; i <= 20; ++i) text += "line " + std::to_string(i) + "\n";
    const auto at_line = [&](std::uint32_t n) { return target_of(text, jump::Line{n}); };
    EXPECT_EQ(at_line(12), (Target{text.find("line 12"), text.find("line 12"), 12}));
    EXPECT_EQ(at_line(1), (Target{0, 0, 1}));
    EXPECT_EQ(at_line(0), (Target{0, 0, 1}));
    EXPECT_EQ(at_line(99).start, text.size());
    EXPECT_EQ(target_of(text, jump::Span{7, 12, 2}), (Target{7, 12, 2}));
    EXPECT_FLOAT_EQ(scroll_for(12, 10.0f), 80.0f) << "line 12 is the fourth shown";
    EXPECT_FLOAT_EQ(scroll_for(3, 10.0f), 0.0f) << "line 3 scrolls to the top";
    const std::string ru = "Größe\nдом";
    EXPECT_EQ(chars_before(ru, ru.find('\n')), 5u);
    EXPECT_EQ(byte_of_char(ru, 7), ru.find("ом"));
    EXPECT_EQ(byte_of_char(ru, 99), ru.size());
    EXPECT_EQ(chars_before("a\xff"
                           "b",
                           3),
              3u)
        << "a stray byte is one character";
}

TEST(StudioViewer, MinimapScaleAndProblemList) {
    EXPECT_FLOAT_EQ(minimap_scale(100, 50, 300, 300), 3.0f);
    EXPECT_FLOAT_EQ(minimap_scale(100, 50, 300, 60), 1.2f);
    EXPECT_FLOAT_EQ(minimap_scale(100, 50, 0, 0), 0.001f) << "never below 0.001";
    EXPECT_FLOAT_EQ(minimap_scale(0, 0, 300, 300), 0.001f) << "an empty map stays finite";
    pack::diag::Diagnostic a{"maps/m/map.toml", "a", {}, {}, {}, 3, pack::diag::Severity::Error};
    pack::diag::Diagnostic b = a;
    b.message = "b";
    pack::diag::Diagnostic c = a;
    c.line = 4;
    EXPECT_EQ(problems_of({a, b}, {c, a, b}), (std::vector<pack::diag::Diagnostic>{a, b, c}));
}

const char* const MAP =
    "[hero]\n"
    "cell = [1, 1]\n"
    "\n"
    "[[building]]\n"
    "id = \"fort\"\n"
    "type = \"castle\"\n"
    "cell = [4, 4]\n"
    "\n"
    "[[army]]\n"
    "id = \"rebels\"\n"
    "cell = [6, 2]\n";

class StudioViewerFrames : public ::testing::Test, protected testing_support::ViewerState {
  protected:
    void SetUp() override {
        gfx::gui::set_headless_size({640, 480});
        testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
        std::filesystem::create_directories(tmp / "maps/m");
        std::filesystem::create_directories(tmp / "maps/other");
        testing_support::write_file(tmp / "maps/m/map.toml", MAP);
        testing_support::write_file(tmp / "maps/other/map.toml", MAP);
        ws = std::move(*::studio::Workspace::open(tmp.path()));
        auto p = std::make_shared<pack::load::Package>();
        pack::map::MapFile file;
        file.building.push_back({pack::map::BuildingSpec{}, {}});
        file.building[0].value.id = "fort";
        file.building[0].value.cell = {4, 4};
        p->maps["m"] = pack::map::MapEntry{"m", "maps/m/map.toml", file, {}};
        package = p;
        (void)view.show("m");
        (void)view.install("m", ::studio::build::Compiled{});
    }

    // One frame drawing `tab`; the viewer's own fields are kept.
    std::optional<std::string> frame(Tab tab, const std::function<void(gfx::Input&)>& input = {}) {
        gfx::Input& in = gfx::input_mut();
        in = gfx::Input{};
        in.mouse = {630, 470};
        if (input) input(in);
        (void)gui_frame::begin(keys, 100, true);
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(640, 480));
        ImGui::Begin(window.c_str(), nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        Viewer v = viewer();
        v.ui(tab);
        typed = v.typed;
        ImGui::End();
        gui_frame::end();
        return v.open_request;
    }

    // Where the item `label` of the layer row `layer` is, scanning the
    // left part of the tab for the pointer that hovers it.
    std::optional<gfx::Vec2> layer_item(std::string_view layer, const std::string& label) {
        frame(Tab::Layers);
        ImGuiWindow* drawn = ImGui::FindWindowByName(window.c_str());
        if (!drawn) return std::nullopt;
        const ImGuiID row = ImHashStr(layer.data(), layer.size(), drawn->ID);
        const ImGuiID id = ImHashStr(label.c_str(), 0, row);
        for (float y = 2; y < 260; y += 4)
            for (float x = 2; x < 200; x += 6) {
                frame(Tab::Layers, [&](gfx::Input& in) { in.mouse = {x, y}; });
                if (ImGui::GetCurrentContext()->HoveredId == id) return gfx::Vec2{x, y};
            }
        return std::nullopt;
    }
    void click_at(Tab tab, gfx::Vec2 at, bool alt = false) {
        const auto held = [&](gfx::Input& in) {
            in.mouse = at;
            if (alt) in.held.push_back(gfx::Key::LeftAlt);
        };
        frame(tab, held);
        frame(tab, [&](gfx::Input& in) {
            held(in);
            in.buttons_held = in.buttons_pressed = 1;
        });
        frame(tab, [&](gfx::Input& in) {
            held(in);
            in.buttons_released = 1;
        });
    }
    // The area the last frame drew whose name holds `part`: the process's
    // one context may keep an earlier program's areas of the same name.
    static ImGuiWindow* drawn_area(std::string_view part) {
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (w->Active && std::string_view(w->Name).find(part) != std::string_view::npos)
                return w;
        return nullptr;
    }
    // The Output tab's scrolled area, after the last frame.
    static ImGuiWindow* output_area() { return drawn_area("##studio-output"); }

    // The toolkit keeps an area's scroll and a field's state by id for the
    // whole process: each test, each time it runs, draws in a window of its
    // own.
    const std::string window = "##viewer-" + std::to_string(++made());
    static int& made() {
        static int count = 0;
        return count;
    }
    testing_support::TempDir tmp;
    bool typed = false;  // the last frame's
};

TEST_F(StudioViewerFrames, TheCaretInABuildingSelectsItOnTheShownMapOnly) {
    ASSERT_TRUE(ws.open_doc("maps/m/map.toml"));
    chosen_doc = 0;
    jump = jump::Line{6};  // type = "castle"
    for (int i = 0; i < 3; ++i) frame(Tab::Script);
    EXPECT_FALSE(jump) << "the jump is taken";
    EXPECT_EQ(selection, map::Selection(map::Building{"fort"}));
    ASSERT_TRUE(last_caret);
    EXPECT_EQ(last_caret->first, "maps/m/map.toml");
    // A selection made on the map meanwhile stays while the caret rests.
    selection = map::Hero{};
    frame(Tab::Script);
    EXPECT_EQ(selection, map::Selection(map::Hero{}));
    // The same text of a map that is not shown selects nothing.
    ASSERT_TRUE(ws.open_doc("maps/other/map.toml"));
    chosen_doc = 1;
    selection.reset();
    jump = jump::Line{6};
    for (int i = 0; i < 3; ++i) frame(Tab::Script);
    EXPECT_FALSE(selection);
}

TEST_F(StudioViewerFrames, SelectPointsTheScriptAtTheEntry) {
    ASSERT_TRUE(ws.open_doc("maps/m/map.toml"));
    chosen_doc = 0;
    Viewer v = viewer();
    v.select(map::Building{"fort"});
    ASSERT_TRUE(jump);
    const auto* span = std::get_if<jump::Span>(&*jump);
    ASSERT_TRUE(span);
    EXPECT_EQ(span->line, 4u);
    EXPECT_EQ(std::string_view(MAP).substr(span->start, 12), "[[building]]");
    EXPECT_EQ(selection, map::Selection(map::Building{"fort"}));
    // A language file with no map shown clears the jump; the map file of
    // a map not shown keeps it.
    ASSERT_TRUE(ws.open_doc("package.toml"));
    ASSERT_TRUE(ws.open_doc("maps/other/map.toml"));
    chosen_doc = 2;
    viewer().select(map::Hero{});
    EXPECT_TRUE(jump);
    map::MapView none;
    chosen_doc = 1;
    viewer(&none).select(map::Hero{});
    EXPECT_FALSE(jump);
}

TEST_F(StudioViewerFrames, AMinimapClickSetsTheViewTarget) {
    ::studio::build::Compiled compiled;
    compiled.scenario.header.width = 100;
    compiled.scenario.header.height = 50;
    (void)view.install("m", std::move(compiled));
    frame(Tab::Minimap);
    ASSERT_TRUE(canvas.minimap_rect);
    const auto r = *canvas.minimap_rect;
    EXPECT_FLOAT_EQ(r.w / r.h, 2.0f);
    const gfx::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    frame(Tab::Minimap, [&](gfx::Input& in) { in.mouse = centre; });
    frame(Tab::Minimap, [&](gfx::Input& in) {
        in.mouse = centre;
        in.buttons_held = in.buttons_pressed = 1;
    });
    ASSERT_TRUE(canvas.centre_request);
    EXPECT_NEAR(canvas.centre_request->x, 50.0f, 0.5f);
    EXPECT_NEAR(canvas.centre_request->y, 25.0f, 0.5f);
}

TEST_F(StudioViewerFrames, AProblemClickOpensItsFileAtItsLineAndSelectsTheEntry) {
    struct Case {
        const char* name;
        const char* file;
        std::optional<std::uint32_t> line;
        bool selects;  // the entry at the line selected and the view centred on it
    };
    const Case cases[] = {
        {"on the shown map", "maps/m/map.toml", 6, true},
        {"without a line", "maps/m/map.toml", std::nullopt, false},
        {"on a map not shown", "maps/other/map.toml", 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pack::diag::Diagnostic d{
            c.file, "`type` is unknown",        "use a castle", {}, "building.fort.type",
            c.line, pack::diag::Severity::Error};
        diagnostics = {d};
        ws.diagnostics = {d};
        selection.reset();
        canvas.centre_request.reset();
        jump = jump::Line{2};  // an earlier jump not yet taken
        frame(Tab::Problems);
        frame(Tab::Problems, [](gfx::Input& in) { in.mouse = {100, 20}; });
        frame(Tab::Problems, [](gfx::Input& in) {
            in.mouse = {100, 20};
            in.buttons_held = in.buttons_pressed = 1;
        });
        const auto request = frame(Tab::Problems, [](gfx::Input& in) {
            in.mouse = {100, 20};
            in.buttons_released = 1;
        });
        EXPECT_EQ(request, c.file);
        EXPECT_EQ(jump, c.line ? Jump(jump::Line{*c.line}) : Jump());
        EXPECT_EQ(selection,
                  c.selects ? std::optional(map::Selection(map::Building{"fort"})) : std::nullopt);
        EXPECT_EQ(canvas.centre_request.has_value(), c.selects);
    }
}

// In the File system tab a text file asks to be opened; a picture beside it
// is only shown.
TEST_F(StudioViewerFrames, TheFileTreeOpensOnlyTextFiles) {
    testing_support::write_file(tmp / "maps/m/terrain.png", "");
    ws = std::move(*::studio::Workspace::open(tmp.path()));
    const Dir root = dir_of(ws.entries);
    const auto& files = root.folders.at("maps").folders.at("m").files;
    ASSERT_EQ(files, (std::vector<std::string>{"maps/m/map.toml", "maps/m/terrain.png"}));
    // The map file's row: hovered where its selectable's id is.
    frame(Tab::FileSystem);
    ImGuiWindow* area = drawn_area("studio-files");
    ASSERT_TRUE(area);
    ImGuiID seed = area->ID;
    for (const char* folder : {"maps", "m", "maps/m/map.toml"}) seed = ImHashStr(folder, 0, seed);
    const ImGuiID id = ImHashStr("map.toml", 0, seed);
    std::optional<gfx::Vec2> row;
    for (float y = 2; y < 300 && !row; y += 2) {
        frame(Tab::FileSystem, [&](gfx::Input& in) { in.mouse = {80, y}; });
        if (ImGui::GetCurrentContext()->HoveredId == id) row = gfx::Vec2{80, y};
    }
    ASSERT_TRUE(row);
    const auto click = [&](gfx::Vec2 at) {
        frame(Tab::FileSystem, [&](gfx::Input& in) { in.mouse = at; });
        frame(Tab::FileSystem, [&](gfx::Input& in) {
            in.mouse = at;
            in.buttons_held = in.buttons_pressed = 1;
        });
        return frame(Tab::FileSystem, [&](gfx::Input& in) {
            in.mouse = at;
            in.buttons_released = 1;
        });
    };
    EXPECT_EQ(click(*row), "maps/m/map.toml");
    // The picture is the next row.
    const gfx::Vec2 picture{row->x, row->y + ImGui::GetTextLineHeightWithSpacing()};
    frame(Tab::FileSystem, [&](gfx::Input& in) { in.mouse = picture; });
    EXPECT_EQ(ImGui::GetCurrentContext()->HoveredId, 0u);
    EXPECT_EQ(click(picture), std::nullopt);
}

// Typing in the Script tab at a caret a jump placed after Cyrillic text:
// the characters land at that line, Tab types a tab, and the change is
// reported as typed with the text before it given to the running edit.
TEST_F(StudioViewerFrames, TypingInTheScriptLandsAtTheJumpsCaret) {
    testing_support::write_file(tmp / "texts/ru.toml", "a = \"Дом\"\nb = \"Лес\"\n");
    ws = std::move(*::studio::Workspace::open(tmp.path()));
    const auto doc = ws.open_doc("texts/ru.toml");
    ASSERT_TRUE(doc);
    chosen_doc = *doc;
    jump = jump::Line{2};
    for (int i = 0; i < 3; ++i) frame(Tab::Script);
    EXPECT_FALSE(typed);
    frame(Tab::Script, [](gfx::Input& in) { in.chars = U"ё"; });
    EXPECT_TRUE(typed);
    EXPECT_TRUE(ws.typing);
    frame(Tab::Script, [](gfx::Input& in) {
        in.held = {gfx::Key::Tab};
        in.pressed = {gfx::Key::Tab};
    });
    frame(Tab::Script);
    EXPECT_EQ(std::string(ws.docs[*doc].text), "a = \"Дом\"\nё\tb = \"Лес\"\n");
    EXPECT_FALSE(typed) << "a frame without typing";
    // Undo takes both back to the text before the typing.
    ws.end_text_edit();
    const auto undone = ws.undo();
    ASSERT_TRUE(undone);
    EXPECT_TRUE(*undone);
    EXPECT_EQ(std::string(ws.docs[*doc].text), "a = \"Дом\"\nb = \"Лес\"\n");
}

// A plain click on an eye hides just that layer, an Alt+click shows only
// that layer, and a click on a title makes it the current layer.
TEST_F(StudioViewerFrames, LayerEyesAndTitles) {
    using ::studio::layers::fixed;
    const std::string_view first = fixed()[0].id;
    const std::string_view second = fixed()[1].id;
    const auto layers = [&] { return canvas.layer_sets.at("m"); };
    const std::string eye_shown = icons::text(0xE220) + "##eye";
    const auto eye = layer_item(first, eye_shown);
    ASSERT_TRUE(eye);
    click_at(Tab::Layers, *eye);
    EXPECT_FALSE(layers().visible(first));
    for (const auto& def : fixed().subspan(1)) EXPECT_TRUE(layers().visible(def.id)) << def.id;
    const auto other = layer_item(second, eye_shown);
    ASSERT_TRUE(other);
    click_at(Tab::Layers, *other, true);
    for (const auto& def : fixed()) EXPECT_EQ(layers().visible(def.id), def.id == second) << def.id;
    EXPECT_EQ(layers().active, "terrain");
    const auto title = layer_item(second, std::string(i18n::tr(fixed()[1].title)));
    ASSERT_TRUE(title);
    click_at(Tab::Layers, *title);
    EXPECT_EQ(layers().active, second);
}

// The Output tab follows new lines while it is scrolled to the bottom, and
// stays where it is when scrolled up.
TEST_F(StudioViewerFrames, TheOutputFollowsNewLinesAtTheBottom) {
    for (int i = 0; i < 200; ++i) output.push_back("line " + std::to_string(i));
    for (int i = 0; i < 3; ++i) frame(Tab::Output);
    ImGuiWindow* area = output_area();
    ASSERT_TRUE(area);
    ASSERT_GT(area->ScrollMax.y, 0.0f);
    EXPECT_FLOAT_EQ(area->Scroll.y, area->ScrollMax.y);
    const float before = area->ScrollMax.y;
    for (int i = 0; i < 50; ++i) output.push_back("more " + std::to_string(i));
    for (int i = 0; i < 3; ++i) frame(Tab::Output);
    EXPECT_GT(area->ScrollMax.y, before);
    EXPECT_FLOAT_EQ(area->Scroll.y, area->ScrollMax.y);
    // Scrolled up, new lines leave the view alone.
    ImGui::SetScrollY(area, 40.0f);
    frame(Tab::Output);
    for (int i = 0; i < 50; ++i) output.push_back("late " + std::to_string(i));
    for (int i = 0; i < 3; ++i) frame(Tab::Output);
    EXPECT_FLOAT_EQ(area->Scroll.y, 40.0f);
}

// A jump holds its scroll for four frames from the one that takes it, so
// the line stays about the fourth shown while the editor takes the focus:
// scrolled away before each of them, the area is put back; the fifth frame
// leaves it alone.
TEST_F(StudioViewerFrames, AJumpHoldsItsScrollForFourFrames) {
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "key" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    testing_support::write_file(tmp / "long.toml", text);
    ws = std::move(*::studio::Workspace::open(tmp.path()));
    const auto doc = ws.open_doc("long.toml");
    ASSERT_TRUE(doc);
    chosen_doc = *doc;
    frame(Tab::Script);
    jump = jump::Line{40};
    const auto area = [] { return drawn_area("studio-script-area"); };
    ImFont* mono = theme::font(theme::TextStyle::Monospace);
    const float row = mono ? mono->FontSize : ImGui::GetTextLineHeight();
    const float offset = scroll_for(40, row);
    ASSERT_GT(offset, 0.0f);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        if (ImGuiWindow* w = area()) w->Scroll.y = 0.0f;
        frame(Tab::Script);
        ASSERT_TRUE(area());
        EXPECT_FLOAT_EQ(area()->Scroll.y, n <= 4 ? offset : 0.0f);
    }
}

// The Script tab's row of open documents, read back from the texts a frame
// draws: a document with unsaved changes carries " (*)" until it is saved.
class StudioViewerTexts : public studio_frames::Frames, protected testing_support::ViewerState {
  protected:
    void SetUp() override {
        Frames::SetUp();
        testing_support::write_file(tmp / "package.toml", "id = \"p\"\n");
        std::filesystem::create_directories(tmp / "maps/m");
        testing_support::write_file(tmp / "maps/m/map.toml", MAP);
        ws = std::move(*::studio::Workspace::open(tmp.path()));
    }
    std::string script() {
        return texts([&] { viewer().ui(Tab::Script); });
    }
    testing_support::TempDir tmp;
};

TEST_F(StudioViewerTexts, AnUnsavedDocumentIsMarkedUntilSaved) {
    const auto map_doc = ws.open_doc("maps/m/map.toml");
    ASSERT_TRUE(map_doc);
    ASSERT_TRUE(ws.open_doc("package.toml"));
    chosen_doc = *map_doc;
    EXPECT_EQ(script().find("(*)"), std::string::npos);
    ws.docs[*map_doc].text += "# more\n";
    std::string drawn = script();
    EXPECT_NE(drawn.find("map.toml (*)"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("package.toml (*)"), std::string::npos) << drawn;
    ASSERT_TRUE(ws.save(*map_doc));
    drawn = script();
    EXPECT_NE(drawn.find("map.toml"), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("(*)"), std::string::npos) << drawn;
    EXPECT_EQ(*ws.read_text("maps/m/map.toml"), std::string(MAP) + "# more\n");
}

}  // namespace studio_viewer_test
}  // namespace
