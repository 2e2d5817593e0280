/*
 * Translates one old-style libx264 key=value into the current encoder's private options. The
 * result holds Handled, Private pairs, Skipped texts and GenericValue. Flag options are split into
 * signed words and looked up one by one, partitions are rebuilt as a name list, and renamed keys
 * go through a table, with me_method values aliased. A key in no table comes back with Handled
 * false and nothing filled in.
 */
#include "engine/CodecOptionTranslation.h"

#include <string_view>

namespace vek {

namespace {

// A whole option renamed: the value passes unchanged unless a value map applies.
struct TRenamedOption {
    std::string_view OldKey;
    std::string_view NewKey; // empty: no current equivalent, skipped
};

// Entries whose new key equals the old one still count as Handled and go to Private.
constexpr TRenamedOption kRenamed[] = {
    {"coder", "coder"},           // left the generic context; libx264 reads its own
    {"me_method", "motion-est"},
    {"b_strategy", "b_strategy"},
    {"sc_threshold", "sc_threshold"},
    {"directpred", "direct-pred"}, // same numbers: 0 none, 1 spatial, 2 temporal, 3 auto
    {"wpredp", "weightp"},         // 0 none, 1 simple, 2 smart
    {"cqp", "qp"},
    {"crf", "crf"},
    {"crf_max", "crf_max"},
    {"nr", "noise_reduction"},
    {"rc_lookahead", "rc-lookahead"},
    {"aq_mode", "aq-mode"},
    {"aq_strength", "aq-strength"},
    {"psy_rd", "psy-rd"},
    {"chromaoffset", "chromaoffset"},
    {"deblockalpha", ""},          // now only as the pair "deblock=alpha:beta"
    {"deblockbeta", ""},
    {"bidir_refine", ""},          // removed from x264
};

// Old motion-estimation names that the current option spells differently.
struct TValueAlias {
    std::string_view OldValue;
    std::string_view NewValue; // empty: no equivalent
};

// An empty NewValue means the option is skipped rather than passed on.
constexpr TValueAlias kMotionEstimation[] = {
    {"epzs", "dia"}, {"full", "esa"}, {"zero", ""}, {"x1", ""}, {"log", ""}, {"phods", ""}, {"iter", ""},
};

// One word of a flag option ("flags2=+wpred") and the private option it became.
struct TFlagWord {
    std::string_view OldKey;
    std::string_view Word;
    std::string_view NewKey; // empty: no equivalent
    std::string_view SetValue;
    std::string_view ClearValue;
};

// The word's sign picks SetValue or ClearValue for the new key.
constexpr TFlagWord kFlagWords[] = {
    {"flags", "loop", "deblock", "true", "false"},
    {"flags2", "bpyramid", "b-pyramid", "normal", "none"},
    {"flags2", "wpred", "weightb", "1", "0"},
    {"flags2", "mixed_refs", "mixed-refs", "1", "0"},
    {"flags2", "dct8x8", "8x8dct", "1", "0"},
    {"flags2", "fastpskip", "fast-pskip", "1", "0"},
    {"flags2", "mbtree", "mbtree", "1", "0"},
    {"flags2", "aud", "aud", "1", "0"},
    {"flags2", "ssim", "ssim", "1", "0"},
    {"flags2", "psy", "psy", "1", "0"},
    {"flags2", "brdo", "", "", ""},
    {"flags2", "skiprd", "", "", ""},
};

// The partition words of the old "partitions" flag option -> names of the current list.
struct TPartition {
    std::string_view Word;
    std::string_view Name;
};

constexpr TPartition kPartitions[] = {
    {"parti4x4", "i4x4"}, {"parti8x8", "i8x8"}, {"partp4x4", "p4x4"}, {"partp8x8", "p8x8"}, {"partb8x8", "b8x8"},
};

struct TWord {
    char Sign; // '+' or '-'
    std::string Name;
};

// "+a-b" -> (+a)(-b); a word without a sign counts as set.
std::vector<TWord> SplitFlagWords(const std::string& value)
{
    std::vector<TWord> words;
    // A word before any sign counts as set.
    TWord current{'+', {}};
    bool open = false;
    for (char c : value) {
        // "+loop-aud" gives (+loop)(-aud). "+-x" gives only (-x), because the empty word between
        // the signs is dropped.
        if (c == '+' || c == '-') {
            if (open && !current.Name.empty()) {
                words.push_back(current);
            }
            current = TWord{c, {}};
            open = true;
        } else {
            current.Name += c;
            open = true;
        }
    }
    if (open && !current.Name.empty()) {
        words.push_back(current);
    }
    return words;
}

TOptionTranslation TranslatePartitions(const std::string& value)
{
    TOptionTranslation result;
    result.Handled = true;
    std::string list;
    for (const TWord& word : SplitFlagWords(value)) {
        const TPartition* known = nullptr;
        for (const TPartition& partition : kPartitions) {
            // The table's words are distinct, so at most one entry matches.
            if (partition.Word == word.Name) {
                known = &partition;
            }
        }
        // Unknown words go to Skipped with their sign.
        if (!known) {
            result.Skipped.push_back("partitions=" + std::string(1, word.Sign) + word.Name);
            continue;
        }
        // Words marked '-' are simply left out of the list: "+parti4x4+partp8x8-partb8x8" gives
        // "i4x4,p8x8", and "-parti4x4" gives "none".
        if (word.Sign == '+') {
            list += (list.empty() ? "" : ",") + std::string(known->Name);
        }
    }
    // The old option was a set of bits over an empty default: nothing set means none.
    result.Private.push_back({"partitions", list.empty() ? "none" : list});
    return result;
}

TOptionTranslation TranslateFlagWords(const std::string& key, const std::string& value)
{
    TOptionTranslation result;
    for (const TWord& word : SplitFlagWords(value)) {
        const TFlagWord* known = nullptr;
        for (const TFlagWord& flag : kFlagWords) {
            if (flag.OldKey == key && flag.Word == word.Name) {
                known = &flag;
            }
        }
        if (!known) {
            // Unknown words keep their sign for the generic option: flags "+loop+gmc" gives
            // deblock=true and GenericValue "+gmc".
            result.GenericValue += word.Sign + word.Name;
            continue;
        }
        result.Handled = true;
        // A known word with no current equivalent is reported in Skipped.
        if (known->NewKey.empty()) {
            result.Skipped.push_back(key + "=" + word.Sign + word.Name);
        } else {
            result.Private.push_back(
                {std::string(known->NewKey), std::string(word.Sign == '+' ? known->SetValue : known->ClearValue)});
        }
    }
    // When no word was known, GenericValue is cleared and Handled stays false, so the whole option
    // comes back untranslated.
    if (!result.Handled) {
        result.GenericValue.clear();
    }
    return result;
}

} // namespace

TOptionTranslation TranslateLibx264Option(const std::string& key, const std::string& value)
{
    if (key == "partitions") {
        return TranslatePartitions(value);
    }
    if (key == "flags" || key == "flags2") {
        return TranslateFlagWords(key, value);
    }
    TOptionTranslation result;
    for (const TRenamedOption& renamed : kRenamed) {
        if (renamed.OldKey != key) {
            continue;
        }
        result.Handled = true;
        if (renamed.NewKey.empty()) {
            result.Skipped.push_back(key + "=" + value);
            return result;
        }
        std::string newValue = value;
        if (key == "me_method") {
            for (const TValueAlias& alias : kMotionEstimation) {
                // Values missing from the table pass unchanged; "epzs" becomes "dia", and "zero"
                // sends the whole option to Skipped.
                if (alias.OldValue == value) {
                    if (alias.NewValue.empty()) {
                        result.Skipped.push_back(key + "=" + value);
                        return result;
                    }
                    newValue = std::string(alias.NewValue);
                }
            }
        }
        result.Private.push_back({std::string(renamed.NewKey), newValue});
        return result;
    }
    // A key in no table returns Handled false with everything empty.
    return result;
}

std::span<const TPrivateOption> Libx264ImplicitDefaults()
{
    // Fixed pairs written with the old option names; the array is static, so the returned span
    // stays valid for the whole run.
    static const TPrivateOption defaults[] = {
        {"coder", "0"},           {"bf", "0"},           {"refs", "1"},
        {"wpredp", "0"},          {"flags2", "-wpred"},  {"flags2", "-dct8x8"},
        {"flags2", "-bpyramid"},  {"flags2", "-mixed_refs"},
    };
    return defaults;
}

} // namespace vek
