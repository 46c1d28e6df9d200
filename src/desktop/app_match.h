#pragma once

// Finding the installed program a person meant from a spoken or typed name, and the order in which
// the program chooser lists them.

#include "platform/app_source.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The comparison form of a program name: lower-cased, Spanish accents folded, every run of anything
// but a-z and 0-9 turned into one space, trimmed ("Microsoft Edge (Beta)" -> "microsoft edge beta").
std::string normalize_app_name(std::string_view name);

// How well a program's normalised name a fits the normalised request q, 0 to 100 (and above for
// requests of many words).
int score_app_match(std::string_view q, std::string_view a);

// The lowest score at which a program is started.
inline constexpr int minimum_app_score = 60;

// Uninstallers are never started, whatever was asked.
bool is_uninstaller_name(std::string_view name);

// The best-scoring candidate for the request (the first one on equal scores), or nothing when none
// reaches minimum_app_score. With strict_apps only names in allowed_apps (exact bytes) take part.
std::optional<AppEntry> select_app(std::vector<AppEntry> const& entries, std::string_view requested, bool strict_apps,
    std::set<std::string> const& allowed_apps);

// The chooser's order: names lower-cased and compared as UTF-8 bytes.
bool app_name_less(AppEntry const& a, AppEntry const& b);

// Sorted with app_name_less (stable, so the machine-wide copy comes first) and with every name that
// repeats the previous one ignoring ASCII case dropped.
std::vector<AppEntry> sort_apps_for_listing(std::vector<AppEntry> entries);

} // namespace velmora
