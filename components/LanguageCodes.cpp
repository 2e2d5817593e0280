/*
 * Maps a language code, in any letter case, to its ISO 639-1 form by a linear search of a fixed
 * table. A row matches on its two-letter code, its terminology three-letter code or its
 * bibliographic one.
 */
#include "components/LanguageCodes.h"

#include <cctype>

namespace vek {

namespace {

struct TLanguageCodes {
    const char* Two;
    const char* Three;      // terminology code
    // Empty when both three-letter forms are the same; an empty field never matches, because
    // inputs shorter than two letters are rejected before the search.
    const char* Bibliographic; // where it differs, else empty
};

// The languages DVDs name most, with both three-letter forms where they differ.
constexpr TLanguageCodes kLanguages[] = {
    {"aa", "aar", ""},    {"af", "afr", ""},    {"sq", "sqi", "alb"}, {"am", "amh", ""},    {"ar", "ara", ""},
    {"hy", "hye", "arm"}, {"az", "aze", ""},    {"eu", "eus", "baq"}, {"be", "bel", ""},    {"bn", "ben", ""},
    {"bs", "bos", ""},    {"br", "bre", ""},    {"bg", "bul", ""},    {"my", "mya", "bur"}, {"ca", "cat", ""},
    {"zh", "zho", "chi"}, {"hr", "hrv", ""},    {"cs", "ces", "cze"}, {"da", "dan", ""},    {"nl", "nld", "dut"},
    {"en", "eng", ""},    {"eo", "epo", ""},    {"et", "est", ""},    {"fo", "fao", ""},    {"fi", "fin", ""},
    {"fr", "fra", "fre"}, {"gl", "glg", ""},    {"ka", "kat", "geo"}, {"de", "deu", "ger"}, {"el", "ell", "gre"},
    {"gu", "guj", ""},    {"he", "heb", ""},    {"hi", "hin", ""},    {"hu", "hun", ""},    {"is", "isl", "ice"},
    {"id", "ind", ""},    {"ga", "gle", ""},    {"it", "ita", ""},    {"ja", "jpn", ""},    {"kn", "kan", ""},
    {"kk", "kaz", ""},    {"km", "khm", ""},    {"ko", "kor", ""},    {"ku", "kur", ""},    {"lo", "lao", ""},
    {"la", "lat", ""},    {"lv", "lav", ""},    {"lt", "lit", ""},    {"lb", "ltz", ""},    {"mk", "mkd", "mac"},
    {"ms", "msa", "may"}, {"ml", "mal", ""},    {"mt", "mlt", ""},    {"mi", "mri", "mao"}, {"mr", "mar", ""},
    {"mn", "mon", ""},    {"ne", "nep", ""},    {"no", "nor", ""},    {"nb", "nob", ""},    {"nn", "nno", ""},
    {"fa", "fas", "per"}, {"pl", "pol", ""},    {"pt", "por", ""},    {"pa", "pan", ""},    {"ro", "ron", "rum"},
    {"ru", "rus", ""},    {"sr", "srp", ""},    {"sk", "slk", "slo"}, {"sl", "slv", ""},    {"so", "som", ""},
    {"es", "spa", ""},    {"sw", "swa", ""},    {"sv", "swe", ""},    {"tl", "tgl", ""},    {"ta", "tam", ""},
    {"te", "tel", ""},    {"th", "tha", ""},    {"bo", "bod", "tib"}, {"tr", "tur", ""},    {"uk", "ukr", ""},
    {"ur", "urd", ""},    {"uz", "uzb", ""},    {"vi", "vie", ""},    {"cy", "cym", "wel"}, {"yi", "yid", ""},
    {"zu", "zul", ""},
};

} // namespace

std::string TwoLetterLanguage(const std::string& code)
{
    std::string lower;
    for (const char c : code) {
        // Any non-letter rejects the whole code, so "en-US" or "fr " gives an empty result rather
        // than a partial match.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            return {};
        }
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Only lengths 2 and 3 reach the table; an empty input returns empty here.
    if (lower.size() != 2 && lower.size() != 3) {
        return {};
    }
    // The first matching row wins, and its two-letter column is returned whichever column matched;
    // "GER" is lowered to "ger", matches the German row's bibliographic code and gives "de".
    for (const TLanguageCodes& language : kLanguages) {
        if (lower == language.Two || lower == language.Three || lower == language.Bibliographic) {
            return language.Two;
        }
    }
    return {};
}

} // namespace vek
