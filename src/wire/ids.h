// The identifiers the messages carry, each holding its checked text: the
// cloud account key, the telemetry install id and a device link code.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "wire/wire.h"

namespace morvek_wire::ids {

// 32 to 64 bytes of "0"-"9" and "a"-"f".
class AccountKey {
  public:
    static base::Result<AccountKey, WireError> parse(std::string_view text);
    // The rule alone, under the field "account_key".
    static Checked check(std::string_view text);

    std::string_view text() const { return text_; }
    Checked validate() const { return check(text_); }
    bool operator==(const AccountKey&) const = default;

  private:
    explicit AccountKey(std::string_view text) : text_(text) {}
    std::string text_;
};

// Exactly 32 bytes of "0"-"9" and "a"-"f".
class InstallId {
  public:
    static base::Result<InstallId, WireError> parse(std::string_view text);
    static Checked check(std::string_view text);

    std::string_view text() const { return text_; }
    Checked validate() const { return check(text_); }
    bool operator==(const InstallId&) const = default;

  private:
    explicit InstallId(std::string_view text) : text_(text) {}
    std::string text_;
};

// A link code in its normal form "XXXX-XXXX", of the 31 characters
// "23456789ABCDEFGHJKMNPQRSTUVWXYZ".
class LinkCode {
  public:
    // A code as a person types it: white space and "-" dropped, letters
    // upper-cased, then joined as "XXXX-XXXX" and checked.
    static base::Result<LinkCode, WireError> parse(std::string_view typed);
    // The normal form's rule, under the field "link_code".
    static Checked check(std::string_view text);

    std::string_view text() const { return text_; }
    Checked validate() const { return check(text_); }
    bool operator==(const LinkCode&) const = default;

  private:
    explicit LinkCode(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace morvek_wire::ids
