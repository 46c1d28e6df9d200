#if !defined(_WIN32)
#    error "This file is the Windows implementation of platform/clipboard.h"
#endif

// Windows: the clipboard as CF_UNICODETEXT (user32, kernel32). Each call opens the clipboard once
// and closes it before it returns; the retries of an occupied clipboard are the caller's.

#include <windows.h>

#include <cstring>
#include <string_view>

#include "platform/clipboard.h"

namespace velmora {

namespace {

// Opened without an owner window, so any thread may call: the clipboard is the session's, not a
// window's, and this text asks for no delayed rendering that an owner would have to answer.
class OpenClipboardScope {
public:
    OpenClipboardScope()
        : m_open(OpenClipboard(nullptr) != FALSE)
    { }
    ~OpenClipboardScope()
    {
        if (m_open)
            CloseClipboard();
    }
    OpenClipboardScope(OpenClipboardScope const&) = delete;
    OpenClipboardScope& operator=(OpenClipboardScope const&) = delete;

    bool open() const { return m_open; }

private:
    bool m_open;
};

class GlobalLockScope {
public:
    explicit GlobalLockScope(HGLOBAL memory)
        : m_memory(memory)
        , m_data(memory ? GlobalLock(memory) : nullptr)
    { }
    ~GlobalLockScope()
    {
        if (m_data)
            GlobalUnlock(m_memory);
    }
    GlobalLockScope(GlobalLockScope const&) = delete;
    GlobalLockScope& operator=(GlobalLockScope const&) = delete;

    void* data() const { return m_data; }

private:
    HGLOBAL m_memory;
    void* m_data;
};

ClipboardError error(ClipboardError::Kind kind) { return ClipboardError { kind, {} }; }

class Win32Clipboard final : public Clipboard {
public:
    ClipboardResult<std::string> read_text() override
    {
        OpenClipboardScope const clipboard;
        if (!clipboard.open())
            return error(ClipboardError::Kind::occupied);
        HANDLE const handle = GetClipboardData(CF_UNICODETEXT);
        if (!handle)
            return error(ClipboardError::Kind::content_not_available);
        GlobalLockScope const lock(handle);
        if (!lock.data())
            return error(ClipboardError::Kind::content_not_available);
        // Another program's text need not end in a NUL within its block: read no further than
        // the block's own size.
        std::size_t const units = GlobalSize(handle) / sizeof(wchar_t);
        auto const* wide = static_cast<wchar_t const*>(lock.data());
        std::wstring_view text(wide, units);
        if (auto const end = text.find(L'\0'); end != std::wstring_view::npos)
            text = text.substr(0, end);
        if (text.empty())
            return std::string();
        int const size = WideCharToMultiByte(
            CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
        if (size <= 0)
            return error(ClipboardError::Kind::conversion_failure); // an unpaired surrogate
        std::string utf8(std::size_t(size), '\0');
        WideCharToMultiByte(
            CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), int(text.size()), utf8.data(), size, nullptr, nullptr);
        return utf8;
    }

    ClipboardResult<ClipboardDone> write_text(std::string const& text) override
    {
        // Converted before the clipboard is touched, so a text that cannot go over leaves the
        // user's clipboard as it was.
        int units = 0;
        if (!text.empty()) {
            units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
            if (units <= 0)
                return error(ClipboardError::Kind::conversion_failure);
        }
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (std::size_t(units) + 1) * sizeof(wchar_t));
        if (!memory)
            return placing_failed();
        {
            GlobalLockScope const lock(memory);
            if (!lock.data()) {
                GlobalFree(memory);
                return placing_failed();
            }
            auto* wide = static_cast<wchar_t*>(lock.data());
            if (units > 0)
                MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide, units);
            wide[units] = L'\0';
        }

        OpenClipboardScope const clipboard;
        if (!clipboard.open()) {
            GlobalFree(memory);
            return error(ClipboardError::Kind::occupied);
        }
        if (!EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, memory)) {
            GlobalFree(memory); // only a block the clipboard took is the system's to free
            return placing_failed();
        }
        return ClipboardDone {};
    }

private:
    static ClipboardError placing_failed()
    {
        return ClipboardError { ClipboardError::Kind::unknown, "Could not place the specified text to the clipboard" };
    }
};

} // namespace

Result<std::unique_ptr<Clipboard>> create_clipboard() { return std::unique_ptr<Clipboard>(new Win32Clipboard()); }

} // namespace velmora
