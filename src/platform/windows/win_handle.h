#pragma once

#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: owners that close what the API opened, on every path out of a function.

#include <windows.h>

#include <utility>

namespace velmora::win {

// A kernel handle. Both null and INVALID_HANDLE_VALUE mean "none": the API uses either, by function.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    { }
    Handle(Handle&& other) noexcept
        : m_handle(std::exchange(other.m_handle, nullptr))
    { }
    Handle& operator=(Handle&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_handle, nullptr));
        return *this;
    }
    Handle(Handle const&) = delete;
    Handle& operator=(Handle const&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle && m_handle != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return valid(); }
    HANDLE release() { return std::exchange(m_handle, nullptr); }
    // The address to pass as an out parameter; whatever was held is closed first.
    HANDLE* out()
    {
        reset();
        return &m_handle;
    }
    void reset(HANDLE handle = nullptr)
    {
        if (valid())
            CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle { nullptr };
};

// An open registry key.
class RegKey {
public:
    RegKey() = default;
    explicit RegKey(HKEY key)
        : m_key(key)
    { }
    RegKey(RegKey&& other) noexcept
        : m_key(std::exchange(other.m_key, nullptr))
    { }
    RegKey& operator=(RegKey&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_key, nullptr));
        return *this;
    }
    RegKey(RegKey const&) = delete;
    RegKey& operator=(RegKey const&) = delete;
    ~RegKey() { reset(); }

    HKEY get() const { return m_key; }
    explicit operator bool() const { return m_key != nullptr; }
    HKEY* out()
    {
        reset();
        return &m_key;
    }
    void reset(HKEY key = nullptr)
    {
        if (m_key)
            RegCloseKey(m_key);
        m_key = key;
    }

private:
    HKEY m_key { nullptr };
};

// Memory the API allocated with LocalAlloc (CommandLineToArgvW, FormatMessageW).
template<typename T>
class LocalMemory {
public:
    explicit LocalMemory(T* pointer = nullptr)
        : m_pointer(pointer)
    { }
    LocalMemory(LocalMemory const&) = delete;
    LocalMemory& operator=(LocalMemory const&) = delete;
    ~LocalMemory()
    {
        if (m_pointer)
            LocalFree(m_pointer);
    }

    T* get() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

private:
    T* m_pointer;
};

} // namespace velmora::win
