/*
 * Turns a loosely spoken or typed program name into one installed program, and orders the same
 * programs for a list. Selection normalises the request and each entry's name to plain lower-case
 * words, scores the pair and keeps the highest score that reaches the minimum. Scoring compares
 * bytes only, so it depends on both sides having gone through the same normalisation first.
 * Listing works on the original names instead: it sorts by a lower-cased key and then drops
 * neighbours that repeat. Nothing is kept between calls.
 */
#include "desktop/app_match.h"

#include "platform/unicode.h"

#include <algorithm>

namespace velmora {

namespace {

// Only these 21 letters are folded: the accents of Spanish and its neighbours. Anything else that
// is not a-z or 0-9 (ç, ø, other scripts) ends up as a separator.
char fold_accent(char32_t c)
{
    switch (c) {
    case U'à':
    case U'á':
    case U'â':
    case U'ä':
        return 'a';
    case U'è':
    case U'é':
    case U'ê':
    case U'ë':
        return 'e';
    case U'ì':
    case U'í':
    case U'î':
    case U'ï':
        return 'i';
    case U'ñ':
        return 'n';
    case U'ò':
    case U'ó':
    case U'ô':
    case U'ö':
        return 'o';
    case U'ù':
    case U'ú':
    case U'û':
    case U'ü':
        return 'u';
    default:
        return 0;
    }
}

// Upper-case letters do not count, so the text must be lowered before it gets here.
bool is_ascii_alnum(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9'); }

// The views point into text, which must outlive them. Empty pieces between, before or after spaces
// are skipped.
std::vector<std::string_view> split_words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto const space = text.find(' ', start);
        auto const end = space == std::string_view::npos ? text.size() : space;
        if (end > start)
            words.push_back(text.substr(start, end - start));
        if (space == std::string_view::npos)
            break;
        start = space + 1;
    }
    return words;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::string normalize_app_name(std::string_view name)
{
    std::string out;
    bool pending_space = false;
    for_each_code_point(unicode_lower(name), [&](char32_t c, std::string_view) {
        // fold_accent gives 0 for a letter it does not know, and c then stays as it was.
        if (char const folded = fold_accent(c))
            c = static_cast<char32_t>(folded);
        if (!is_ascii_alnum(c)) {
            pending_space = true;
            return;
        }
        // A separator is written only once a later letter or digit arrives, which collapses runs
        // and trims both ends: "  Foo -- Bar!" gives "foo bar".
        if (pending_space && !out.empty())
            out += ' ';
        pending_space = false;
        out += static_cast<char>(c);
    });
    return out;
}

// Tries the strictest fit first and returns at once, so each later test only sees names that
// failed the earlier ones. Both arguments must be normalised: a q of nothing but spaces would have
// no words, and 0 found of 0 would score 70.
int score_app_match(std::string_view q, std::string_view a)
{
    if (q.empty() || a.empty())
        return 0;
    if (a == q)
        return 100;
    if (a.starts_with(q))
        return 90;
    // The text may sit inside a word: "edge" scores 80 against "knowledge base".
    if (a.find(q) != std::string_view::npos)
        return 80;
    auto const wanted = split_words(q);
    auto const present = split_words(a);
    int found = 0;
    for (auto const word : wanted) {
        if (std::find(present.begin(), present.end(), word) != present.end())
            ++found;
    }
    // Whole words in any order: "chrome google" against "google chrome" finds 2 of 2 and scores
    // 70.
    auto const total = static_cast<int>(wanted.size());
    if (found == total)
        return 70;
    // Two words found give 55, below minimum_app_score, while three give 60 and reach it. A
    // partial match therefore needs at least three words in common.
    if (found > 0)
        return 45 + 5 * found;
    return 0;
}

bool is_uninstaller_name(std::string_view name)
{
    auto const lowered = unicode_lower(name);
    return lowered.find("uninstall") != std::string::npos || lowered.find("desinstal") != std::string::npos;
}

std::optional<AppEntry> select_app(std::vector<AppEntry> const& entries, std::string_view requested, bool strict_apps,
    std::set<std::string> const& allowed_apps)
{
    // A request without a letter or digit normalises to nothing, scores 0 everywhere and selects
    // no program.
    auto const q = normalize_app_name(requested);
    AppEntry const* best = nullptr;
    int best_score = 0;
    for (auto const& entry : entries) {
        if (strict_apps && !allowed_apps.contains(entry.name))
            continue;
        if (is_uninstaller_name(entry.name))
            continue;
        int const score = score_app_match(q, normalize_app_name(entry.name));
        // Only a strictly higher score replaces the best, so the order of entries settles ties.
        if (score > best_score) {
            best = &entry;
            best_score = score;
        }
    }
    if (!best || best_score < minimum_app_score)
        return std::nullopt;
    return *best;
}

bool app_name_less(AppEntry const& a, AppEntry const& b) { return unicode_lower(a.name) < unicode_lower(b.name); }

std::vector<AppEntry> sort_apps_for_listing(std::vector<AppEntry> entries)
{
    // Each name is lowered once rather than at every comparison.
    std::vector<std::pair<std::string, AppEntry>> keyed;
    keyed.reserve(entries.size());
    for (auto& entry : entries)
        keyed.emplace_back(unicode_lower(entry.name), std::move(entry));
    std::stable_sort(keyed.begin(), keyed.end(), [](auto const& a, auto const& b) { return a.first < b.first; });

    std::vector<AppEntry> listed;
    for (auto& [key, entry] : keyed) {
        // Sorting has put equal lowered names side by side, so a look at the last kept entry is
        // enough. Names that differ in the case of an accented letter both stay.
        if (!listed.empty() && equal_ignoring_ascii_case(listed.back().name, entry.name))
            continue;
        listed.push_back(std::move(entry));
    }
    return listed;
}

} // namespace velmora
