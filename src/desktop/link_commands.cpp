#include "desktop/link_commands.h"

#include "platform/paths.h"
#include "platform/unicode.h"

#include <array>

namespace velmora {

namespace {

constexpr std::size_t max_media_name_bytes = 120;

constexpr std::array<std::string_view, 12> media_extensions {
    "mp4",
    "m4v",
    "mov",
    "mp3",
    "wav",
    "m4a",
    "aac",
    "ogg",
    "oga",
    "webm",
    "opus",
    "flac",
};

bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

// C0 and C1 control characters, DEL and the space: none of them is part of an address a browser
// would show, and the system opener would read some of them as the end of one.
bool has_control_or_space(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c <= 0x20 || c == 0x7F)
            return true;
        // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// The host of an address's authority (what follows "//" up to the path, query or fragment), without
// the user information before an "@" and the port after the last ":" (outside an IPv6 literal).
std::string_view authority_host(std::string_view rest)
{
    auto end = rest.find_first_of("/?#\\");
    auto authority = rest.substr(0, end);
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    auto colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos)
        authority = authority.substr(0, colon);
    return authority;
}

// An address with the scheme http or https in any letter case, a host that is not empty, and no
// control character or space anywhere.
bool is_web_address(std::string_view url)
{
    auto separator = url.find("://");
    if (separator == std::string_view::npos || has_control_or_space(url))
        return false;
    auto scheme = url.substr(0, separator);
    if (!equals_ignoring_ascii_case(scheme, "http") && !equals_ignoring_ascii_case(scheme, "https"))
        return false;
    return !authority_host(url.substr(separator + 3)).empty();
}

Result<Json> open_web_link(SystemOpener& opener, std::string const& url)
{
    auto const link = checked_web_link(url);
    if (!link)
        return make_error("solo se permiten URLs http(s)");
    if (auto opened = opener.open(std::string(*link)); !opened)
        return opened.error();
    return Json(nullptr);
}

} // namespace

std::optional<std::string_view> checked_web_link(std::string_view url)
{
    auto const trimmed = trim_unicode_white_space(url);
    if (!is_web_address(trimmed))
        return std::nullopt;
    return trimmed;
}

Result<Json> desktop_open_url(PolicyState const& policy, SystemOpener& opener, std::string const& url)
{
    // The refusal comes first, whatever the URL is.
    if (!policy_allows(policy, "open_url"))
        return make_error(policy_refusal_text("open_url"));
    return open_web_link(opener, url);
}

Result<Json> desktop_open_external(SystemOpener& opener, std::string const& url) { return open_web_link(opener, url); }

bool is_media_stream_url(std::string_view trimmed_url)
{
    if (!is_web_address(trimmed_url))
        return false;
    auto const authority = trimmed_url.find("://") + 3;
    return trimmed_url.find("/api/v1/media/stream?", authority) != std::string_view::npos;
}

void sanitize_file_name_chars(std::string_view text, std::string& out)
{
    for_each_code_point(text, [&](char32_t c, std::string_view bytes) {
        bool const kept = c == U' ' || c == U'-' || c == U'_' || c == U'.' || c == U'(' || c == U')'
            || (c != U'\uFFFD' && is_unicode_letter_or_digit(c));
        if (kept)
            out += bytes;
        else
            out += '_';
    });
}

std::optional<std::string> sanitize_media_file_name(std::string_view name)
{
    auto const separator = name.find_last_of("/\\");
    auto const segment = separator == std::string_view::npos ? name : name.substr(separator + 1);

    std::string mapped;
    sanitize_file_name_chars(segment, mapped);
    std::string_view cleaned = trim_unicode_white_space(mapped);
    while (cleaned.starts_with('.'))
        cleaned.remove_prefix(1);

    if (cleaned.size() > max_media_name_bytes)
        return std::nullopt;
    auto const dot = cleaned.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    auto const extension = unicode_lower(cleaned.substr(dot + 1));
    bool known = false;
    for (auto const candidate : media_extensions)
        known = known || extension == candidate;
    if (!known)
        return std::nullopt;
    return std::string(cleaned);
}

MediaDownloadServices system_media_download_services()
{
    static CurlDownloader downloader;
    return { media_folder_path(), downloader, system_opener() };
}

Result<void> download_and_open_media(
    std::filesystem::path const& target, std::string const& url, Downloader& downloader, SystemOpener& opener)
{
    if (auto downloaded = downloader.download(url, target); !downloaded)
        return downloaded.error();
    return opener.open(target.string());
}

Result<Json> stage_open_with_system(
    std::string const& url, std::string const& name, MediaDownloadServices const& services)
{
    std::string const trimmed(trim_unicode_white_space(url));
    if (!is_media_stream_url(trimmed))
        return make_error("URL no permitida");
    auto const file_name = sanitize_media_file_name(name);
    if (!file_name)
        return make_error("nombre de archivo no permitido");

    if (auto folder = ensure_private_folder(services.media_folder); !folder)
        return folder.error();
    auto const target = services.media_folder / *file_name;
    if (auto done = download_and_open_media(target, trimmed, services.downloader, services.opener); !done)
        return done.error();
    return Json(nullptr);
}

} // namespace velmora
