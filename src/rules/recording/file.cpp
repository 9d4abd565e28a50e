/*
 * Writes and reads replay files: a magic and version, then records framed as kind, length and
 * payload. Writer::open creates or resumes the file on the calling thread, then starts a thread
 * whose Sink does all later writes. The Writer only queues jobs, and sync passes through the same
 * queue to learn how far the file has got. read_bytes turns the records back into segments, where
 * entries, checkpoints and battles attach to the latest segment, so record order carries meaning.
 * A resume position must fall on a record boundary, and an optional hash of the bytes before it
 * confirms the contents.
 */
#include "rules/recording/file.h"

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "record/record.h"
#include "rules/save/format.h"
#include "runtime/i18n.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <system_error>

namespace rules::recording::file {

namespace {

constexpr std::uint64_t FNV_BASIS = 14695981039346656037ull;
constexpr std::uint64_t FNV_PRIME = 1099511628211ull;

std::string os_error(int code) {
    return std::system_category().message(code);
}

// Why a replay was not opened, in the player's language.
std::string reason(const base::ReadError& e) {
    switch (e.kind) {
        case base::ReadError::Kind::NotRegular:
            return std::string(i18n::tr("not a regular file"));
        case base::ReadError::Kind::TooLong:
            return std::string(i18n::tr("the file is too long"));
        case base::ReadError::Kind::System:
            break;
    }
    return os_error(e.code);
}

// Lowest byte first whatever the machine's own order: 0x0102 in 4 bytes becomes 02 01 00 00.
// Higher bytes of the value that do not fit are dropped.
void put_le(Bytes& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The inverse of put_le. It checks no bounds, so the caller must know that `at + bytes` lies
// within the span.
std::uint64_t get_le(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t{in[at + i]} << (8 * i);
    return v;
}

Bytes file_head() {
    Bytes out(MAGIC.begin(), MAGIC.end());
    put_le(out, VERSION, 4);
    return out;
}

// The length counts the payload alone: 3 bytes of payload give the kind, 03 00 00 00 and the 3
// bytes, 8 in all. Readers step from record to record by this length.
void append_record(Bytes& out, std::uint8_t kind, std::span<const std::uint8_t> payload) {
    out.push_back(kind);
    put_le(out, payload.size(), 4);
    out.insert(out.end(), payload.begin(), payload.end());
}

// The span only views the text, so the string must outlive its use; a temporary lasts to the end
// of the full call expression.
std::span<const std::uint8_t> text_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// An owned descriptor.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    // Swapping leaves the old descriptor in the source, whose destructor closes it.
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

  private:
    int fd_;
};

// Reads exactly `n` bytes at `at`; false with errno (0 for a short read).
bool read_at(int fd, std::uint64_t at, std::uint8_t* out, std::size_t n) {
    while (n > 0) {
        // pread takes its own offset and may return fewer bytes than asked, so the loop advances
        // all three counters until the request is filled.
        const auto got = ::pread(fd, out, n, static_cast<off_t>(at));
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) {
            // End of file sets no errno, so 0 is stored to let read_error tell an early end from a
            // system error. Nothing that could change errno may come between the failure and
            // read_error.
            errno = 0;
            return false;
        }
        out += got;
        n -= static_cast<std::size_t>(got);
        at += static_cast<std::uint64_t>(got);
    }
    return true;
}

std::string read_error() {
    return errno == 0 ? std::string(i18n::tr("the file ends early")) : os_error(errno);
}

// Checks that `pos` ends a whole record of the file and, with a tag, that
// the bytes before it are the tagged ones.
base::Result<void, std::string> check_resume(const std::filesystem::path& path, std::uint64_t pos,
                                             std::optional<std::uint64_t> tag) {
    // With O_NONBLOCK, opening a pipe found at this path does not wait for a writer, and
    // O_NOFOLLOW refuses a symbolic link as the last path component.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    std::uint8_t magic[4];
    if (!fd || !read_at(fd.get(), 0, magic, 4) || std::memcmp(magic, MAGIC.data(), 4) != 0) {
        return base::err(std::string(i18n::tr("not a replay file to resume")));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return base::err(os_error(errno));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size < pos) {
        return base::err(i18n::fill(i18n::tr("the replay ends at {size}, not at {pos}"),
                                    {{"size", size}, {"pos", pos}}));
    }
    // At least one record must precede the position, so the walk below always reads a record head.
    if (pos <= FILE_HEAD) {
        return base::err(
            i18n::fill(i18n::tr("{pos} is before the replay's first block"), {{"pos", pos}}));
    }
    // Only record heads are read; payloads are stepped over. With an 8-byte file head and a 5-byte
    // record head, a first payload of 100 bytes ends at 113: position 113 is accepted, while 112
    // is passed over and reported as inside a block.
    std::uint64_t at = FILE_HEAD;
    while (at < pos) {
        std::uint8_t head[RECORD_HEAD];
        if (!read_at(fd.get(), at, head, RECORD_HEAD)) return base::err(read_error());
        at += RECORD_HEAD + get_le(head, 1, 4);
    }
    if (at > pos) return base::err(i18n::fill(i18n::tr("{pos} is inside a block"), {{"pos", pos}}));
    if (tag) {
        // A boundary can match by chance in a file whose contents differ, so the bytes before it
        // are hashed and compared too.
        auto found = tag_in(fd.get(), pos);
        if (!found) return base::err(std::move(found.error()));
        if (*found != *tag) {
            return base::err(i18n::fill(i18n::tr("the replay before {pos} is another line of play"),
                                        {{"pos", pos}}));
        }
    }
    return {};
}

// The writer thread's side of one file.
class Sink {
  public:
    Sink(Fd fd, std::uint64_t pos) : fd_(std::move(fd)), pos_(pos) {}

    void run(base::Channel<Job>& jobs, base::Channel<std::uint64_t>& replies) {
        // A waiting sync must not hang, however the thread ends.
        struct CloseReplies {
            base::Channel<std::uint64_t>& replies;
            ~CloseReplies() { replies.close(); }
        } closing{replies};
        // Jobs are taken in queue order until recv gives nothing, which is how the thread learns
        // to stop.
        while (auto job = jobs.recv()) {
            if (auto* rec = std::get_if<Record>(&*job)) {
                write(record_bytes(rec->kind, rec->payload));
            } else if (auto* st = std::get_if<State>(&*job)) {
                // Packing the state happens here, on the writer thread, so the caller does not
                // wait for it. A state that cannot be packed is left out and the following jobs go
                // on.
                auto packed = save::pack_with(st->json, STATE_LEVEL);
                if (!packed) continue;
                Bytes payload = state_head(st->stamp, st->day, st->hash);
                payload.insert(payload.end(), packed->begin(), packed->end());
                write(record_bytes(st->kind, payload));
            } else {
                // Jobs queued before the sync have been handled by now, so this is the end of the
                // last whole record on disk, even if later writes failed.
                replies.send(pos_);
            }
        }
        ::fsync(fd_.get());
        fd_.reset();
    }

  private:
    // One write call per record. A failed or short write is cut back to the
    // record's start so the records after it stay aligned; when the cut
    // fails too, nothing more is written.
    void write(const Bytes& bytes) {
        if (dead_) return;
        ssize_t done;
        do {
            done = ::pwrite(fd_.get(), bytes.data(), bytes.size(), static_cast<off_t>(pos_));
        } while (done < 0 && errno == EINTR);
        // The position moves only after a complete write, so it never points into a partial
        // record.
        if (done == static_cast<ssize_t>(bytes.size())) {
            pos_ += bytes.size();
            return;
        }
        int cut;
        do {
            cut = ::ftruncate(fd_.get(), static_cast<off_t>(pos_));
        } while (cut != 0 && errno == EINTR);
        if (cut != 0) dead_ = true;
    }

    Fd fd_;
    std::uint64_t pos_;
    bool dead_ = false;
};

}  // namespace

// Head and payload share one buffer, which lets the sink put a record down with a single write.
Bytes record_bytes(std::uint8_t kind, std::span<const std::uint8_t> payload) {
    Bytes out;
    out.reserve(RECORD_HEAD + payload.size());
    append_record(out, kind, payload);
    return out;
}

// Fixed layout of 28 bytes: stretch at 0, ask at 8, day at 12, hash at 20. read_bytes takes the
// fields from the same offsets, so both must change together.
Bytes state_head(Stamp stamp, std::uint64_t day, std::uint64_t hash) {
    Bytes out;
    out.reserve(STATE_HEAD);
    put_le(out, stamp.stretch, 8);
    put_le(out, stamp.ask, 4);
    put_le(out, day, 8);
    put_le(out, hash, 8);
    return out;
}

base::Result<Writer, std::string> Writer::open(const std::filesystem::path& path,
                                               const header::ReplayHeader& head,
                                               std::optional<std::uint64_t> resume,
                                               std::optional<std::uint64_t> tag) {
    if (resume) {
        // The check comes before the file is opened for writing, so a refused file keeps its
        // contents.
        if (auto ok = check_resume(path, *resume, tag); !ok) return base::err(ok.error());
    }
    std::error_code ec;
    // A bare file name has no parent, and there is then no directory to create.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return base::err(ec.message());
    }
    // A new file is never opened over an old one, so no stale tail follows it.
    const int flags = O_RDWR | (resume ? 0 : O_CREAT | O_EXCL);
    Fd fd(base::open_in_place(path.c_str(), flags, 0644));
    if (!fd) return base::err(os_error(errno));
    std::uint64_t pos = 0;
    if (resume) {
        // Records after the resume point are discarded, so new ones follow directly on the kept
        // part.
        if (::ftruncate(fd.get(), static_cast<off_t>(*resume)) != 0) {
            return base::err(os_error(errno));
        }
        pos = *resume;
    } else {
        // The file head and header record are written before the thread starts, so a failure here
        // reaches the caller as an error instead of being lost on the writer's side.
        Bytes start = file_head();
        append_record(start, HEAD, text_bytes(record::to_text(head)));
        ssize_t done;
        do {
            done = ::pwrite(fd.get(), start.data(), start.size(), 0);
        } while (done < 0 && errno == EINTR);
        if (done != static_cast<ssize_t>(start.size())) {
            // A short write sets no errno and is reported as a full disk. The text is made before
            // unlink, which may change errno.
            const std::string why = done < 0 ? os_error(errno) : os_error(ENOSPC);
            ::unlink(path.c_str());
            return base::err(why);
        }
        pos = start.size();
    }

    Writer w;
    w.jobs_ = base::make_channel<Job>();
    w.replies_ = base::make_channel<std::uint64_t>();
    w.path_ = path;
    auto sink = std::make_shared<Sink>(std::move(fd), pos);
    // The thread holds its own handles to the sink and both channels, so it does not depend on the
    // Writer object's address and the Writer can be moved while it runs.
    auto spawned = base::try_spawn("replay-writer", [sink, jobs = w.jobs_, replies = w.replies_] {
        sink->run(*jobs, *replies);
    });
    if (!spawned) return base::err(std::move(spawned.error()));
    w.thread_ = std::move(*spawned);
    return w;
}

Writer& Writer::operator=(Writer&& o) noexcept {
    if (this != &o) {
        // The current file is completed and its thread joined before the members are replaced.
        finish();
        jobs_ = std::move(o.jobs_);
        replies_ = std::move(o.replies_);
        path_ = std::move(o.path_);
        thread_ = std::move(o.thread_);
    }
    return *this;
}

Writer::~Writer() {
    finish();
}

// Closing the queue ends the sink's loop; joining first would wait forever. The channels are
// released only once the thread is done. A second call, or one on a Writer that was never opened,
// finds nothing to do.
void Writer::finish() {
    if (jobs_) jobs_->close();
    if (thread_.joinable()) (void)thread_.join();
    jobs_.reset();
    replies_.reset();
}

// Without a queue, as after finish, the job is dropped silently.
void Writer::send(Job job) {
    if (jobs_) jobs_->send(std::move(job));
}

void Writer::battle(const battle_start::BattleStart& start) {
    const std::string json = record::to_text(start);
    send(Record{BATTLE, Bytes(json.begin(), json.end())});
}

// Blocks until the writer thread reaches this request. The result is 0 when there is no queue, the
// queue refuses the request or the thread ends without replying; a real position is never 0, since
// the file head precedes it.
std::uint64_t Writer::sync() {
    if (!jobs_ || !jobs_->send(Sync{})) return 0;
    return replies_->recv().value_or(0);
}

base::Result<ReplayFile, std::string> read_bytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < FILE_HEAD || !std::equal(MAGIC.begin(), MAGIC.end(), bytes.begin())) {
        return base::err(std::string(i18n::tr("not a replay file")));
    }
    const auto version = get_le(bytes, 4, 4);
    if (version != VERSION)
        return base::err(i18n::fill(i18n::tr("a replay of format {n}"), {{"n", version}}));

    ReplayFile out;
    bool has_head = false;
    std::size_t at = FILE_HEAD;
    // `at` never exceeds the size, so the subtraction cannot wrap. Fewer bytes than a record head
    // end the reading.
    while (bytes.size() - at >= RECORD_HEAD) {
        const std::uint8_t kind = bytes[at];
        const auto len = get_le(bytes, at + 1, 4);
        // A record cut off by the end of the file, or one of an unknown kind, stops the reading
        // without an error, and what came before is kept. With 20 bytes left and a 5-byte head, a
        // length of 15 fits and 16 does not. A whole record with bad contents, by contrast, fails
        // the entire read.
        if (len > bytes.size() - at - RECORD_HEAD || kind < HEAD || kind > BATTLE) break;
        const auto payload = bytes.subspan(at + RECORD_HEAD, len);
        switch (kind) {
            case HEAD: {
                auto head = record::from_text<header::ReplayHeader>(std::string_view(
                    reinterpret_cast<const char*>(payload.data()), payload.size()));
                if (!head) return base::err(record::message(head.error()));
                out.head = std::move(*head);
                has_head = true;
                break;
            }
            case CHECKPOINT:
            case SEGMENT: {
                if (payload.size() < STATE_HEAD) {
                    return base::err(std::string(i18n::tr("a keyframe without its head")));
                }
                const Stamp stamp{get_le(payload, 0, 8),
                                  static_cast<std::uint32_t>(get_le(payload, 8, 4))};
                const auto day = get_le(payload, 12, 8);
                const auto hash = get_le(payload, 20, 8);
                Bytes snapshot(payload.begin() + STATE_HEAD, payload.end());
                if (kind == SEGMENT) {
                    Segment seg;
                    seg.snapshot = std::move(snapshot);
                    seg.stamp = stamp;
                    seg.day = day;
                    seg.hash = hash;
                    out.segments.push_back(std::move(seg));
                    break;
                }
                if (out.segments.empty()) {
                    return base::err(std::string(i18n::tr("a checkpoint before any segment")));
                }
                auto& seg = out.segments.back();
                // A checkpoint also becomes a hash entry in the segment. It is added before the
                // keyframe, whose count therefore includes it: after 10 entries the hash takes
                // index 10 and the keyframe stores 11.
                seg.entries.push_back(Entry{stream::StateHash{hash}, stamp});
                seg.keyframes.push_back(
                    Keyframe{std::move(snapshot), stamp, day, hash, seg.entries.size()});
                break;
            }
            case ENTRIES: {
                if (out.segments.empty()) {
                    return base::err(std::string(i18n::tr("entries before any segment")));
                }
                auto entries = stream::decode(payload);
                if (!entries) return base::err(std::move(entries.error()));
                auto& list = out.segments.back().entries;
                // Entries may be spread over several records; each batch continues the same
                // segment's list.
                list.insert(list.end(), std::make_move_iterator(entries->begin()),
                            std::make_move_iterator(entries->end()));
                break;
            }
            case BATTLE: {
                if (out.segments.empty()) {
                    return base::err(std::string(i18n::tr("a battle before any segment")));
                }
                auto start = record::from_text<battle_start::BattleStart>(std::string_view(
                    reinterpret_cast<const char*>(payload.data()), payload.size()));
                if (!start) return base::err(record::message(start.error()));
                auto& seg = out.segments.back();
                // The battle is tied to its place by the number of entries read so far: after 7
                // entries it stores 7, the index the next entry will take.
                seg.battles.emplace_back(seg.entries.size(), std::move(*start));
                break;
            }
        }
        at += RECORD_HEAD + len;
    }
    // The end of the last whole record, which excludes any cut-off tail.
    out.end = at;
    if (!has_head) return base::err(std::string(i18n::tr("a replay without its header")));
    return out;
}

base::Result<ReplayFile, std::string> read(const std::filesystem::path& path) {
    auto bytes = base::read_regular<Bytes>(path, READ_CAP);
    if (!bytes) return base::err(reason(bytes.error()));
    return read_bytes(*bytes);
}

base::Result<std::uint64_t, std::string> tag_in(int fd, std::uint64_t pos) {
    // Near the start of the file there are fewer bytes than the span, and all of them are hashed;
    // position 0 reads nothing and gives the bare basis.
    const std::size_t n = pos < TAG_SPAN ? static_cast<std::size_t>(pos) : TAG_SPAN;
    std::uint8_t buf[TAG_SPAN];
    if (n > 0 && !read_at(fd, pos - n, buf, n)) return base::err(read_error());
    std::uint64_t h = FNV_BASIS;
    for (std::size_t i = 0; i < n; ++i) {
        // FNV-1a order, xor before multiply. Changing it, or the span, would make tags taken
        // earlier stop matching.
        h ^= buf[i];
        h *= FNV_PRIME;
    }
    return h;
}

base::Result<std::uint64_t, std::string> tag_in(const std::filesystem::path& path,
                                                std::uint64_t pos) {
    // The file may have been replaced under its writer: a pipe put there is
    // not waited on.
    struct stat st {};
    auto fd = base::open_regular(path, st, O_NOFOLLOW);
    if (!fd) return base::err(reason(fd.error()));
    return tag_in(fd->fd, pos);
}

base::Result<Bytes, std::string> cut_bytes(const header::ReplayHeader& head,
                                           const battle_start::BattleStart& start,
                                           std::span<const Entry> entries) {
    // Built wholly in memory with the same framing as the Writer's records, so no file or thread
    // is involved.
    Bytes out = file_head();
    append_record(out, HEAD, text_bytes(record::to_text(head)));
    append_record(out, BATTLE, text_bytes(record::to_text(start)));
    append_record(out, ENTRIES, stream::encode(entries));
    return out;
}

}  // namespace rules::recording::file
