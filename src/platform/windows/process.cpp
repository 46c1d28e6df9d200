#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: child processes with CreateProcessW (kernel32). The child gets no console window, its
// standard input from NUL and its two outputs through overlapped named pipes that one loop reads
// together, so a child filling one pipe while we wait on the other stalls neither side. A run with
// a time limit puts the child into a job object before it runs a single instruction, so ending the
// job ends whatever the child started too.

#include "platform/process.h"

#include "platform/windows/win_error.h"
#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"
#include "platform/windows_command_line.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace velmora {

namespace {

using Clock = std::chrono::steady_clock;

// One output of the child: the server end of a pipe of our own, read with overlapped calls.
struct OutputPipe {
    win::Handle server;
    win::Handle event;
    OVERLAPPED overlapped {};
    std::array<char, 65536> buffer {};
    bool pending { false };
    bool open { true };
};

struct PipePair {
    std::unique_ptr<OutputPipe> reader;
    win::Handle child_end; // inheritable write end for the child
};

// A name no other pipe has; FILE_FLAG_FIRST_PIPE_INSTANCE then fails rather than join a pipe that
// someone else created under it first.
std::wstring unique_pipe_name()
{
    static std::atomic<unsigned long> counter { 0 };
    LARGE_INTEGER now {};
    QueryPerformanceCounter(&now);
    return L"\\\\.\\pipe\\velmora-child-" + std::to_wstring(GetCurrentProcessId()) + L"-"
        + std::to_wstring(counter.fetch_add(1)) + L"-" + std::to_wstring(now.QuadPart);
}

Result<PipePair> make_output_pipe()
{
    auto reader = std::make_unique<OutputPipe>();
    std::wstring const name = unique_pipe_name();
    reader->server.reset(
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 65536, 0, nullptr));
    if (!reader->server)
        return win::last_error();
    reader->event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!reader->event)
        return win::last_error();
    reader->overlapped.hEvent = reader->event.get();

    SECURITY_ATTRIBUTES inheritable { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    win::Handle child_end(
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!child_end)
        return win::last_error();
    return PipePair { std::move(reader), std::move(child_end) };
}

// Starts the next read unless one is under way; false once the pipe has ended.
Result<void> start_read(OutputPipe& pipe)
{
    if (pipe.pending || !pipe.open)
        return {};
    if (ReadFile(
            pipe.server.get(), pipe.buffer.data(), static_cast<DWORD>(pipe.buffer.size()), nullptr, &pipe.overlapped)) {
        pipe.pending = true; // done at once; the event is set and the result is taken below
        return {};
    }
    DWORD const code = GetLastError();
    if (code == ERROR_IO_PENDING) {
        pipe.pending = true;
        return {};
    }
    if (code == ERROR_BROKEN_PIPE) {
        pipe.open = false;
        return {};
    }
    return win::os_error(code);
}

Result<void> finish_read(OutputPipe& pipe, std::string& sink)
{
    DWORD count = 0;
    pipe.pending = false;
    if (GetOverlappedResult(pipe.server.get(), &pipe.overlapped, &count, FALSE)) {
        sink.append(pipe.buffer.data(), count);
        return {};
    }
    DWORD const code = GetLastError();
    if (code == ERROR_BROKEN_PIPE) {
        pipe.open = false;
        return {};
    }
    return win::os_error(code);
}

// A read still under way writes into the pipe's buffer: it is cancelled and waited for before the
// buffer goes.
void cancel_reads(std::array<OutputPipe*, 2> const& pipes)
{
    for (auto* pipe : pipes) {
        if (!pipe->pending)
            continue;
        CancelIoEx(pipe->server.get(), &pipe->overlapped);
        DWORD ignored = 0;
        GetOverlappedResult(pipe->server.get(), &pipe->overlapped, &ignored, TRUE);
        pipe->pending = false;
    }
}

bool has_directory_part(std::string const& program) { return program.find_first_of("\\/:") != std::string::npos; }

// The folders a bare name is looked up in: the program's own folder, the system folders, then each
// absolute folder of PATH. Never the working folder (which the system's own search tries second):
// started from a file's folder, the host would otherwise run a "netbird.exe" left lying there.
std::wstring search_folders()
{
    std::wstring folders;
    auto add = [&](std::wstring folder) {
        if (folder.empty())
            return;
        if (!folders.empty())
            folders.push_back(L';');
        folders += folder;
    };
    std::wstring buffer(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length > 0 && length < buffer.size()) {
        std::wstring program(buffer.data(), length);
        if (auto const slash = program.find_last_of(L"\\/"); slash != std::wstring::npos)
            add(program.substr(0, slash));
    }
    length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length > 0 && length < buffer.size())
        add(std::wstring(buffer.data(), length));
    length = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length > 0 && length < buffer.size())
        add(std::wstring(buffer.data(), length));
    length = GetEnvironmentVariableW(L"PATH", buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length > 0 && length < buffer.size()) {
        std::wstring_view path(buffer.data(), length);
        while (!path.empty()) {
            std::size_t const end = std::min(path.find(L';'), path.size());
            std::wstring entry(path.substr(0, end));
            path.remove_prefix(std::min(end + 1, path.size()));
            if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"')
                entry = entry.substr(1, entry.size() - 2);
            // Only absolute folders: "." or a relative entry would bring the working folder back.
            bool const drive_absolute
                = entry.size() >= 3 && entry[1] == L':' && (entry[2] == L'\\' || entry[2] == L'/');
            bool const unc = entry.size() >= 2 && entry[0] == L'\\' && entry[1] == L'\\';
            if (drive_absolute || unc)
                add(std::move(entry));
        }
    }
    return folders;
}

// A bare name, with ".exe" added when it has no extension, in the folders above.
std::optional<std::wstring> search_program(std::string const& name)
{
    std::wstring const wide = win::to_wide(name);
    std::wstring const folders = search_folders();
    std::wstring found(MAX_PATH, L'\0');
    for (;;) {
        DWORD const length = SearchPathW(
            folders.c_str(), wide.c_str(), L".exe", static_cast<DWORD>(found.size()), found.data(), nullptr);
        if (length == 0)
            return std::nullopt;
        if (length < found.size()) {
            found.resize(length);
            return found;
        }
        found.resize(length);
    }
}

class AttributeList {
public:
    explicit AttributeList(HANDLE* handles, std::size_t count)
    {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        m_storage = std::make_unique<char[]>(size);
        m_list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(m_storage.get());
        if (!InitializeProcThreadAttributeList(m_list, 1, 0, &size)) {
            m_list = nullptr;
            return;
        }
        // Only these three handles reach the child, not every inheritable handle of the process
        // (a child started by another thread at the same moment would otherwise hold our pipes).
        if (!UpdateProcThreadAttribute(
                m_list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, count * sizeof(HANDLE), nullptr, nullptr)) {
            DeleteProcThreadAttributeList(m_list);
            m_list = nullptr;
        }
    }
    AttributeList(AttributeList const&) = delete;
    AttributeList& operator=(AttributeList const&) = delete;
    ~AttributeList()
    {
        if (m_list)
            DeleteProcThreadAttributeList(m_list);
    }

    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return m_list; }

private:
    std::unique_ptr<char[]> m_storage;
    LPPROC_THREAD_ATTRIBUTE_LIST m_list { nullptr };
};

} // namespace

Result<ProcessOutput> run_process(ProcessRequest const& request)
{
    std::wstring application;
    if (has_directory_part(request.program)) {
        application = win::to_wide(request.program);
    } else {
        auto found = search_program(request.program);
        if (!found)
            return make_error("program not found");
        application = std::move(*found);
    }

    auto out_pipe = make_output_pipe();
    if (!out_pipe)
        return out_pipe.error();
    auto err_pipe = make_output_pipe();
    if (!err_pipe)
        return err_pipe.error();
    SECURITY_ATTRIBUTES inheritable { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    win::Handle null_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!null_input)
        return win::last_error();

    std::array<HANDLE, 3> inherited { null_input.get(), out_pipe.value().child_end.get(),
        err_pipe.value().child_end.get() };
    AttributeList attributes(inherited.data(), inherited.size());

    STARTUPINFOEXW startup {};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = null_input.get();
    startup.StartupInfo.hStdOutput = out_pipe.value().child_end.get();
    startup.StartupInfo.hStdError = err_pipe.value().child_end.get();
    startup.lpAttributeList = attributes.get();

    bool const limited = request.time_limit.count() > 0;
    win::Handle job;
    if (limited)
        job.reset(CreateJobObjectW(nullptr, nullptr));

    // The child splits this line again into exactly the items given.
    std::wstring command_line = win::to_wide(windows_command_line(request.program, request.arguments));
    DWORD flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED;
    if (attributes.get())
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    PROCESS_INFORMATION started {};
    BOOL const created = CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
        nullptr, nullptr, &startup.StartupInfo, &started);
    DWORD const create_error = created ? ERROR_SUCCESS : GetLastError();
    // Only the child holds the write ends now, so each pipe ends when the child (and whatever it
    // passed them to) has finished.
    out_pipe.value().child_end.reset();
    err_pipe.value().child_end.reset();
    null_input.reset();
    if (!created)
        return win::os_error(create_error);
    win::Handle process(started.hProcess);
    win::Handle thread(started.hThread);

    // Without a job (none could be had, or the host's own job refuses nesting) the time limit
    // still ends the child itself.
    if (job && !AssignProcessToJobObject(job.get(), process.get()))
        job.reset();
    ResumeThread(thread.get());
    thread.reset();

    auto const deadline = Clock::now() + request.time_limit;
    auto remaining_ms = [&]() -> DWORD {
        if (!limited)
            return INFINITE;
        auto const left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left > 0 ? static_cast<DWORD>(std::min<long long>(left, 60'000)) : 0;
    };
    auto kill_child = [&]() {
        if (job)
            TerminateJobObject(job.get(), 1);
        else
            TerminateProcess(process.get(), 1);
        WaitForSingleObject(process.get(), INFINITE);
    };

    ProcessOutput output;
    std::array<OutputPipe*, 2> pipes { out_pipe.value().reader.get(), err_pipe.value().reader.get() };
    std::array<std::string*, 2> sinks { &output.standard_output, &output.standard_error };
    bool timed_out = false;

    while (pipes[0]->open || pipes[1]->open) {
        for (auto* pipe : pipes) {
            if (auto started_read = start_read(*pipe); !started_read) {
                cancel_reads(pipes);
                kill_child();
                return started_read.error();
            }
        }
        std::array<HANDLE, 2> events {};
        std::array<std::size_t, 2> owners {};
        DWORD count = 0;
        for (std::size_t i = 0; i < pipes.size(); ++i) {
            if (pipes[i]->pending) {
                events[count] = pipes[i]->event.get();
                owners[count++] = i;
            }
        }
        if (count == 0)
            break;
        DWORD const wait_ms = remaining_ms();
        if (limited && wait_ms == 0) {
            timed_out = true;
            break;
        }
        DWORD const woke = WaitForMultipleObjects(count, events.data(), FALSE, wait_ms);
        if (woke == WAIT_TIMEOUT)
            continue; // the next round sees whether the time is up
        if (woke >= WAIT_OBJECT_0 + count) {
            DWORD const code = GetLastError();
            cancel_reads(pipes);
            kill_child();
            return win::os_error(code);
        }
        // Take every read that is done, not just the first, so neither pipe waits on the other.
        for (DWORD i = woke - WAIT_OBJECT_0; i < count; ++i) {
            if (i != woke - WAIT_OBJECT_0 && WaitForSingleObject(events[i], 0) != WAIT_OBJECT_0)
                continue;
            if (auto finished = finish_read(*pipes[owners[i]], *sinks[owners[i]]); !finished) {
                cancel_reads(pipes);
                kill_child();
                return finished.error();
            }
        }
    }
    cancel_reads(pipes);

    // Both pipes closed, or the time is up: the exit itself within what is left. A child that ended
    // in time but left a process of its own holding the pipes has answered with what it wrote.
    DWORD const waited = WaitForSingleObject(process.get(), timed_out ? 0 : remaining_ms());
    if (waited != WAIT_OBJECT_0) {
        kill_child();
        return make_error(process_timeout_text);
    }
    DWORD exit_code = 0;
    GetExitCodeProcess(process.get(), &exit_code);
    output.exit_code = exit_code;
    return output;
}

} // namespace velmora
