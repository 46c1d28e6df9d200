#include "platform/config_values.h"

#include <charconv>
#include <limits>

namespace velmora {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::optional<std::uint64_t> parse_number(std::string_view text)
{
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Dot-separated identifiers of [0-9A-Za-z-]; numeric ones of a pre-release may not have leading zeros.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero)
{
    if (text.empty())
        return false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('.', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view identifier = text.substr(start, end - start);
        if (identifier.empty())
            return false;
        bool all_digits = true;
        for (char c : identifier) {
            if (!is_digit(c) && !is_alpha(c) && c != '-')
                return false;
            all_digits = all_digits && is_digit(c);
        }
        if (numeric_without_leading_zero && all_digits && identifier.size() > 1 && identifier[0] == '0')
            return false;
        start = end + 1;
    }
    return true;
}

bool is_label_char(char c) { return is_digit(c) || is_alpha(c) || c == '-' || c == '_' || c == ':' || c == '/'; }

bool glob_match(std::string_view pattern, std::string_view text)
{
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

std::string SemanticVersion::to_string() const
{
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty())
        text += "-" + pre_release;
    if (!build.empty())
        text += "+" + build;
    return text;
}

Result<SemanticVersion> parse_semantic_version(std::string_view text)
{
    auto fail = [&] { return make_error("invalid semantic version \"" + std::string(text) + "\""); };
    SemanticVersion version;
    std::string_view rest = text;
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        version.build = std::string(rest.substr(plus + 1));
        if (!valid_identifiers(version.build, false))
            return fail();
        rest = rest.substr(0, plus);
    }
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(rest.substr(dash + 1));
        if (!valid_identifiers(version.pre_release, true))
            return fail();
        rest = rest.substr(0, dash);
    }
    std::uint64_t* parts[] = { &version.major, &version.minor, &version.patch };
    for (std::size_t i = 0; i < 3; ++i) {
        std::size_t dot = rest.find('.');
        if ((i < 2) == (dot == std::string_view::npos))
            return fail();
        auto number = parse_number(rest.substr(0, dot));
        if (!number)
            return fail();
        *parts[i] = *number;
        rest = dot == std::string_view::npos ? std::string_view {} : rest.substr(dot + 1);
    }
    return version;
}

std::string AbsoluteUrl::to_string() const
{
    std::string text = scheme + "://" + host;
    if (port)
        text += ":" + std::to_string(*port);
    return text + path;
}

Result<AbsoluteUrl> parse_absolute_url(std::string_view text)
{
    auto fail = [&] { return make_error("invalid absolute URL \"" + std::string(text) + "\""); };
    auto separator = text.find("://");
    if (separator == std::string_view::npos || separator == 0 || !is_alpha(text[0]))
        return fail();
    AbsoluteUrl url;
    for (char c : text.substr(0, separator)) {
        if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.')
            return fail();
        url.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    std::string_view rest = text.substr(separator + 3);
    std::size_t path_start = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, path_start);
    url.path = path_start == std::string_view::npos ? "/" : std::string(rest.substr(path_start));
    if (url.path[0] != '/')
        url.path.insert(0, "/");
    if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        std::string_view port_text = authority.substr(colon + 1);
        std::uint16_t port = 0;
        auto [end, error] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        if (port_text.empty() || error != std::errc {} || end != port_text.data() + port_text.size())
            return fail();
        url.port = port;
        authority = authority.substr(0, colon);
    }
    if (authority.empty())
        return fail();
    for (char c : authority) {
        if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '.')
            return fail();
    }
    url.host = std::string(authority);
    return url;
}

Result<LabelPattern> LabelPattern::compile(std::string_view text)
{
    if (text.empty())
        return make_error("empty window label pattern");
    for (char c : text) {
        if (!is_label_char(c) && c != '*' && c != '?')
            return make_error("invalid window label pattern \"" + std::string(text) + "\"");
    }
    return LabelPattern(std::string(text));
}

bool LabelPattern::matches(std::string_view label) const { return glob_match(m_text, label); }

} // namespace velmora
