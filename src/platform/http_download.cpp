#include "platform/http_download.h"

#include "platform/system_error.h"

#include <cstdio>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <random>
#include <system_error>

namespace velmora {

namespace {

bool init_curl_once()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}

std::filesystem::path partial_path_for(std::filesystem::path const& target)
{
    std::random_device random;
    std::uniform_int_distribution<unsigned> digit(0, 15);
    std::string suffix;
    for (int i = 0; i < 12; ++i)
        suffix += "0123456789abcdef"[digit(random)];
    // A leading dot keeps unfinished files out of the user's way in file managers.
    return target.parent_path() / ("." + target.filename().string() + "." + suffix + ".part");
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

std::string download_failure(std::string const& detail) { return "no se pudo descargar (" + detail + ")"; }

} // namespace

Result<void> CurlDownloader::download(std::string const& url, std::filesystem::path const& target)
{
    if (!init_curl_once())
        return make_error("curl: no se pudo iniciar la biblioteca de descargas");
    std::unique_ptr<CURL, CurlCleanup> handle(curl_easy_init());
    if (!handle)
        return make_error("curl: no se pudo iniciar la descarga");

    // "x": never open a file that already exists, so two downloads never share a partial file.
    auto const partial = partial_path_for(target);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(partial.c_str(), "wbx"));
    if (!file)
        return make_error("curl: " + errno_text(errno));

    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 50L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(m_limits.total.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // worker threads: no SIGALRM for name lookups
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file.get());

    CURLcode const code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    bool const written = std::fclose(file.release()) == 0;

    auto fail = [&](std::string detail) -> Result<void> {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return make_error(download_failure(detail));
    };
    // The detail names the HTTP status or curl's own description; never the URL, which holds a token.
    if (code == CURLE_HTTP_RETURNED_ERROR || (code == CURLE_OK && status >= 400))
        return fail("HTTP " + std::to_string(status));
    if (code != CURLE_OK)
        return fail(curl_easy_strerror(code));
    if (!written)
        return fail(errno_text(errno));

    std::error_code error;
    std::filesystem::rename(partial, target, error);
    if (error)
        return fail(errno_text(error.value()));
    return {};
}

} // namespace velmora
