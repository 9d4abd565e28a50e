/*
 * Records capturable objects once their key has held for two passes in a row, then redraws them
 * from static buffers. begin picks the mode, Pass::object is called for the list's entries in
 * order, and finish turns the captures into a Record in STORE. Later passes with that key follow
 * the steps plan derives from the record: a run's first piece is drawn live, the next ones are
 * skipped, and the last entry issues one static draw for them. A run whose first piece no longer
 * has the recorded state is drawn live throughout.
 */
#include "ui/draw/static_draw.h"

#include <cstdio>

#include "gfx/draw.h"
#include "gfx/window.h"
#include "runtime/lab.h"
#include "ui/draw/sharp_retain.h"

namespace ui::static_draw {

namespace {

class WindowTarget final : public Target {
  public:
    gfx::Batcher& batcher() override { return gfx::batcher(); }
    gfx::StaticGeometry upload(std::span<const gfx::Vertex> vertices,
                               std::span<const std::uint16_t> indices) override {
        return gfx::StaticGeometry::make(vertices, indices);
    }
    void release(const gfx::StaticGeometry& geometry) override {
        gfx::StaticGeometry::destroy(geometry);
    }
};

// Buffers are not destroyed here, since draws already queued in this epoch may still refer to
// them; begin releases them once the batcher's epoch has moved on.
void retire(Store& store, Record& record, std::uint64_t epoch) {
    for (const gfx::StaticGeometry& g : record.geometries) store.retired.emplace_back(epoch, g);
    record.geometries.clear();
}

// Whether the entry may take part in a run: its piece, or none for Empty.
enum class Test : std::uint8_t { Fails, Empty, Piece };

// The entry's piece, or none for an Empty span; false when the entry may
// not take part in a run.
bool test(std::span<const Span> spans, const Entry& entry, const span::Piece*& piece) {
    piece = nullptr;
    if (!entry.capturable || entry.object >= spans.size()) return false;
    const Span& s = spans[entry.object];
    piece = std::get_if<span::Piece>(&s);
    return piece != nullptr || std::holds_alternative<span::Empty>(s);
}

}  // namespace

Target& window_target() {
    static WindowTarget target;
    return target;
}

// A run joins pieces of one state and chunk whose index ranges touch; Empty entries may lie
// between them, while a failing entry ends the run. For pieces at indices 0, 6 and 12, six each,
// with an Empty after the first, the steps are Begin, Inside, Inside and End with the range 6 to
// 18.
std::vector<Step> plan(std::span<const Span> spans, std::span<const Entry> list) {
    std::vector<Step> steps(list.size(), step::Live{});
    std::uint32_t run = 0;
    std::size_t i = 0;
    while (i < list.size()) {
        const span::Piece* piece = nullptr;
        if (!test(spans, list[i], piece)) {
            ++i;
            continue;
        }
        // The run's first member's position, its first, second and last
        // members and their count.
        std::size_t first_at = 0;
        const span::Piece* first = nullptr;
        const span::Piece* second = nullptr;
        const span::Piece* last = nullptr;
        std::size_t members = 0;
        std::size_t j = i;
        for (; j < list.size(); ++j) {
            if (!test(spans, list[j], piece)) break;
            if (piece == nullptr) continue;
            if (members != 0 && (piece->state != last->state || piece->chunk != last->chunk ||
                                 piece->first != last->first + last->count)) {
                // The mismatching piece is not consumed: j becomes the next i, so it can open a
                // run of its own.
                break;
            }
            if (members == 0) {
                // Empties ahead of the first piece stay Live; Begin has to sit on an entry that
                // really draws, because its state is checked.
                first_at = j;
                first = piece;
            }
            if (members == 1) {
                second = piece;
            }
            last = piece;
            ++members;
        }
        // A lone piece stays Live, as Begin draws the first piece anyway and nothing would be left
        // for the static draw.
        if (members >= 2) {
            steps[first_at] = step::Begin{run, first->state};
            for (std::size_t k = first_at + 1; k + 1 < j; ++k) steps[k] = step::Inside{run};
            // The range starts at the second piece because the first was drawn live. With trailing
            // Empties, End falls on the last of them rather than on a piece.
            steps[j - 1] = step::End{run, first->chunk, second->first, last->first + last->count};
            ++run;
        }
        // An entry that neither fails nor starts a run is passed by.
        i = j == i ? i + 1 : j;
    }
    return steps;
}

Pass::Pass(Mode mode, Target& target) : mode_(std::move(mode)), target_(&target) {
    if (const auto* replaying = std::get_if<mode::Replaying>(&mode_)) {
        if (replaying->steps) {
            // The raw pointer stays valid when the Pass is moved, since the shared vector held in
            // mode_ does not move. In the other modes the count stays 0 and no position has a
            // step.
            steps_ = replaying->steps->data();
            step_count_ = replaying->steps->size();
        }
    }
}

namespace {

bool same_key(const Key& key, std::span<const std::uint64_t> list, std::uint8_t byte) {
    return key.byte == byte &&
           std::equal(key.list.begin(), key.list.end(), list.begin(), list.end());
}

// The record's steps for the list: planned again only when the list differs
// from the one they were planned for.
std::shared_ptr<const std::vector<Step>> steps_for(Record& record, std::span<const Entry> list) {
    if (!record.planned || !std::equal(list.begin(), list.end(), record.planned_for.begin(),
                                       record.planned_for.end())) {
        // A fresh vector is made rather than the old one edited, so a Pass still holding the
        // earlier steps is unaffected.
        record.planned = std::make_shared<const std::vector<Step>>(plan(record.spans, list));
        record.planned_for.assign(list.begin(), list.end());
    }
    return record.planned;
}

}  // namespace

// An unchanged key gives Settling, then Recording, then Replaying once finish has stored the
// record. A view that changes every frame stays in Settling and never pays for a recording.
Pass begin(std::optional<std::span<const std::uint64_t>> key, std::uint8_t key_byte,
           std::span<const Entry> list, bool veto, Target& target) {
    Store& store = STORE.slot();
    if (!key || veto || !lab::static_draw() || lab::replay_floor() ||
        sharp::retain::switched_on()) {
        // Forgetting the key makes recording wait for two matching passes again. The record itself
        // is kept, so a return to its key replays at once.
        store.last_key.reset();
        return Pass(mode::Off{}, target);
    }
    const std::uint64_t epoch = target.batcher().epoch();
    std::erase_if(store.retired, [&](const auto& entry) {
        // Buffers retired in the current epoch are held back; only those from earlier epochs are
        // released.
        if (entry.first >= epoch) return false;
        target.release(entry.second);
        return true;
    });
    // This must be computed before last_key is overwritten, or every pass would look settled.
    const bool same_as_last = store.last_key && same_key(*store.last_key, *key, key_byte);
    if (!same_as_last) store.last_key = Key{{key->begin(), key->end()}, key_byte};
    if (store.record) {
        if (same_key(store.record->key, *key, key_byte)) {
            return Pass(mode::Replaying{steps_for(*store.record, list)}, target);
        }
        retire(store, *store.record, epoch);
        store.record.reset();
    }
    if (same_as_last) return Pass(mode::Recording{*store.last_key, {}}, target);
    return Pass(mode::Settling{}, target);
}

void Pass::object_with(std::size_t position, bool capturable, std::uint32_t object, DrawRef draw) {
    gfx::Batcher& batcher = target_->batcher();
    if (auto* recording = std::get_if<mode::Recording>(&mode_)) {
        if (!capturable) {
            draw();
            return;
        }
        // The break keeps the object from being merged into the preceding draw call, so that its
        // own share shows up as exactly one new call.
        batcher.set_break();
        const gfx::BatchMark before = batcher.mark();
        draw();
        const gfx::BatchMark after = batcher.mark();
        Capture result = capture::Refused{};
        // Marks from different epochs cannot be compared, so the object is refused and will be
        // drawn live.
        if (after.epoch != before.epoch) {
            result = capture::Refused{};
        } else if (after.draw_calls == before.draw_calls && after.vertices == before.vertices &&
                   after.indices == before.indices) {
            // An object that added more than one call matches neither this case nor the one above
            // and stays Refused, because a piece can hold only one state.
            result = capture::Empty{};
        } else if (after.draw_calls == before.draw_calls + 1 && after.indices != before.indices) {
            auto state = batcher.draw_state(after.draw_calls - 1);
            auto span = batcher.batch_span(before, after);
            if (state && span) {
                auto piece = std::make_unique<Captured>();
                piece->state = std::move(*state);
                piece->vertices.assign(span->first.begin(), span->first.end());
                piece->indices.assign(span->second.begin(), span->second.end());
                result = capture::Taken{std::move(piece)};
            }
        }
        recording->captures.emplace_back(object, std::move(result));
        return;
    }
    if (position >= step_count_) {
        draw();
        return;
    }
    const Step& s = steps_[position];
    if (const auto* begin = std::get_if<step::Begin>(&s)) {
        const gfx::BatchMark before = batcher.mark();
        draw();
        const gfx::BatchMark after = batcher.mark();
        // The live draw doubles as a test of the record. Only the state is compared, not the
        // vertices, so whatever alters a decoration's geometry has to be part of the key.
        bool valid =
            after.draw_calls > 0 && after.vertices > before.vertices && after.epoch == before.epoch;
        if (valid) {
            const Store& store = STORE.slot();
            const auto state = batcher.draw_state(after.draw_calls - 1);
            valid = store.record && begin->state < store.record->states.size() && state &&
                    *state == store.record->states[begin->state];
        }
        // One value is enough because runs follow each other without overlapping, provided objects
        // arrive in list order.
        if (!valid) broken_run_ = begin->run;
        return;
    }
    if (const auto* inside = std::get_if<step::Inside>(&s)) {
        // Reached only for a broken run, as the inline object() has already returned for an intact
        // one.
        if (broken_run_ == inside->run) draw();
        return;
    }
    if (const auto* end = std::get_if<step::End>(&s)) {
        if (broken_run_ == end->run) {
            draw();
            return;
        }
        const Store& store = STORE.slot();
        if (!store.record || end->chunk >= store.record->geometries.size()) {
            draw();
            return;
        }
        // The skipped entries drew nothing, so the batcher's last call is still the one Begin
        // verified, and its texture is passed on.
        batcher.draw_static(store.record->geometries[end->chunk], end->first, end->end,
                            batcher.calls().empty() ? 0 : batcher.calls().back().texture);
        return;
    }
    draw();
}

void Pass::finish(std::size_t object_count) {
    auto* recording = std::get_if<mode::Recording>(&mode_);
    if (recording == nullptr) return;
    // Spans start as Refused, so objects that were never captured keep being drawn live.
    Record record{recording->key, std::vector<Span>(object_count, span::Refused{}), {}, {}};
    struct Chunk {
        std::vector<gfx::Vertex> vertices;
        std::vector<std::uint16_t> indices;
    };
    std::vector<Chunk> chunks;
    // Captures are appended in drawing order, which gives neighbouring pieces the touching index
    // ranges that plan looks for.
    for (auto& [index, capture] : recording->captures) {
        if (index >= object_count) continue;
        if (std::holds_alternative<capture::Empty>(capture)) {
            record.spans[index] = span::Empty{};
            continue;
        }
        auto* taken = std::get_if<capture::Taken>(&capture);
        if (taken == nullptr || !taken->piece) continue;
        const Captured& piece = *taken->piece;
        if (piece.indices.empty() || piece.vertices.size() > CHUNK_VERTICES) continue;
        std::uint32_t state = 0;
        while (state < record.states.size() && !(record.states[state] == piece.state)) ++state;
        // Equal states share one index, letting plan compare numbers instead of whole states.
        if (state == record.states.size()) record.states.push_back(piece.state);
        if (chunks.empty() ||
            chunks.back().vertices.size() + piece.vertices.size() > CHUNK_VERTICES) {
            chunks.emplace_back();
        }
        Chunk& chunk = chunks.back();
        const auto base = static_cast<std::uint16_t>(chunk.vertices.size());
        record.spans[index] = span::Piece{state, static_cast<std::uint32_t>(chunks.size() - 1),
                                          static_cast<std::uint32_t>(chunk.indices.size()),
                                          static_cast<std::uint32_t>(piece.indices.size())};
        chunk.vertices.insert(chunk.vertices.end(), piece.vertices.begin(), piece.vertices.end());
        for (std::uint16_t i : piece.indices) {
            chunk.indices.push_back(static_cast<std::uint16_t>(i + base));
        }
    }
    std::size_t pieces = 0;
    std::size_t vertices = 0;
    std::size_t indices = 0;
    for (const Span& s : record.spans) pieces += std::holds_alternative<span::Piece>(s) ? 1 : 0;
    for (const Chunk& chunk : chunks) {
        record.geometries.push_back(target_->upload(chunk.vertices, chunk.indices));
        vertices += chunk.vertices.size();
        indices += chunk.indices.size();
    }
    std::fprintf(stderr,
                 "static draw: recorded decorations=%zu states=%zu chunks=%zu vertices=%zu "
                 "indices=%zu\n",
                 pieces, record.states.size(), chunks.size(), vertices, indices);
    Store& store = STORE.slot();
    const std::uint64_t epoch = target_->batcher().epoch();
    if (store.record) retire(store, *store.record, epoch);
    store.record = std::move(record);
    // Cleared last, since the captures read above live inside mode_. A second finish then does
    // nothing, and later objects are drawn live.
    mode_ = mode::Off{};
    steps_ = nullptr;
    step_count_ = 0;
}

}  // namespace ui::static_draw
