#pragma once

#if !defined(__linux__)
#    error "This file belongs to the Linux backend"
#endif

// Linux: GLib. Owners for the GLib handles the backend holds, so every path releases them.

#include <glib-object.h>
#include <memory>

namespace velmora {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};

using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

// The GError a GLib call may set; pass out() as the call's error argument.
class GErrorPtr {
public:
    GErrorPtr() = default;
    GErrorPtr(GErrorPtr const&) = delete;
    GErrorPtr& operator=(GErrorPtr const&) = delete;
    ~GErrorPtr()
    {
        if (m_error)
            g_error_free(m_error);
    }

    GError** out() { return &m_error; }
    GError const* get() const { return m_error; }

private:
    GError* m_error { nullptr };
};

} // namespace velmora
