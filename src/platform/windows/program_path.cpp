#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: the running program file from GetModuleFileNameW (kernel32).

#include "platform/program_path.h"

#include "platform/windows/win_error.h"
#include "platform/windows/win_text.h"

#include <windows.h>

namespace velmora {

Result<std::string> current_program_path()
{
    // The answer is cut to the buffer without saying so other than by filling it: grow until it fits.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD const length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return win::last_error();
        if (length < buffer.size()) {
            buffer.resize(length);
            return win::to_utf8(buffer);
        }
        if (buffer.size() >= 32768)
            return win::os_error(ERROR_INSUFFICIENT_BUFFER);
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace velmora
