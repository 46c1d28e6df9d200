// A child program for the process tests: each mode does one thing a real child might, so the tests
// watch the Windows process service from the other end of its pipes.
//   test_child exit <code>                 exits with that code
//   test_child bytes                       writes bytes that are not valid UTF-8 to standard output
//   test_child flood <mebibytes>           writes that much to standard error, then to standard output
//   test_child stdin                       tells how many bytes standard input held
//   test_child echo <arguments...>         writes its program path, working folder and arguments,
//                                          one to a line in that order
//   test_child sleep <pid file>            writes its process id to the file, then sleeps a minute
//   test_child spawn <pid file>            starts "sleep <pid file>" as its own child, then sleeps

#include "platform/process_arguments.h"
#include "platform/program_path.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

void write_all(HANDLE handle, std::string const& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 16));
        if (!WriteFile(handle, bytes.data() + done, chunk, &written, nullptr))
            ExitProcess(90);
        done += written;
    }
}

int flood(int mebibytes)
{
    std::string const block(1 << 20, 'e');
    for (int i = 0; i < mebibytes; ++i)
        write_all(GetStdHandle(STD_ERROR_HANDLE), block);
    write_all(GetStdHandle(STD_OUTPUT_HANDLE), std::string(static_cast<std::size_t>(mebibytes) << 20, 'o'));
    return 0;
}

int count_stdin()
{
    std::size_t total = 0;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0)
        total += got;
    write_all(GetStdHandle(STD_OUTPUT_HANDLE), std::to_string(total));
    return 0;
}

int echo()
{
    auto const arguments = velmora::process_arguments();
    auto const program = velmora::current_program_path();
    std::string text = (program ? program.value() : "?") + "\n" + velmora::process_working_directory() + "\n";
    for (std::size_t i = 2; i < arguments.size(); ++i)
        text += arguments[i] + "\n";
    write_all(GetStdHandle(STD_OUTPUT_HANDLE), text);
    return 0;
}

int sleep_with_pid_file(char const* pid_file)
{
    std::ofstream(pid_file) << GetCurrentProcessId();
    Sleep(60'000);
    return 0;
}

int spawn_sleeper(char const* pid_file)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" sleep \"";
    for (char const* c = pid_file; *c; ++c)
        line.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    line += L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started {};
    // Inherits our pipes, as a real child's helper would.
    if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started))
        return 91;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    Sleep(60'000);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string const mode = argc > 1 ? argv[1] : "";
    if (mode == "exit" && argc > 2)
        return std::stoi(argv[2]);
    if (mode == "bytes") {
        write_all(GetStdHandle(STD_OUTPUT_HANDLE), std::string("caf\xC3\xA9 \xFF\xFE end"));
        return 0;
    }
    if (mode == "flood" && argc > 2)
        return flood(std::stoi(argv[2]));
    if (mode == "stdin")
        return count_stdin();
    if (mode == "echo")
        return echo();
    if (mode == "sleep" && argc > 2)
        return sleep_with_pid_file(argv[2]);
    if (mode == "spawn" && argc > 2)
        return spawn_sleeper(argv[2]);
    return 64;
}
