#pragma once

// Downloading one URL into one file, in this process: the URL (which carries the box's token) never
// goes on a command line or into a log.

#include "platform/result.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace velmora {

class Downloader {
public:
    virtual ~Downloader() = default;

    // Fetches url into target. The body first goes to a partial file of its own beside target and
    // replaces target only once complete, so a failed or concurrent download never destroys a good
    // earlier copy and never leaves a file behind. Fails with "curl: {}" when the transfer cannot
    // be set up, or "no se pudo descargar ({})" naming the HTTP status or the transfer failure.
    // Blocks its thread until done: any thread but the event loop's.
    virtual Result<void> download(std::string const& url, std::filesystem::path const& target) = 0;
};

struct DownloadLimits {
    std::chrono::seconds total { 7200 }; // the whole transfer, connection included
};

// libcurl: http and https only (redirects too), redirects followed, an HTTP error status is a failure.
class CurlDownloader final : public Downloader {
public:
    explicit CurlDownloader(DownloadLimits limits = {})
        : m_limits(limits)
    { }

    Result<void> download(std::string const& url, std::filesystem::path const& target) override;

private:
    DownloadLimits m_limits;
};

} // namespace velmora
