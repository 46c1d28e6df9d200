/*
 * Finds the inline scripts in an HTML page and turns a script's text into a
 * Content-Security-Policy hash source. The scan searches a lowercased copy for tags but cuts its
 * results from the original, because the hash depends on the exact bytes. Each start tag's
 * attributes are parsed to decide whether its body counts as a script. The returned views point
 * into the caller's buffer, which must outlive them.
 */
#include "html_scripts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <optional>
#include <stdexcept>

namespace velmora::embed {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    // Works byte for byte, so offsets in the result also fit the input; the unsigned char
    // parameter keeps bytes above 0x7F from reaching std::tolower as negative values.
    std::transform(
        out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

struct Attribute {
    std::string name;
    // Empty optional when the attribute has no '=', which differs from an empty string as in
    // type="".
    std::optional<std::string> value;
};

// Attributes of one start tag, between the tag name and the closing '>'.
std::vector<Attribute> parse_attributes(std::string_view tag)
{
    std::vector<Attribute> attributes;
    std::size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && (is_space(tag[i]) || tag[i] == '/'))
            ++i;
        std::size_t name_start = i;
        while (i < tag.size() && !is_space(tag[i]) && tag[i] != '=' && tag[i] != '/')
            ++i;
        // No name was read, either at the end of the tag or at a stray '='; leaving here also
        // keeps the loop from spinning without progress.
        if (i == name_start)
            break;
        Attribute attribute { lower(tag.substr(name_start, i - name_start)), std::nullopt };
        while (i < tag.size() && is_space(tag[i]))
            ++i;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && is_space(tag[i]))
                ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                char quote = tag[i++];
                std::size_t value_end = tag.find(quote, i);
                if (value_end == std::string_view::npos)
                    value_end = tag.size();
                attribute.value = std::string(tag.substr(i, value_end - i));
                // Skips the closing quote; after an unclosed value this passes the end, which the
                // loop conditions tolerate.
                i = value_end + 1;
            } else {
                std::size_t value_start = i;
                while (i < tag.size() && !is_space(tag[i]))
                    ++i;
                attribute.value = std::string(tag.substr(value_start, i - value_start));
            }
        }
        attributes.push_back(std::move(attribute));
    }
    return attributes;
}

bool runs_as_script(std::vector<Attribute> const& attributes)
{
    // Checked in a pass of its own so that src wins wherever it stands among the attributes.
    for (auto const& attribute : attributes) {
        if (attribute.name == "src")
            return false;
    }
    for (auto const& attribute : attributes) {
        if (attribute.name != "type" || !attribute.value)
            continue;
        std::string type = lower(*attribute.value);
        // For an all-blank type this erases everything, and the next line then computes npos + 1 =
        // 0 and erases from 0 on the empty string.
        type.erase(0, type.find_first_not_of(" \t\n\r\f"));
        type.erase(type.find_last_not_of(" \t\n\r\f") + 1);
        static constexpr std::array<std::string_view, 6> script_types { "", "module", "text/javascript",
            "application/javascript", "text/ecmascript", "importmap" };
        return std::find(script_types.begin(), script_types.end(), type) != script_types.end();
    }
    return true;
}

} // namespace

std::vector<std::string_view> inline_scripts(std::string_view html)
{
    std::vector<std::string_view> scripts;
    std::string const lowered = lower(html);
    std::size_t position = 0;
    while (true) {
        std::size_t open = lowered.find("<script", position);
        if (open == std::string::npos)
            break;
        std::size_t after_name = open + 7;
        // The name must end here, otherwise "<scripts>" would match as a script tag.
        if (after_name < lowered.size() && !is_space(lowered[after_name]) && lowered[after_name] != '>'
            && lowered[after_name] != '/') {
            position = after_name;
            continue;
        }
        std::size_t tag_end = lowered.find('>', after_name);
        if (tag_end == std::string::npos)
            break;
        // Searching for the end tag before looking at attributes means an unclosed element throws
        // even if it has a src.
        std::size_t close = lowered.find("</script", tag_end + 1);
        if (close == std::string::npos)
            throw std::runtime_error("unterminated <script> element");
        auto attributes = parse_attributes(html.substr(after_name, tag_end - after_name));
        if (runs_as_script(attributes))
            scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
        // Resumes after the 8 characters of "</script", so markup inside a script body is not
        // scanned for further tags.
        position = close + 8;
    }
    return scripts;
}

std::string csp_sha256_source(std::string_view script)
{
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest {};
    unsigned int digest_size = 0;
    if (!EVP_Digest(script.data(), script.size(), digest.data(), &digest_size, EVP_sha256(), nullptr))
        throw std::runtime_error("SHA-256 failed");
    // A 32-byte digest gives 4 * 11 = 44 base64 characters, plus one byte for the NUL that
    // EVP_EncodeBlock appends but leaves out of its returned count.
    std::array<unsigned char, 4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1> base64 {};
    int written = EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digest_size));
    return "'sha256-" + std::string(reinterpret_cast<char const*>(base64.data()), static_cast<std::size_t>(written))
        + "'";
}

} // namespace velmora::embed
