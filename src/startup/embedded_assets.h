#pragma once

#include "platform/asset_table.h"

namespace velmora {

// The built web UI, generated from dist/ at build time by tools/embed.
AssetTable embedded_asset_table();

} // namespace velmora
