#pragma once

// Cases of the Unicode rules that every backend must answer alike, for the Linux and the Windows
// test programs.

#include <string>

namespace velmora::cases {

struct TextCase {
    char const* what;
    std::string in;
    std::string out;
};

inline TextCase const unicode_lower_cases[] = {
    { "Latin with accents", "ÀÉÎ ÑANDÚ", "àéî ñandú" },
    { "Cyrillic", "ЖУК", "жук" },
    { "capital sharp s", "\u1E9E", "\u00DF" },
    { "a dotted capital I keeps its dot", "\u0130stanbul", "i\u0307stanbul" },
    { "a digraph", "\u01C4", "\u01C6" },
    { "outside the Basic Multilingual Plane", "\U00010400", "\U00010428" },
    { "already lower case", "stra\u00DFe 42", "stra\u00DFe 42" },
    { "an invalid sequence", "A\xFFZ", "a\uFFFDz" },
    { "empty", "", "" },
};

inline TextCase const trim_white_space_cases[] = {
    { "no-break and em spaces", "\u00a0 a b\t\u2003", "a b" },
    { "only white space", "\u3000\u2028\n\u0085\u205f", "" },
    { "a truncated sequence stays", "\xE2\x82", "\xE2\x82" },
    { "zero width space is no white space", "x\u200b", "x\u200b" },
    { "the separators below space are no white space",
        "\x1c"
        "a\x1f",
        "\x1c"
        "a\x1f" },
    { "Mongolian vowel separator is no white space",
        "\u180e"
        "a",
        "\u180e"
        "a" },
};

struct LetterCase {
    char32_t code_point;
    bool letter_or_digit;
};

inline LetterCase const letter_or_digit_cases[] = {
    { U'a', true },
    { U'\u00F1', true },
    { U'\u0436', true },
    { U'\u4E2D', true },
    { U'\u0663', true }, // an Arabic-Indic digit
    { U'\u2163', true }, // a Roman numeral, a letter number
    { U'\u00B2', true }, // superscript two
    { U'\u3007', true },
    { U' ', false },
    { U'-', false },
    { U'_', false },
    { U'\u20AC', false },
    { U'\u0301', false }, // a combining accent is no letter of its own
    { U'\U0001F600', false },
};

} // namespace velmora::cases
