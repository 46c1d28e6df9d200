#pragma once

#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: COM for one call on any thread, and an owner of one interface pointer.

#include <windows.h>

#include <objbase.h>

namespace velmora::win {

// Joins COM for the scope in the given apartment model. A thread already in another apartment
// (RPC_E_CHANGED_MODE) keeps it, can use COM as it is, and is not ours to leave.
class ComScope {
public:
    explicit ComScope(DWORD model)
        : m_result(CoInitializeEx(nullptr, model))
    { }
    ~ComScope()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }
    ComScope(ComScope const&) = delete;
    ComScope& operator=(ComScope const&) = delete;

    bool usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }
    HRESULT result() const { return m_result; }

private:
    HRESULT m_result;
};

template<typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(ComPtr const&) = delete;
    ComPtr& operator=(ComPtr const&) = delete;
    ~ComPtr()
    {
        if (m_pointer)
            m_pointer->Release();
    }
    T* operator->() const { return m_pointer; }
    T* get() const { return m_pointer; }
    T** out() { return &m_pointer; }

private:
    T* m_pointer { nullptr };
};

} // namespace velmora::win
