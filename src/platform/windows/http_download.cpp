#if !defined(_WIN32)
#    error "This file is the Windows implementation of platform/http_download.h"
#endif

// Windows: WinHTTP (winhttp), in this process, so the system's proxy settings and certificate store
// apply and the URL with its token reaches no other program. The class keeps the name the portable
// header gives it; the transfer rules are the Linux build's: http and https only, redirects of
// either kind followed up to 50, an HTTP error status a failure, one limit on the whole transfer.

#include <windows.h>

#include <winhttp.h>

#include <array>
#include <chrono>
#include <climits>

#include "platform/http_download.h"
#include "platform/random.h"
#include "platform/windows/win_error.h"
#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"

namespace velmora {

namespace {

using Clock = std::chrono::steady_clock;

class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle)
        : m_handle(handle)
    { }
    InternetHandle(InternetHandle const&) = delete;
    InternetHandle& operator=(InternetHandle const&) = delete;
    ~InternetHandle()
    {
        if (m_handle)
            WinHttpCloseHandle(m_handle);
    }
    HINTERNET get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HINTERNET m_handle;
};

// WinHTTP's own codes carry their messages in winhttp.dll, not in the system's table.
std::string winhttp_error_text(DWORD code)
{
    if (code >= WINHTTP_ERROR_BASE && code <= WINHTTP_ERROR_LAST) {
        wchar_t* buffer = nullptr;
        DWORD const length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
            GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
        std::string message;
        if (length > 0 && buffer)
            message = win::to_utf8(std::wstring_view(buffer, length));
        if (buffer)
            LocalFree(buffer);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
        if (!message.empty())
            return system_error_text(message, code);
    }
    return win::os_error_text(code);
}

std::string download_failure(std::string const& detail) { return "no se pudo descargar (" + detail + ")"; }

Result<std::filesystem::path> partial_path_for(std::filesystem::path const& target)
{
    std::array<unsigned char, 6> random {};
    if (auto filled = fill_random(random); !filled)
        return filled.error();
    std::wstring suffix;
    for (unsigned char byte : random) {
        suffix += L"0123456789abcdef"[byte >> 4];
        suffix += L"0123456789abcdef"[byte & 15];
    }
    // A leading dot, as on Linux, so the name says what the file is.
    return target.parent_path() / (L"." + target.filename().wstring() + L"." + suffix + L".part");
}

// Milliseconds left of the whole transfer, at least one so WinHTTP never reads 0 as "no limit".
int remaining_ms(Clock::time_point deadline)
{
    auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 1)
        return 1;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

bool apply_deadline(HINTERNET request, Clock::time_point deadline)
{
    int const left = remaining_ms(deadline);
    return WinHttpSetTimeouts(request, left, left, left, left);
}

HINTERNET open_session()
{
    // The automatic proxy (system settings, then discovery) where the system has it; older systems
    // take the configured proxy.
    HINTERNET session = WinHttpOpen(
        L"Velmora", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        session = WinHttpOpen(
            L"Velmora", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    return session;
}

struct Transfer {
    std::string failure; // empty: the body is in the file
};

// Everything between parsing the URL and the last byte written; the failure names the HTTP status or
// the system's description, never the URL.
Transfer transfer(std::wstring const& url, HANDLE file, Clock::time_point deadline)
{
    URL_COMPONENTS parts {};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = DWORD(-1);
    parts.dwHostNameLength = DWORD(-1);
    parts.dwUrlPathLength = DWORD(-1);
    parts.dwExtraInfoLength = DWORD(-1);
    if (!WinHttpCrackUrl(url.c_str(), DWORD(url.size()), 0, &parts))
        return { winhttp_error_text(GetLastError()) };
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
        return { winhttp_error_text(ERROR_WINHTTP_UNRECOGNIZED_SCHEME) };
    std::wstring const host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring object(parts.lpszUrlPath, parts.dwUrlPathLength);
    object.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (object.empty())
        object = L"/";

    InternetHandle session(open_session());
    if (!session)
        return { winhttp_error_text(GetLastError()) };
    InternetHandle connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
    if (!connection)
        return { winhttp_error_text(GetLastError()) };
    DWORD const secure = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
    InternetHandle request(WinHttpOpenRequest(connection.get(), L"GET", object.c_str(), nullptr, WINHTTP_NO_REFERER,
        WINHTTP_DEFAULT_ACCEPT_TYPES, secure | WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY));
    if (!request)
        return { winhttp_error_text(GetLastError()) };

    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS;
    DWORD redirects = 50;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    WinHttpSetOption(request.get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);

    if (!apply_deadline(request.get(), deadline)
        || !WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)
        || !apply_deadline(request.get(), deadline) || !WinHttpReceiveResponse(request.get(), nullptr))
        return { winhttp_error_text(GetLastError()) };

    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return { winhttp_error_text(GetLastError()) };
    if (status >= 400)
        return { "HTTP " + std::to_string(status) };
    // WinHTTP hands a redirect it did not follow (the limit reached) back as the answer itself.
    if (status >= 300 && status < 400)
        return { winhttp_error_text(ERROR_WINHTTP_REDIRECT_FAILED) };

    // A body cut short ends like a whole one: only its announced length tells them apart.
    // Read as text: not every WinHTTP gives 64-bit numbers.
    wchar_t length_text[32] = {};
    DWORD length_size = sizeof length_text;
    bool const has_length = WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_CONTENT_LENGTH,
        WINHTTP_HEADER_NAME_BY_INDEX, length_text, &length_size, WINHTTP_NO_HEADER_INDEX);
    ULONGLONG const announced = has_length ? _wcstoui64(length_text, nullptr, 10) : 0;
    ULONGLONG received = 0;
    std::array<char, 64 * 1024> buffer;
    for (;;) {
        if (Clock::now() >= deadline)
            return { winhttp_error_text(ERROR_WINHTTP_TIMEOUT) };
        DWORD read = 0;
        if (!apply_deadline(request.get(), deadline)
            || !WinHttpReadData(request.get(), buffer.data(), DWORD(buffer.size()), &read))
            return { winhttp_error_text(GetLastError()) };
        if (read == 0)
            break;
        received += read;
        DWORD written = 0;
        if (!WriteFile(file, buffer.data(), read, &written, nullptr) || written != read)
            return { win::last_error_text() };
    }
    if (has_length && received != announced)
        return { "la respuesta terminó antes de tiempo" };
    return {};
}

} // namespace

Result<void> CurlDownloader::download(std::string const& url, std::filesystem::path const& target)
{
    auto const deadline = Clock::now() + m_limits.total;
    auto partial = partial_path_for(target);
    if (!partial)
        return make_error("curl: " + partial.error().text);
    // CREATE_NEW: never open a file that already exists, so two downloads never share a partial file.
    win::Handle file(
        CreateFileW(partial.value().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return make_error("curl: " + win::last_error_text());

    auto const outcome = transfer(win::to_wide(url), file.get(), deadline);
    bool const closed = CloseHandle(file.release()) != 0;
    auto fail = [&](std::string const& detail) -> Result<void> {
        DeleteFileW(partial.value().c_str());
        return make_error(download_failure(detail));
    };
    if (!outcome.failure.empty())
        return fail(outcome.failure);
    if (!closed)
        return fail(win::last_error_text());
    if (!MoveFileExW(partial.value().c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
        return fail(win::last_error_text());
    return {};
}

} // namespace velmora
