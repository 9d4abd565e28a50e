/*
 * Keeps a list of items in memory in step with one file per item on disk. open() rebuilds the list
 * from the files; after that the list decides what is queued, and body() goes back to the disk for
 * the bytes. push() and reschedule() write the file before they touch the list, so a failed write
 * leaves no entry without its file. The list stays ordered by number, which is what lets push()
 * find the oldest item from the front.
 */
#include "telemetry/queue.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "record/record.h"

namespace telemetry::queue {
namespace {

namespace fs = std::filesystem;

// These keys are the on-disk format. open() deletes an item whose header does not read as a Meta,
// so renaming a key can cost the items already queued.
constexpr auto META = record::table<Meta>(
    "Meta", record::key("seq", &Meta::seq).or_default(), record::key("path", &Meta::path),
    record::key("class", &Meta::klass), record::key("header", &Meta::header).omit_empty(),
    record::key("token", &Meta::token).omit_empty(),
    record::key("after", &Meta::after).omit_empty(),
    record::key("tries", &Meta::tries).or_default(),
    record::key("not_before", &Meta::not_before).or_default());

// A file that cannot be removed is left behind without a report, and the next open() may list it
// again.
void delete_quietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

void to_json(record::Writer& out, const Meta& v) {
    META.write(out, v);
}
bool from_json(record::Reader& in, Meta& v) {
    return META.read(in, v);
}

std::string describe(const PushError& error) {
    if (const auto* big = std::get_if<TooBig>(&error)) {
        return "TooBig { len: " + std::to_string(big->len) + ", cap: " + std::to_string(big->cap) +
               " }";
    }
    return "Io(\"" + std::get<Io>(error).text + "\")";
}

// Twenty digits hold the largest 64-bit number, so names sort in the same order as the numbers.
std::string file_name(std::uint64_t seq) {
    char name[32];
    std::snprintf(name, sizeof name, "%020llu.item", static_cast<unsigned long long>(seq));
    return name;
}

base::Result<Queue, std::string> Queue::open(const fs::path& folder, std::uint64_t cap) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return base::err(folder.string() + ": " + error.message());
    Queue queue(folder, cap);
    fs::directory_iterator entries(folder, error);
    if (error) return base::err(folder.string() + ": " + error.message());
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) break;
        const fs::path file = entries->path();
        if (file.extension() != ".item") continue;
        // No item is pushed past the queue's cap; a pipe or a folder at its
        // name is refused without waiting.
        auto bytes = base::read_text(file, cap);
        if (!bytes) {
            delete_quietly(file);
            continue;
        }
        const auto line_end = bytes->find('\n');
        if (line_end == std::string::npos) {
            delete_quietly(file);
            continue;
        }
        auto meta = record::from_text<Meta>(std::string_view(*bytes).substr(0, line_end));
        if (!meta) {
            delete_quietly(file);
            continue;
        }
        std::error_code size_error;
        const auto size = fs::file_size(file, size_error);
        // An unknown size counts as 0: the item stays queued but adds nothing to the total that
        // push() holds against the cap.
        queue.items_.push_back(Item{std::move(*meta), size_error ? 0 : size});
    }
    // Directory order is unspecified, and push() relies on the oldest item being first.
    std::stable_sort(queue.items_.begin(), queue.items_.end(),
                     [](const Item& a, const Item& b) { return a.meta.seq < b.meta.seq; });
    // With items 3 and 7 on disk the next number is 8. An empty folder starts at 1 again, so
    // numbers can repeat from one run to the next.
    queue.next_ = queue.items_.empty() ? 1 : queue.items_.back().meta.seq + 1;
    return queue;
}

// The first line feed separates header from body. JSON escapes line feeds inside strings, so the
// header cannot contain one, while the body may hold any bytes. `written` is set only on success.
base::Result<void, std::string> Queue::write_item(const Meta& meta,
                                                  std::span<const std::uint8_t> body,
                                                  std::uint64_t& written) const {
    std::string bytes = record::to_text(meta);
    bytes.push_back('\n');
    bytes.append(reinterpret_cast<const char*>(body.data()), body.size());
    // Not flushed to disk: a file cut by a power loss is judged by its
    // header line when the queue is opened again.
    auto put = base::write_atomically(folder_ / file_name(meta.seq), bytes, {.sync = false});
    if (!put) return base::err(put.error().text);
    written = bytes.size();
    return {};
}

base::Result<std::uint64_t, PushError> Queue::push(Meta meta, std::span<const std::uint8_t> body) {
    // Measured before the number is assigned, so the real header can be longer: going from seq 0
    // to 12345 takes at least four more bytes.
    const std::uint64_t size = record::to_text(meta).size() + 1 + body.size();
    if (size > cap_) return base::err(PushError{TooBig{size, cap_}});
    // An item that follows another never pushes out an item others follow
    // (a crash save keeps its report and every other queued report).
    const bool keeps_followed = meta.after.has_value();
    if (keeps_followed) {
        // Adds up what may not be dropped, before anything is written. With a cap of 100, a report
        // with a token of 30 and another item of 50, a save of 60 gives 90 and is accepted, and
        // the item of 50 is dropped later. A save of 80 gives 110 and is refused, with the queue
        // unchanged.
        std::uint64_t kept = size;
        for (const Item& item : items_)
            if (item.meta.token) kept += item.size;
        if (kept > cap_) return base::err(PushError{TooBig{kept, cap_}});
    }
    // The number is used up even if the write fails, so it is not given out twice by this object.
    meta.seq = next_++;
    std::uint64_t written = 0;
    if (auto put = write_item(meta, body, written); !put) {
        delete_quietly(folder_ / file_name(meta.seq));
        return base::err(PushError{Io{put.error()}});
    }
    const std::uint64_t seq = meta.seq;
    items_.push_back(Item{std::move(meta), written});
    auto total = [&] {
        std::uint64_t sum = 0;
        for (const Item& item : items_) sum += item.size;
        return sum;
    };
    while (total() > cap_) {
        // The search stops before the last entry, so the item just pushed is not dropped. Without
        // `after` the predicate accepts the front item at once, token or not.
        const auto oldest = std::find_if(items_.begin(), items_.end() - 1, [&](const Item& item) {
            return !keeps_followed || !item.meta.token;
        });
        if (oldest == items_.end() - 1) break;  // the header's estimate was short
        delete_quietly(folder_ / file_name(oldest->meta.seq));
        items_.erase(oldest);
    }
    return seq;
}

base::Result<Bytes, std::string> Queue::body(std::uint64_t seq) const {
    const fs::path file = folder_ / file_name(seq);
    auto bytes = base::read_regular(file, cap_);
    if (!bytes) return base::err(file.string() + ": " + bytes.error().text());
    const auto line_end = bytes->find('\n');
    if (line_end == std::string::npos) return base::err(std::string("no header"));
    return Bytes(bytes->begin() + static_cast<std::ptrdiff_t>(line_end) + 1, bytes->end());
}

void Queue::remove(std::uint64_t seq) {
    const auto at = std::find_if(items_.begin(), items_.end(),
                                 [&](const Item& item) { return item.meta.seq == seq; });
    if (at == items_.end()) return;
    items_.erase(at);
    delete_quietly(folder_ / file_name(seq));
}

// The whole file is rewritten, since a header of another length would shift the body. The entry in
// memory changes only after the write succeeds, so on failure the old tries, time and size stay in
// force.
base::Result<void, std::string> Queue::reschedule(std::uint64_t seq, std::uint32_t tries,
                                                  std::uint64_t not_before) {
    const auto at = std::find_if(items_.begin(), items_.end(),
                                 [&](const Item& item) { return item.meta.seq == seq; });
    if (at == items_.end()) return {};
    auto kept = body(seq);
    if (!kept) return base::err(kept.error());
    Meta meta = at->meta;
    meta.tries = tries;
    meta.not_before = not_before;
    std::uint64_t written = 0;
    if (auto put = write_item(meta, *kept, written); !put) return put;
    at->meta = std::move(meta);
    at->size = written;
    return {};
}

void Queue::purge_consent() {
    // The numbers are gathered first because remove() erases from items_, which would invalidate
    // the iterators of a loop over it.
    std::vector<std::uint64_t> doomed;
    for (const Item& item : items_) {
        if (item.meta.klass == Class::Consent) doomed.push_back(item.meta.seq);
    }
    for (const std::uint64_t seq : doomed) remove(seq);
}

void Queue::purge_all() {
    std::vector<std::uint64_t> doomed;
    for (const Item& item : items_) doomed.push_back(item.meta.seq);
    for (const std::uint64_t seq : doomed) remove(seq);
}

}  // namespace telemetry::queue
