#pragma once

#include "platform/config_values.h"

#include <string>
#include <vector>

namespace velmora {

struct ProductInfo {
    std::string product_name;
    SemanticVersion version;
    std::string identifier; // reverse-domain name; the single-instance guard derives its names from it
    std::vector<std::string> authors;
    std::string description;
    std::string package_name;
};

struct BuildSettings {
    AbsoluteUrl development_url; // pages come from here only in a development build
    std::string frontend_folder; // relative to the host's source folder
};

struct BundleSettings {
    std::vector<std::string> icon_files;
    std::vector<std::string> external_binaries;
};

} // namespace velmora
