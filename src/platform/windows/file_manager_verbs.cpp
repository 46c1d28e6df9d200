#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: Explorer reads the verbs from the current user's registry, which the desktop writes
// through the registry service itself.

#include "platform/file_manager_verbs.h"

namespace velmora {

std::unique_ptr<FileManagerVerbs> create_file_manager_verbs() { return nullptr; }

} // namespace velmora
