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

bool has_web_scheme(std::string_view url) { return url.starts_with("http://") || url.starts_with("https://"); }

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
    if (!has_web_scheme(trimmed))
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
    if (trimmed_url.size() < 7 || !has_web_scheme(trimmed_url))
        return false;
    auto const scheme_length = trimmed_url.starts_with("https://") ? 8 : 7;
    return trimmed_url.find("/api/v1/media/stream?", scheme_length) != std::string_view::npos;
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
