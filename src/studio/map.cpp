#include "studio/map.h"

#include <algorithm>

#include "pack/load/package.h"
#include "studio/workspace.h"

namespace studio::map {

std::optional<std::string_view> map_of_file(std::string_view path) {
    if (path.size() < 5 || !path.starts_with("maps/")) return std::nullopt;
    const std::string_view rest = path.substr(5);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 >= rest.size())
        return std::nullopt;
    return rest.substr(0, slash);
}

std::vector<std::string> map_ids(const pack::load::Package& package) {
    std::vector<std::string> ids;
    for (const auto& [id, entry] : package.maps) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<std::string> choose_map(const pack::load::Package& package, std::string_view path) {
    if (const auto id = map_of_file(path); id && package.maps.count(std::string(*id)))
        return std::string(*id);
    const auto ids = map_ids(package);
    if (ids.empty()) return std::nullopt;
    return ids.front();
}

std::optional<edit::Locator> locator_of(const std::string& file, const pack::map::MapFile& map,
                                        const Selection& pick) {
    edit::Locator loc;
    loc.file = file;
    if (std::holds_alternative<Hero>(pick)) {
        loc.kind = edit::Kind::Hero;
    } else if (const auto* b = std::get_if<Building>(&pick)) {
        loc.kind = edit::Kind::Building;
        loc.id = b->id;
    } else if (const auto* a = std::get_if<Army>(&pick)) {
        loc.kind = edit::Kind::Army;
        loc.id = a->id;
    } else if (const auto* p = std::get_if<Point>(&pick)) {
        if (p->index >= map.point.size()) return std::nullopt;
        loc.kind = edit::Kind::Point;
        loc.index = p->index;
        loc.id = map.point[p->index].value.id;
    } else {
        loc.kind = edit::Kind::Object;
        loc.index = std::get<Object>(pick).index;
    }
    return loc;
}

std::optional<edit::Locator> locator_now(const Workspace& ws, const std::string& file,
                                         const pack::map::MapFile& map, const Selection& pick) {
    const bool point = std::holds_alternative<Point>(pick);
    if (point || std::holds_alternative<Object>(pick)) {
        const auto spans = ws.spans(file);
        if (!spans) return std::nullopt;
        const edit::Kind kind = point ? edit::Kind::Point : edit::Kind::Object;
        const auto n = static_cast<std::size_t>(
            std::count_if(spans->begin(), spans->end(),
                          [&](const edit::Span& s) { return s.locator.kind == kind; }));
        if (n != (point ? map.point.size() : map.object.size())) return std::nullopt;
    }
    return locator_of(file, map, pick);
}

std::optional<Selection> selection_of(const edit::Locator& loc) {
    switch (loc.kind) {
        case edit::Kind::Hero:
            return Selection(Hero{});
        case edit::Kind::Building:
            if (!loc.id) return std::nullopt;
            return Selection(Building{*loc.id});
        case edit::Kind::Army:
            if (!loc.id) return std::nullopt;
            return Selection(Army{*loc.id});
        case edit::Kind::Point:
            return Selection(Point{loc.index});
        case edit::Kind::Object:
            return Selection(Object{loc.index});
    }
    return std::nullopt;
}

std::optional<pack::map::Cell> cell_of(const pack::map::MapFile& map, const Selection& pick) {
    if (std::holds_alternative<Hero>(pick)) return map.hero.cell;
    if (const auto* b = std::get_if<Building>(&pick)) {
        for (const auto& e : map.building)
            if (e.value.id == b->id) return e.value.cell;
        return std::nullopt;
    }
    if (const auto* a = std::get_if<Army>(&pick)) {
        for (const auto& e : map.army)
            if (e.value.id == a->id) return e.value.cell;
        return std::nullopt;
    }
    if (const auto* p = std::get_if<Point>(&pick)) {
        if (p->index >= map.point.size()) return std::nullopt;
        return map.point[p->index].value.cell;
    }
    const std::size_t i = std::get<Object>(pick).index;
    if (i >= map.object.size()) return std::nullopt;
    return map.object[i].value.cell;
}

std::optional<std::pair<float, float>> centre_of(const pack::map::MapFile& map,
                                                 const Selection& pick) {
    const auto cell = cell_of(map, pick);
    if (!cell) return std::nullopt;
    return std::pair{static_cast<float>(cell->x) + 0.5f, static_cast<float>(cell->y) + 0.5f};
}

std::vector<geometry::CellRect> footprint_rects(std::int32_t x, std::int32_t y, std::int32_t w,
                                                std::int32_t h) {
    const std::int64_t width = std::max(w, 1), height = std::max(h, 1);
    const std::int64_t rows = height < width ? height + 1 : height;
    std::vector<geometry::CellRect> out;
    if (width < 1 || rows < 1) return out;
    const auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    for (std::int64_t r = y - rows + 1; r <= y; ++r)
        out.push_back({clamp(x - width + 1), clamp(r), x, clamp(r)});
    return out;
}

namespace {

// The backquoted name right after the first `marker`; to the end of the
// message when the closing backquote is missing; none when empty.
std::optional<std::string> quoted_after(std::string_view message, std::string_view marker) {
    const std::size_t at = message.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t q = at + marker.size();
    if (q >= message.size() || message[q] != '`') return std::nullopt;
    const std::size_t end = message.find('`', q + 1);
    const std::string_view name =
        message.substr(q + 1, end == std::string_view::npos ? std::string_view::npos : end - q - 1);
    if (name.empty()) return std::nullopt;
    return std::string(name);
}

// The 1-based line of byte `at` over the line starts.
std::uint32_t line_of(const std::vector<std::size_t>& starts, std::size_t at) {
    return static_cast<std::uint32_t>(std::upper_bound(starts.begin(), starts.end(), at) -
                                      starts.begin());
}

std::vector<Selection> targets_in(const pack::diag::Diagnostic& d, const std::string& file,
                                  const std::vector<std::size_t>& starts,
                                  std::span<const edit::Span> spans) {
    std::vector<Selection> out;
    if (d.file == file && d.line) {
        for (const edit::Span& s : spans) {
            const std::uint32_t first = line_of(starts, s.start);
            const std::uint32_t last =
                line_of(starts, std::max(s.end == 0 ? 0 : s.end - 1, s.start));
            if (first > *d.line || *d.line > last) continue;
            // The pick by the rule of `selection_of`, made in place.
            switch (s.locator.kind) {
                case edit::Kind::Hero:
                    out.emplace_back(Hero{});
                    break;
                case edit::Kind::Building:
                    if (s.locator.id) out.emplace_back(Building{*s.locator.id});
                    break;
                case edit::Kind::Army:
                    if (s.locator.id) out.emplace_back(Army{*s.locator.id});
                    break;
                case edit::Kind::Point:
                    out.emplace_back(Point{s.locator.index});
                    break;
                case edit::Kind::Object:
                    out.emplace_back(Object{s.locator.index});
                    break;
            }
        }
    }
    if (auto name = quoted_after(d.message, "overlaps building "))
        out.push_back(Building{std::move(*name)});
    if (d.file == file && !d.line) {
        if (auto b = quoted_after(d.message, "building "))
            out.push_back(Building{std::move(*b)});
        else if (auto a = quoted_after(d.message, "army "))
            out.push_back(Army{std::move(*a)});
    }
    return out;
}

std::vector<std::size_t> line_starts(std::string_view text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') starts.push_back(i + 1);
    return starts;
}

}  // namespace

std::vector<Selection> targets(const pack::diag::Diagnostic& d, const std::string& file,
                               std::string_view text, std::span<const edit::Span> spans) {
    return targets_in(d, file, line_starts(text), spans);
}

std::vector<Mark> marks(const std::string& file, std::string_view text,
                        std::span<const edit::Span> spans,
                        std::span<const pack::diag::Diagnostic> diagnostics) {
    const auto starts = line_starts(text);
    std::vector<Mark> out;
    for (const pack::diag::Diagnostic& d : diagnostics)
        for (Selection& t : targets_in(d, file, starts, spans))
            out.push_back(
                Mark{std::move(t), d.message, d.severity == pack::diag::Severity::Warning});
    return out;
}

bool MapView::show(const std::string& map) {
    if (shown_ == map) return false;
    shown_ = map;
    return true;
}

const View* MapView::current() const {
    if (!shown_ || !view_ || view_->map != *shown_) return nullptr;
    return &*view_;
}

bool MapView::patch_terrain(std::span<const TerrainCell> cells) {
    if (current() == nullptr) return false;
    ka::kam::Scenario& s = view_->compiled.scenario;
    const std::uint64_t w = s.header.width;
    const std::uint64_t h = s.header.height;
    bool any = false;
    for (const TerrainCell& c : cells) {
        if (c.x < 0 || c.y < 0 || std::uint64_t(c.x) >= w || std::uint64_t(c.y) >= h) continue;
        const std::uint64_t at = std::uint64_t(c.y) * w + std::uint64_t(c.x);
        if (at >= s.terrain.size()) continue;
        s.terrain[at] = c.code;
        any = true;
    }
    if (!any) return false;
    ++counters_.first;
    view_->revision.first = counters_.first;
    return true;
}

std::vector<pack::diag::Diagnostic> MapView::install(const std::string& map,
                                                     build::CompileResult result) {
    if (!shown_ || *shown_ != map) return {};
    if (auto* problems = std::get_if<std::vector<pack::diag::Diagnostic>>(&result))
        return std::move(*problems);
    ++counters_.first;
    ++counters_.second;
    view_ = View{map, std::move(std::get<build::Compiled>(result)), counters_};
    return {};
}

}  // namespace studio::map
