// Interface texts in English and Russian.
//
// Every text the program shows is an English literal passed through `tr` at
// the moment it is shown; values go in through named placeholders filled
// after translation:
//
//     i18n::fill(i18n::tr("{n} of {total}"), {{"n", done}, {"total", all}})
//
// The Russian texts come from the catalogue built into the program (the files
// under src/runtime/i18n/, see i18n/catalog.h), read once on the first Russian lookup.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "local.h"

namespace i18n {

// The interface language.
class Lang {
  public:
    enum Value : std::uint8_t { En = 0, Ru = 1 };

    constexpr Lang() = default;
    constexpr Lang(Value v) : value_(v) {}
    constexpr operator Value() const { return value_; }

    // "en" or "ru", ASCII case ignored and white space at either end trimmed.
    static std::optional<Lang> from_code(std::string_view code);
    constexpr std::string_view code() const { return value_ == Ru ? "ru" : "en"; }

  private:
    Value value_ = En;
};
static_assert(sizeof(Lang) == 1);

// The process-wide language; changed only through `set_lang`.
inline constinit std::atomic<Lang> LANG{Lang::En};
// Per thread: when set, replaces LANG for every lookup on that thread.
inline constinit local::Local<std::optional<Lang>> OVERRIDE{[] { return std::optional<Lang>{}; }};
// Per thread: while true, `fill` gives an empty text on that thread.
inline constinit local::Local<bool> SILENT{[] { return false; }};

// This thread's language: its OVERRIDE when set, else LANG.
Lang lang();
void set_lang(Lang lang);

// The text in the given language (`ru` true for Russian): the Russian text of
// the catalogue, or `english` itself, the very same characters, when the
// language is English or the catalogue lacks the text. `english` must live
// for the whole run (a literal); the result then does too.
std::string_view tr_in(std::string_view english, bool ru);
// tr_in in this thread's language.
std::string_view tr(std::string_view english);
// `english` where the same English text means something else elsewhere (a
// verb beside a noun): the catalogue holds it as "{context}|{english}"; the
// plain entry of `english` stands in when that one is missing.
std::string_view tr_ctx(std::string_view context, std::string_view english);

// A temporary string would leave the English result dangling.
template <class S>
requires std::same_as<std::remove_cv_t<S>, std::string> std::string_view tr(S&& english)
= delete;
template <class S>
requires std::same_as<std::remove_cv_t<S>, std::string> std::string_view tr_in(S&& english, bool ru)
= delete;

// A value for `fill`: a text (inserted as it is) or an integer (plain
// decimal). Format other values into a text first.
class Arg {
  public:
    Arg(std::string_view text) : kind_(Kind::Text), text_(text) {}
    Arg(const char* text) : Arg(std::string_view(text)) {}
    Arg(const std::string& text) : Arg(std::string_view(text)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> &&
             !std::same_as<T, char16_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>)
        Arg(T n) {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::Signed;
            signed_ = n;
        } else {
            kind_ = Kind::Unsigned;
            unsigned_ = n;
        }
    }

    void write(std::string& out) const;

  private:
    enum class Kind : std::uint8_t { Text, Signed, Unsigned };
    Kind kind_;
    std::string_view text_;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
};

using Value = std::pair<std::string_view, Arg>;

// The template with each "{name}" replaced by the first value of that name;
// "{{" and "}}" give one brace; an unknown name, or a "{" without a closing
// "}", stays as it is; inserted values are not scanned again; a "." right
// after a placeholder is dropped when the text so far ends a sentence (".",
// "!", "?", "…"). Empty while this thread's SILENT is set.
std::string fill(std::string_view templ, std::span<const Value> values);
std::string fill(std::string_view templ, std::initializer_list<Value> values);

}  // namespace i18n
