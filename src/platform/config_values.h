#pragma once

// The few compiled-in texts that the configuration parses rather than trusts: a failure here is a
// build defect, and start-up reports it as such.

#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct SemanticVersion {
    std::uint64_t major { 0 };
    std::uint64_t minor { 0 };
    std::uint64_t patch { 0 };
    std::string pre_release; // without the leading '-'
    std::string build; // without the leading '+'

    std::string to_string() const;
    bool operator==(SemanticVersion const&) const = default;
};

// Semantic Versioning 2.0.0: MAJOR.MINOR.PATCH[-PRE][+BUILD], no leading zeros in numbers.
Result<SemanticVersion> parse_semantic_version(std::string_view text);

struct AbsoluteUrl {
    std::string scheme; // lower case
    std::string host;
    std::optional<std::uint16_t> port;
    std::string path; // at least "/"

    std::string to_string() const;
    bool operator==(AbsoluteUrl const&) const = default;
};

// scheme "://" host [":" port] [path]; enough for the development server's address.
Result<AbsoluteUrl> parse_absolute_url(std::string_view text);

// A window-label pattern: letters, digits, '-', '_', ':' and '/', with '*' for any run of those
// characters and '?' for one.
class LabelPattern {
public:
    static Result<LabelPattern> compile(std::string_view text);

    bool matches(std::string_view label) const;
    std::string const& text() const { return m_text; }

private:
    explicit LabelPattern(std::string text)
        : m_text(std::move(text))
    { }
    std::string m_text;
};

} // namespace velmora
