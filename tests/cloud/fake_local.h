// A stand-in for the game's side of a sync: save files in a temporary
// folder, the rest in memory. Its book is shared, so a test still reads it
// after the worker took the object; every operation takes the book's lock.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cloud/pack.h"
#include "cloud/sync.h"
#include "net/http/sha256.h"
#include "support/cloud_server.h"
#include "support/support.h"

namespace cloud_fakes {

namespace wire = morvek_wire::cloud;
using cloud::sync::LocalSave;

// Two distinct device ids in the same 32-digit form, for a save of this device and a save of
// another one.
inline const std::string DEVICE = "0123456789abcdef0123456789abcdef";
inline const std::string PHONE = "fedcba9876543210fedcba9876543210";

inline std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string sha_of(const std::string& text) {
    return update::sha256_hex(bytes_of(text));
}
inline std::string packed(const std::string& content) {
    const auto body = cloud::pack::pack(bytes_of(content));
    return std::string(body->begin(), body->end());
}

// A server save of `device` holding `content`, as this program would have
// uploaded it.
inline test_cloud::Stored server_save(std::string id, const std::string& device,
                                      const std::string& content, std::uint64_t saved_at = 1000,
                                      std::string morvek = "1.7.1") {
    // Size and sha256 describe the packed body, raw_sha256 the content before packing. A test that
    // replaces the body afterwards has to set size and sha256 again, or the header no longer
    // matches. With content "abc" the save is named "save abc", and its size is the length of the
    // packed frame, not 3.
    test_cloud::Stored s;
    s.id = std::move(id);
    s.body = packed(content);
    s.meta.game = "ka";
    s.meta.map = "demo";
    s.meta.device_id = device;
    // Only PHONE gets the phone label; any other id is labelled like this computer.
    s.meta.device = device == PHONE ? "phone" : "ПК";
    s.meta.name = "save " + content;
    s.meta.saved_at = saved_at;
    s.meta.morvek = std::move(morvek);
    s.meta.size = s.body.size();
    s.meta.sha256 = sha_of(s.body);
    s.meta.raw_sha256 = sha_of(content);
    return s;
}

// Holds what the fake answers with and logs what it was told. Tests that touch it while a worker
// is running need the mutex too, since the fields have no other protection.
struct Book {
    std::mutex mutex;
    std::string device_id = DEVICE;
    std::string device = "ПК";
    std::int64_t offset_secs = 0;
    std::uint64_t saves_per_device = 100;
    // An empty list and no list are different answers: the default says there are no saves, while
    // nullopt passes on that there is no listing at all.
    std::optional<std::vector<LocalSave>> saves = std::vector<LocalSave>{};
    wire::Marks marks;
    wire::SyncedSettings settings;
    wire::HubList hub;
    std::vector<wire::BenchReport> bench;
    // What the engine handed back.
    std::vector<std::pair<LocalSave, std::string>> stored;
    std::vector<wire::Marks> set_marks;
    std::vector<wire::SyncedSettings> set_settings;
    std::vector<wire::HubList> offers;
    std::vector<std::uint64_t> sent;
    // Paths in the order they were asked for, including those with no file behind them.
    std::vector<std::string> reads;
};

class FakeLocal final : public cloud::sync::Local {
  public:
    FakeLocal(std::shared_ptr<Book> book, std::filesystem::path folder)
        : book_(std::move(book)), folder_(std::move(folder)) {}

    // `f` under the book's lock.
    template <class F>
    auto locked(F f) -> decltype(f()) {
        // The lambdas return by value, so the copy is finished before the lock is released and the
        // caller never holds a reference into the book. The mutex is not recursive: calling
        // another operation from inside f would lock it twice.
        std::lock_guard lock(book_->mutex);
        return f();
    }

    std::string device_id() override {
        return locked([&] { return book_->device_id; });
    }
    std::string device() override {
        return locked([&] { return book_->device; });
    }
    std::int64_t offset_secs() override {
        return locked([&] { return book_->offset_secs; });
    }
    std::uint64_t saves_per_device() override {
        return locked([&] { return book_->saves_per_device; });
    }
    std::optional<std::vector<LocalSave>> saves() override {
        return locked([&] { return book_->saves; });
    }
    std::optional<cloud::sync::Bytes> read(const std::string& path) override {
        std::lock_guard lock(book_->mutex);
        // Logged before the file is looked at, so a failed read leaves a trace as well.
        book_->reads.push_back(path);
        std::error_code ec;
        // The error_code form reports a bad path as false instead of throwing; a folder or a
        // missing file ends up here too.
        if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
        const std::string text = testing_support::read_file(path);
        return cloud::sync::Bytes(text.begin(), text.end());
    }
    base::Result<std::string, std::string> store(const LocalSave& save,
                                                 std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(book_->mutex);
        // A save coming from the server has no local path yet, so a filled one is answered with an
        // error and nothing is written or logged.
        if (!save.path.empty()) return base::err(std::string("a path was given"));
        // The number is the count of saves stored so far, giving got-0.mvsave, then got-1.mvsave.
        // It stays unique because the entry is added below under the same lock. The new file is
        // not added to the book's saves, so a later listing does not show it.
        const auto path = folder_ / ("got-" + std::to_string(book_->stored.size()) + ".mvsave");
        const std::string text(bytes.begin(), bytes.end());
        testing_support::write_file(path, text);
        book_->stored.emplace_back(save, text);
        return path.string();
    }
    wire::Marks marks() override {
        return locked([&] { return book_->marks; });
    }
    // Replaces the current marks as well as logging them, so the next marks() returns what was
    // set. Settings behave the same way.
    void set_marks(const wire::Marks& m) override {
        locked([&] {
            book_->marks = m;
            book_->set_marks.push_back(m);
            return 0;
        });
    }
    wire::SyncedSettings settings() override {
        return locked([&] { return book_->settings; });
    }
    void set_settings(const wire::SyncedSettings& s) override {
        locked([&] {
            book_->settings = s;
            book_->set_settings.push_back(s);
            return 0;
        });
    }
    wire::HubList hub() override {
        return locked([&] { return book_->hub; });
    }
    // An offer is only logged; hub() keeps returning the list the test put there.
    void set_hub_offer(const wire::HubList& list) override {
        locked([&] {
            book_->offers.push_back(list);
            return 0;
        });
    }
    std::vector<wire::BenchReport> bench_pending() override {
        return locked([&] { return book_->bench; });
    }
    void bench_sent(std::uint64_t at) override {
        locked([&] {
            book_->sent.push_back(at);
            // Removes every pending report with this time, so two reports sharing one time go
            // together. The time is logged even when nothing matches.
            std::erase_if(book_->bench, [&](const wire::BenchReport& r) { return r.at == at; });
            return 0;
        });
    }

  private:
    std::shared_ptr<Book> book_;
    std::filesystem::path folder_;
};

// A local save file of `content` in `folder`, listed under `name`.
inline LocalSave local_save(const std::filesystem::path& folder, const std::string& name,
                            const std::string& content, std::uint64_t saved_at = 2000) {
    // The content is written as it is, unpacked. The result is only returned: a test has to put it
    // into the book's saves for the fake to list it.
    const auto path = folder / (name + ".mvsave");
    testing_support::write_file(path, content);
    LocalSave s;
    s.path = path.string();
    s.game = "ka";
    s.map = "demo";
    s.name = name;
    s.saved_at = saved_at;
    return s;
}

}  // namespace cloud_fakes
