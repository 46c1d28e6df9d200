/*
 * Puts open_with_system behind the SystemOpener interface, through one stateless object made on
 * the first call and then reused.
 */
#include "platform/system_open.h"

namespace velmora {

namespace {

class DefaultHandlerOpener final : public SystemOpener {
public:
    Result<void> open(std::string const& target) override { return open_with_system(target); }
};

} // namespace

SystemOpener& system_opener()
{
    static DefaultHandlerOpener opener;
    return opener;
}

} // namespace velmora
