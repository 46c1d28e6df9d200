#pragma once

#if !defined(__linux__)
#    error "This file belongs to the Linux backend"
#endif

// Linux: GLib. Owners for the handles the backend holds, so every path releases them; the web
// engine's own handles are in webkit_ptr.h.

#include <glib-object.h>
#include <memory>

namespace velmora {

// A handle released by one C function of its library.
template<auto release>
struct ReleaseWith {
    template<typename T>
    void operator()(T* handle) const
    {
        release(handle);
    }
};

template<typename T, auto release>
using HandlePtr = std::unique_ptr<T, ReleaseWith<release>>;

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template<typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};

using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

using GBytesPtr = HandlePtr<GBytes, g_bytes_unref>;
// Hold a GVariant only after g_variant_ref_sink: a floating one belongs to whoever sinks it first.
using GVariantPtr = HandlePtr<GVariant, g_variant_unref>;

// The GError a GLib call may set; pass out() as the call's error argument.
class GErrorPtr {
public:
    GErrorPtr() = default;
    explicit GErrorPtr(GError* error)
        : m_error(error)
    { }
    GErrorPtr(GErrorPtr const&) = delete;
    GErrorPtr& operator=(GErrorPtr const&) = delete;
    ~GErrorPtr()
    {
        if (m_error)
            g_error_free(m_error);
    }

    GError** out() { return &m_error; }
    GError const* get() const { return m_error; }
    GError* get() { return m_error; }

private:
    GError* m_error { nullptr };
};

} // namespace velmora
