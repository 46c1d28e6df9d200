#pragma once

// The bodies of the commands that hand web links and media files of the box to the desktop.

#include "desktop/policy_state.h"
#include "platform/http_download.h"
#include "platform/json.h"
#include "platform/result.h"
#include "platform/system_open.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The URL without its surrounding Unicode white space, when it is then a whole web address: the
// scheme http or https in any letter case, "://", a host that is not empty, and no control
// character or space anywhere; nothing otherwise.
std::optional<std::string_view> checked_web_link(std::string_view url);

// Opens a web link in the browser when the policy holds "open_url"; replies null. Event-loop thread.
Result<Json> desktop_open_url(PolicyState const& policy, SystemOpener& opener, std::string const& url);

// The same without the policy, for links the user clicked; replies null. Event-loop thread.
Result<Json> desktop_open_external(SystemOpener& opener, std::string const& url);

// Whether the trimmed URL is a web address (as checked_web_link reads one) on one of the box's
// media-stream paths.
bool is_media_stream_url(std::string_view trimmed_url);

// Appends each character of text, or one underscore for a character that is neither a Unicode letter
// or digit nor one of " -_.()".
void sanitize_file_name_chars(std::string_view text, std::string& out);

// The file name a media download is saved under, or nothing when the name is refused: the last path
// segment only, odd characters made underscores, no leading dots, at most 120 bytes, and one of the
// twelve audio and video extensions.
std::optional<std::string> sanitize_media_file_name(std::string_view name);

// What a media download needs: where files land, the transfer and the hand-over to the player.
struct MediaDownloadServices {
    std::filesystem::path media_folder;
    Downloader& downloader;
    SystemOpener& opener;
};

// The program's own: the user's private media folder, libcurl with the two-hour limit and the
// system's default handlers.
MediaDownloadServices system_media_download_services();

// Downloads into target (replacing an earlier file only once the new one is complete) and opens it
// with the system's player. Blocks until the transfer ends.
Result<void> download_and_open_media(
    std::filesystem::path const& target, std::string const& url, Downloader& downloader, SystemOpener& opener);

// The whole of the stage's "open with the system player": checks the URL and the name before
// anything is created, prepares the private media folder, downloads and opens; replies null. Runs on
// a worker thread, never the event loop's, and returns when done.
Result<Json> stage_open_with_system(
    std::string const& url, std::string const& name, MediaDownloadServices const& services);

} // namespace velmora
