/*
 * Runs curl for small documents and turns its exit code, output and headers into a body or an
 * error text. `fetch` and `fetch_cached` wait for the host, build a command, run it and report the
 * outcome to the host record; `post` skips both host steps. A run goes through `run_curl`, or
 * through the polling `run_curl_watched` when there is a size limit or a cancel question. For a
 * conditional GET the headers share standard output with the body, and `read_conditional` parts
 * them before the kept copy is used or replaced.
 */
#include "net/http/requests.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "base/atomic_file.h"
#include "base/regular_file.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "net/decimal.h"
#include "net/http/curl.h"
#include "net/http/process.h"
#include "net/mirror/pauses.h"
#include "record/record.h"
#include "runtime/diag.h"

namespace update {
namespace {

// One table drives both `to_json` and `from_json`, so the written and the read form cannot drift
// apart.
constexpr auto STORED_COPY = record::table<StoredCopy>(
    "StoredCopy", record::key("url", &StoredCopy::url), record::key("etag", &StoredCopy::etag),
    record::key("last_modified", &StoredCopy::last_modified),
    record::key("body", &StoredCopy::body));

constexpr std::string_view NO_ANSWER = "curl: no HTTP answer";

// Stands in where the caller gave no cancel question, as calling an empty `std::function` throws.
bool never_stop() {
    return false;
}

std::string errno_text(const std::error_code& ec) {
    return ec.message();
}

void push_all(Command& command, std::initializer_list<std::string_view> args) {
    for (const auto arg : args) command.args.emplace_back(arg);
}

// The most a response's header dump is read up to.
constexpr std::uint64_t DUMP_CAP = std::uint64_t{1} << 20;
// The most a kept copy is read up to without a bound on its body: the hub's
// and the release feed's documents are far smaller.
constexpr std::uint64_t COPY_BODY_CAP = std::uint64_t{16} << 20;

// The kept copy at `path` when it is the copy of `address`, validators
// cleaned; a body of at most `max_bytes` takes up to six bytes a byte in it
// (\u escapes) and its validators.
std::optional<StoredCopy> kept_copy(const std::filesystem::path& path, std::string_view address,
                                    std::optional<std::uint64_t> max_bytes) {
    // Without a bound the body counts as 16 MiB, so up to 96 MiB and 64 KiB are read. A larger
    // `max_bytes` is held to 64 MiB, which also keeps the multiplication by six from overflowing.
    const std::uint64_t body = std::min(max_bytes.value_or(COPY_BODY_CAP), COPY_BODY_CAP * 4);
    const auto text = base::read_regular(path, body * 6 + 65'536);
    if (!text) return std::nullopt;
    auto copy = record::from_text<StoredCopy>(*text);
    // The validators of another address say nothing about this document, so such a copy is treated
    // as none.
    if (!copy || copy->url != address) return std::nullopt;
    // These values came from disk and go into request header lines, where a line break would start
    // another header; cleaning drops such a value.
    auto clean = Validators::clean({std::move(copy->etag), std::move(copy->last_modified)});
    copy->etag = std::move(clean.etag);
    copy->last_modified = std::move(clean.last_modified);
    return std::move(*copy);
}

// What one header block says. Each field stays empty when its header is absent, and a repeated
// header replaces the value before it.
struct Block {
    std::optional<std::uint16_t> status;
    std::optional<std::string> etag;
    std::optional<std::string> last_modified;
    std::optional<std::uint64_t> retry_after;
};

// Runs of white space part the fields and never yield an empty one: "HTTP/1.1  200 OK" gives
// three. The fields are views into `line`, so its text must outlive them.
std::vector<std::string_view> split_white(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = std::string_view::npos;
    for (std::size_t pos = 0; pos < line.size();) {
        std::size_t next = pos;
        // `next_lossy` moves `next` past the character while `pos` stays at its start, so a field
        // ends just before the white space.
        if (base::unicode::is_white_space(base::unicode::next_lossy(line, next))) {
            if (start != std::string_view::npos) fields.push_back(line.substr(start, pos - start));
            start = std::string_view::npos;
        } else if (start == std::string_view::npos) {
            start = pos;
        }
        pos = next;
    }
    // A field that reaches the end of the line has no white space after it to close it.
    if (start != std::string_view::npos) fields.push_back(line.substr(start));
    return fields;
}

// The lines are views into the local `text`, while the block holds strings of its own and so can
// outlive it.
Block read_block(std::string_view raw) {
    const std::string text = base::unicode::replace_invalid(raw);
    std::string_view rest = text;
    Block block;
    bool first = true;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (first) {
            first = false;
            // The second field of the status line, fields parted by white space.
            const auto fields = split_white(line);
            // Two fields are enough, as a status line may have no reason text: "HTTP/2 304" still
            // gives 304.
            if (fields.size() >= 2) {
                if (const auto status = net::decimal(fields[1], 0xFFFF)) {
                    block.status = static_cast<std::uint16_t>(*status);
                }
            }
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // Header names are compared in lower case because HTTP ignores their case. The split is at
        // the first colon, so a time such as 10:20:30 in the value stays whole.
        const std::string name = base::ascii::lower(base::unicode::trim(line.substr(0, colon)));
        const std::string_view value = base::unicode::trim(line.substr(colon + 1));
        if (name == "etag") {
            block.etag = std::string(value);
        } else if (name == "last-modified") {
            block.last_modified = std::string(value);
        } else if (name == "retry-after") {
            block.retry_after = net::decimal(value, UINT64_MAX);
        }
    }
    return block;
}

// The end of the header block that starts at `pos`: past its first empty
// line, or the end of the output.
std::size_t block_end(std::string_view out, std::size_t pos) {
    // For "HTTP/1.1 200 OK\r\n\r\nabc" from 0, the status line ends at 17 and the empty line at
    // 19, which is returned and is where "abc" starts.
    while (pos < out.size()) {
        const auto end = out.find('\n', pos);
        if (end == std::string_view::npos) return out.size();
        const std::string_view line = out.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line == "\r") return pos;
    }
    return pos;
}

// Folds both kinds of failure into one text: a system error from running the child, and a nonzero
// exit code explained with curl's error output.
base::Result<Ran, std::string> run_curl(const Command& command,
                                        std::optional<std::vector<std::uint8_t>> input) {
    auto ran = run_collected(command, std::move(input));
    if (!ran) return base::err(fmt::format("curl: {}", errno_text(ran.error())));
    if (ran->code != 0) {
        return base::err(curl_why(ran->code, base::unicode::replace_invalid(ran->err)));
    }
    return std::move(*ran);
}

// Room for the header blocks of a "-D -" run beside a limited body.
constexpr std::uint64_t HEADER_ROOM = 65'536;

// As `run_curl`, but the run is stopped once its output passes `limit`
// bytes (the result is `TOO_BIG`) or once `cancel` says so (`CANCELLED`).
base::Result<Ran, std::string> run_curl_watched(const Command& command,
                                                std::optional<std::uint64_t> limit,
                                                const Cancel& cancel) {
    auto child = Child::start(command, std::nullopt);
    if (!child) return base::err(fmt::format("curl: {}", errno_text(child.error())));
    for (;;) {
        // The exit is asked for before the pipes are drained. Once the child has ended, all it
        // wrote is in the pipes, so this drain gets the rest; in the other order, output written
        // between the two calls could be lost.
        const auto code = child->poll_exit();
        child->drain();
        // The size comes before the exit code, so a run that has already ended with too much
        // output is `TOO_BIG` as well. The kill is needed only while there is no exit code.
        if (limit && child->out.size() > *limit) {
            if (!code) child->kill_and_reap();
            return base::err(std::string(TOO_BIG));
        }
        if (code) {
            if (*code != 0) {
                return base::err(curl_why(*code, base::unicode::replace_invalid(child->err)));
            }
            return Ran{*code, std::move(child->out), std::move(child->err)};
        }
        if (cancel && cancel()) {
            child->kill_and_reap();
            return base::err(std::string(CANCELLED));
        }
        // New output ends this wait early; with a silent child it sets how long `cancel` can go
        // unasked.
        child->await(std::chrono::milliseconds(100));
    }
}

void push_limit(Command& command, std::optional<std::uint64_t> max_bytes) {
    if (!max_bytes) return;
    // curl takes the size as a signed 64-bit number, so a larger bound is lowered to the greatest
    // one it can read.
    const auto cap = std::min<std::uint64_t>(*max_bytes, std::numeric_limits<std::int64_t>::max());
    command.args.push_back("--max-filesize");
    command.args.push_back(std::to_string(cap));
}

}  // namespace

void to_json(record::Writer& out, const StoredCopy& v) {
    STORED_COPY.write(out, v);
}

bool from_json(record::Reader& in, StoredCopy& v) {
    return STORED_COPY.read(in, v);
}

// Each validator is judged alone: an etag of 300 bytes is dropped while a usable last-modified
// stays.
Validators Validators::clean(Validators v) {
    const auto usable = [](const std::optional<std::string>& text) {
        if (!text || text->empty() || text->size() > 256) return false;
        for (const char c : *text) {
            // Where `char` is signed, a byte from 0x80 up is negative and fails the first test;
            // where it is unsigned, it fails the second.
            if (c < 0x20 || c > 0x7E) return false;
        }
        return true;
    };
    if (!usable(v.etag)) v.etag.reset();
    if (!usable(v.last_modified)) v.last_modified.reset();
    return v;
}

// For a 302 block, a 200 block and then "abc", the first pass leaves 302 in `last` and the second
// replaces it with 200. The loop ends as "abc" does not start with "HTTP/", and `pos` then marks
// the body.
base::Result<Conditional, std::string> read_conditional(std::string_view output) {
    const auto starts_reply = [&](std::size_t pos) {
        // `pos` never passes the end of the output, so the subtraction cannot wrap.
        return output.size() - pos >= 5 && output.substr(pos, 5) == "HTTP/";
    };
    if (!starts_reply(0)) return base::err(std::string(NO_ANSWER));
    std::size_t pos = 0;
    Block last;
    for (;;) {
        const std::size_t end = block_end(output, pos);
        last = read_block(output.substr(pos, end - pos));
        pos = end;
        if (pos >= output.size() || !starts_reply(pos)) break;
    }
    if (!last.status) return base::err(std::string(NO_ANSWER));
    const std::uint16_t status = *last.status;
    if (status == 304) return Conditional{Conditional::NotModified{}};
    if (status >= 200 && status <= 299) {
        const std::string_view body = output.substr(pos);
        return Conditional{Conditional::Fresh{
            Bytes(body.begin(), body.end()),
            Validators::clean({std::move(last.etag), std::move(last.last_modified)})}};
    }
    // `fetch_cached` hands this text to `mirror::http_reply` to get the status and delay back, so
    // its form has to keep in step with that reader.
    if (last.retry_after)
        return base::err(fmt::format("HTTP {} retry-after {}", status, *last.retry_after));
    return base::err(fmt::format("HTTP {}", status));
}

base::Result<Bytes, std::string> fetch(std::string_view address, std::uint32_t limit_seconds,
                                       std::optional<std::uint64_t> max_bytes,
                                       const Cancel& cancel) {
    mirror::wait_host(address, cancel ? cancel : Cancel(never_stop));
    // A cancel during the wait is caught here, before any curl is started.
    if (cancel && cancel()) return base::err(std::string(CANCELLED));
    Command command = curl_floored(address, std::nullopt);
    // "-f" makes curl exit with an error on an HTTP error status, so that such a reply takes the
    // failure path below and its page is not returned as a body.
    push_all(command, {"-f", "--max-time"});
    command.args.push_back(std::to_string(limit_seconds));
    // curl itself refuses a length announced in advance; the watched run stops a body that comes
    // without one.
    push_limit(command, max_bytes);
    push_all(command, {"--url", address});
    auto ran = max_bytes || cancel ? run_curl_watched(command, max_bytes, cancel)
                                   : run_curl(command, std::nullopt);
    if (!ran) {
        // Leaves ahead of `note_failure`, as a cancelled run says nothing about the host.
        if (ran.error() == CANCELLED) return base::err(std::move(ran.error()));
        mirror::note_failure(address, ran.error(), std::nullopt);
        return base::err(std::move(ran.error()));
    }
    mirror::answered(address);
    return Bytes(ran->out.begin(), ran->out.end());
}

base::Result<Bytes, std::string> fetch_cached(std::string_view address, std::uint32_t limit_seconds,
                                              const std::optional<std::filesystem::path>& copy,
                                              const Accept& accept,
                                              std::optional<std::uint64_t> max_bytes) {
    if (!copy) return fetch(address, limit_seconds, max_bytes);
    // Read before the command is built, since its validators go into the request.
    const auto kept = kept_copy(*copy, address, max_bytes);

    mirror::wait_host(address, never_stop);
    Command command = curl_floored(address, std::nullopt);
    command.args.push_back("--max-time");
    command.args.push_back(std::to_string(limit_seconds));
    // The headers come on standard output ahead of the body. There is no "-f" here, so an error
    // status still leaves its headers to be read for the status and the retry delay.
    push_all(command, {"-D", "-"});
    if (kept && kept->etag) {
        command.args.push_back("-H");
        command.args.push_back("If-None-Match: " + *kept->etag);
    }
    if (kept && kept->last_modified) {
        command.args.push_back("-H");
        command.args.push_back("If-Modified-Since: " + *kept->last_modified);
    }
    push_limit(command, max_bytes);
    push_all(command, {"--url", address});

    // The output counted here includes the headers: with `max_bytes` 1000 the run is stopped past
    // 66,536 bytes. The exact limit on the body is checked further down.
    auto ran = max_bytes ? run_curl_watched(command, *max_bytes + HEADER_ROOM, {})
                         : run_curl(command, std::nullopt);
    auto outcome = ran ? read_conditional(ran->out)
                       : base::Result<Conditional, std::string>(base::err(std::move(ran.error())));
    if (!outcome) {
        // The host record gets the bare status and the delay apart, while the caller gets the
        // whole text.
        if (const auto reply = mirror::http_reply(outcome.error())) {
            mirror::note_failure(address, fmt::format("HTTP {}", reply->status),
                                 reply->retry_after);
        } else {
            mirror::note_failure(address, outcome.error(), std::nullopt);
        }
        return base::err(std::move(outcome.error()));
    }
    mirror::answered(address);

    if (std::holds_alternative<Conditional::NotModified>(outcome->value)) {
        // A 304 is answered from the copy only if a validator was sent, and `accept` is asked
        // again because the file or the caller's demands may have changed since it was kept.
        if (kept && (kept->etag || kept->last_modified)) {
            const std::span body(reinterpret_cast<const std::uint8_t*>(kept->body.data()),
                                 kept->body.size());
            if (accept(body)) return Bytes(body.begin(), body.end());
        }
        // With no usable copy behind the 304, a plain GET without validators asks for the full
        // body. Its result is not written to `copy`.
        return fetch(address, limit_seconds, max_bytes);
    }

    auto& fresh = std::get<Conditional::Fresh>(outcome->value);
    // The watched run left room for headers, so a body somewhat over the limit can get this far.
    if (max_bytes && fresh.body.size() > *max_bytes) {
        mirror::note_failure(address, TOO_BIG, std::nullopt);
        return base::err(std::string(TOO_BIG));
    }
    // A copy without a validator could never be checked by a later request, so it is not written.
    if (!fresh.validators.etag && !fresh.validators.last_modified) return std::move(fresh.body);
    // A body that `accept` turns down is still returned; only the copy on disk stays as it was.
    if (!accept(fresh.body)) return std::move(fresh.body);
    const std::string_view text(reinterpret_cast<const char*>(fresh.body.data()),
                                fresh.body.size());
    // The copy is JSON text, in which bytes that are not UTF-8 could not come back unchanged.
    if (!base::unicode::is_valid(text)) return std::move(fresh.body);
    const StoredCopy stored{std::string(address), fresh.validators.etag,
                            fresh.validators.last_modified, std::string(text)};
    // The caller has its body either way, so a failed write is only logged.
    if (auto written = base::write_atomically(*copy, record::to_text(stored)); !written) {
        diag::log(
            fmt::format("http: the copy of {} is not kept: {}", address, written.error().text));
    }
    return std::move(fresh.body);
}

base::Result<cloud::http::Response, std::string> post(std::string_view address,
                                                      std::span<const std::uint8_t> body,
                                                      std::uint32_t limit_seconds,
                                                      std::string_view version,
                                                      std::string_view commit) {
    // Standard output already carries the body and the status, so the headers get a file of their
    // own. `dump` has to live until they are read back.
    auto dump = cloud::http::HeaderFile::create("");
    if (!dump) return base::err(fmt::format("curl: header dump: {}", errno_text(dump.error())));

    Command command = curl_floored(address, std::nullopt);
    command.args.push_back("--max-time");
    command.args.push_back(std::to_string(limit_seconds));
    push_all(command, {"-X", "POST", "-H", "Content-Type: application/json", "-H"});
    command.args.push_back(fmt::format("x-morvek-version: {}", version));
    command.args.push_back("-H");
    command.args.push_back(fmt::format("x-morvek-commit: {}", commit));
    command.args.push_back("-D");
    command.args.push_back(dump->path().string());
    // "--data-binary" sends the bytes from standard input unchanged. curl expands the "\n" itself
    // and puts the status on a line after the body, as in "{}" followed by "200", which
    // `split_status` parts again.
    push_all(command, {"--data-binary", "@-", "-w", "\\n%{http_code}", "--url", address});

    auto ran = run_curl(command, Bytes(body.begin(), body.end()));
    if (!ran) return base::err(std::move(ran.error()));

    std::optional<std::uint64_t> retry_after;
    // A dump that cannot be read costs only the retry delay, not the reply.
    if (const auto headers = base::read_regular(dump->path(), DUMP_CAP)) {
        retry_after = cloud::http::retry_after_of(base::unicode::replace_invalid(*headers));
    }
    const auto split = cloud::http::split_status(ran->out);
    // curl writes 000 as the status when no HTTP reply came.
    if (!split || split->status == 0) return base::err(std::string(NO_ANSWER));
    return cloud::http::Response{split->status, Bytes(split->body.begin(), split->body.end()),
                                 retry_after};
}

}  // namespace update
