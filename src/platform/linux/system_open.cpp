#if !defined(__linux__)
#    error "This file is the Linux implementation of platform/system_open.h"
#endif

// Linux: GIO (libglib2.0-dev) picks the default handler, shared-mime-info tells a file's media type
// from its name. The target is given to GIO as one URI or one file, never to a shell or xdg-open.

#include "platform/system_open.h"

#include "platform/linux/glib_ptr.h"
#include "platform/linux/os_error.h"

#include <gio/gio.h>

namespace velmora {

Result<void> open_with_system(std::string const& target)
{
    GErrorPtr error;
    GCharPtr scheme(g_uri_parse_scheme(target.c_str()));
    if (scheme && !target.starts_with('/')) {
        if (!g_app_info_launch_default_for_uri(target.c_str(), nullptr, error.out()))
            return make_error(gerror_text(error.get()));
        return {};
    }

    // A file opens with the handler of the type its name says (a downloaded clip.mp4 is video/mp4
    // whatever its first bytes look like).
    gboolean uncertain = FALSE;
    GCharPtr type(g_content_type_guess(target.c_str(), nullptr, 0, &uncertain));
    GObjectPtr<GAppInfo> handler(g_app_info_get_default_for_type(type.get(), FALSE));
    if (!handler)
        return make_error(std::string("ningún programa del sistema abre archivos de tipo ") + type.get());
    GObjectPtr<GFile> file(g_file_new_for_path(target.c_str()));
    GList files { file.get(), nullptr, nullptr };
    if (!g_app_info_launch(handler.get(), &files, nullptr, error.out()))
        return make_error(gerror_text(error.get()));
    return {};
}

} // namespace velmora
