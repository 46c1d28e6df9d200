/*
 * Checks, step by step, how a requested program name leads to one installed entry. Names are first
 * reduced to plain lower-case ASCII words, a score from 0 to 100 then ranks a pair of names, and
 * select_app returns the best entry or nothing. The listing order is tested apart, because it
 * follows the bytes of the lowered names and not their normalized form. Expected entries are
 * identified by path, since two entries can share a name.
 */
#include "desktop/app_match.h"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

TEST(NormalizeAppName, LowersFoldsSpanishAccentsAndCollapsesEverythingElse)
{
    struct Case {
        char const* name;
        char const* normalized;
    };
    // A letter outside the folded set separates words instead of vanishing, so "Façade" becomes
    // the two words "fa ade". Runs of separators collapse to one space and none stay at the ends,
    // which leaves an empty string for "¿?" or "Фото".
    Case const cases[] = {
        { "Configuración", "configuracion" },
        { "Microsoft Edge (Beta)", "microsoft edge beta" },
        { "Herramientas (x86) - Beta", "herramientas x86 beta" },
        { "ÁRBOL DE NAVIDAD ÑANDÚ", "arbol de navidad nandu" },
        { "ÀÂÄ ÈÊË ÌÎÏ ÒÔÖ ÙÛÜ", "aaa eee iii ooo uuu" },
        { "Façade", "fa ade" },
        { "São Paulo Ærø", "s o paulo r" },
        { "Фото", "" },
        { "写真 Viewer 2", "viewer 2" },
        { "¿?", "" },
        { "  --Steam--  ", "steam" },
        { "İzmir", "i zmir" }, // full lower-casing gives i and a combining dot
        { "\u212Aelvin", "kelvin" }, // the Kelvin sign lowers to an ASCII k
        { "", "" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalize_app_name(c.name), c.normalized);
    }
}

TEST(AppScore, TakesTheFirstRuleThatApplies)
{
    struct Case {
        char const* q;
        char const* a;
        int score;
    };
    // "micro" also occurs inside "microsoft word", worth 80, but the prefix rule comes first and
    // gives 90. The rows with only some words in common fit 45 plus 5 per shared word: 1 gives 50,
    // 2 give 55, 3 give 60 and 8 give 85.
    Case const cases[] = {
        { "", "word", 0 },
        { "word", "", 0 },
        { "microsoft word", "microsoft word", 100 },
        { "micro", "microsoft word", 90 },
        { "soft wo", "microsoft word", 80 },
        { "word microsoft", "microsoft word", 70 },
        { "word word", "microsoft word", 70 }, // repeats count each time
        { "word de microsoft", "microsoft word", 55 },
        { "visual studio code 2022", "visual studio code", 60 },
        { "excel word", "microsoft word", 50 },
        { "a b c d e f g h i", "a b c d e f g h", 85 }, // 8 of 9 words: no upper bound below 70
        { "paint", "microsoft word", 0 },
        { "wor", "microsoft word", 80 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.q) + " / " + c.a);
        EXPECT_EQ(score_app_match(c.q, c.a), c.score);
    }
}

TEST(SelectApp, PicksTheBestFirstCandidateAndNeverAnUninstaller)
{
    std::vector<AppEntry> const entries {
        { "Uninstall Fotos", "m/Uninstall Fotos.lnk" },
        { "Desinstalar Fotos", "m/Desinstalar Fotos.lnk" },
        { "Fotos Pro", "m/Fotos Pro.lnk" },
        { "Fotos Lite", "m/Fotos Lite.lnk" },
        { "Microsoft Word", "m/Microsoft Word.lnk" },
        { "Microsoft Word", "u/Microsoft Word.lnk" },
        { "Notepad", "m/Notepad.lnk" },
    };
    struct Case {
        char const* requested;
        char const* path; // nullptr: nothing reaches 60
    };
    // "word de microsoft" shows the threshold: its two shared words score 55, short of 60, so
    // nothing is chosen, while "word microsoft" gets 70.
    Case const cases[] = {
        { "fotos", "m/Fotos Pro.lnk" }, // two at 90: the first wins
        { "Uninstall Fotos", nullptr }, // the uninstaller is skipped; "Fotos Pro" has 1 of 2 words
        { "Desinstalar Fotos", nullptr },
        { "word microsoft", "m/Microsoft Word.lnk" },
        { "MICROSOFT WORD", "m/Microsoft Word.lnk" }, // the machine-wide copy comes first
        { "word de microsoft", nullptr },
        { "¿?", nullptr },
        { "Фото", nullptr },
        { "calculadora", nullptr },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.requested);
        auto const chosen = select_app(entries, c.requested, false, {});
        if (c.path) {
            ASSERT_TRUE(chosen);
            EXPECT_EQ(chosen->path, c.path);
        } else {
            EXPECT_FALSE(chosen);
        }
    }
}

TEST(SelectApp, StrictModeKeepsOnlyExactlyAllowedNames)
{
    // Both names normalize to "notepad", so the request fits them equally. The allowed list must
    // be applied before the pick, or "Notepad" would win, and it compares exact spelling, so
    // "notepad" admits neither.
    std::vector<AppEntry> const entries { { "Notepad", "n" }, { "Notepad++", "p" } };
    EXPECT_FALSE(select_app(entries, "notepad", true, {}));
    EXPECT_FALSE(select_app(entries, "notepad", true, { "notepad" }));
    auto const chosen = select_app(entries, "notepad", true, { "Notepad++" });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->path, "p");
}

TEST(AppListing, SortsByLowerCasedBytesAndDropsAsciiCaseRepeats)
{
    std::vector<AppEntry> const collected {
        { "word", "m/word" }, { "Zoom", "m/Zoom" }, { "Ábaco", "m/Ábaco" }, { "Word", "u/Word" }, { "Wórd", "u/Wórd" },
        { "Uninstall Zoom", "m/Uninstall Zoom" }, { "App", "m/App" }, { "app store", "m/app store" },
        { "ÉCLAIR", "m/ÉCLAIR" }, { "éclair", "u/éclair" }, // equal when lowered, but not an ASCII-case repeat
    };
    std::vector<std::string> paths;
    for (auto const& entry : sort_apps_for_listing(collected))
        paths.push_back(entry.path);
    // In UTF-8 an accented letter starts with a byte above all ASCII, so "Ábaco" follows "Zoom"
    // and "Wórd" follows "word". The later "Word" is dropped as a repeat, and uninstallers stay in
    // the listing although select_app skips them.
    std::vector<std::string> const expected {
        "m/App",
        "m/app store",
        "m/Uninstall Zoom",
        "m/word",
        "u/Wórd",
        "m/Zoom",
        "m/Ábaco",
        "m/ÉCLAIR",
        "u/éclair",
    };
    EXPECT_EQ(paths, expected);
}

} // namespace
