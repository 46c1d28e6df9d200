/*
 * Keeps tests apart and their waits bounded: names join the process id with a counter shared by
 * the whole process, temporary folders are built on such names, and polling gives up at a limit.
 */
#include "support/windows_test_support.h"

#include <windows.h>

#include <atomic>
#include <system_error>
#include <thread>

namespace velmora::test {

std::string unique_name(std::string const& prefix)
{
    static std::atomic<unsigned> counter { 0 };
    return prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

std::filesystem::path helper_path(std::string const& name)
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        DWORD const length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A result equal to the buffer size means the path was cut, so the buffer doubles, from
        // 260 to 520, and the call is repeated.
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::filesystem::path(buffer).parent_path() / std::filesystem::u8path(name);
}

bool eventually(std::function<bool()> const& done, std::chrono::milliseconds limit)
{
    auto const end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // Looked at only after done() has failed, so the condition is tried at least once even
        // with a limit of zero.
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void press_keys(std::initializer_list<unsigned short> virtual_keys)
{
    for (unsigned short key : virtual_keys) {
        INPUT input[2] {};
        input[0].type = input[1].type = INPUT_KEYBOARD;
        input[0].ki.wVk = input[1].ki.wVk = key;
        input[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
        Sleep(200);
    }
}

TemporaryFolder::TemporaryFolder()
{
    m_path = std::filesystem::temp_directory_path() / std::filesystem::u8path(unique_name("velmora-test"));
    std::filesystem::create_directories(m_path);
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // This form reports errors without throwing, which a destructor must not do.
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace velmora::test
