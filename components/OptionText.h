#pragma once
// The free option text of the converter's records: lines of a name, "=" and a value,
// separated by line breaks or the literal "<CRLF>".
#include <string>
#include <utility>
#include <vector>

namespace vek {

class TCustomFFmpeg;

struct TOptionLine {
    std::string Name;  // lower-cased, not trimmed
    std::string Value; // the rest after the first "=", possibly empty
};

// Trims the text, turns every line break and "<CRLF>" into one line feed and splits the
// lines at their first "=". Empty lines are dropped.
std::vector<TOptionLine> ParseOptionText(const std::string& Text);

// Applies the lines with the engine's SetOption, skipping the stream-building names (new…,
// presets, filters). Codec and size names ("acodec", "vcodec", "scodec", "s") are applied
// only with IncludeCodecAndSize (the input case). Raises what SetOption raises.
void ApplyOptionText(TCustomFFmpeg& Engine, const std::vector<TOptionLine>& Lines, bool IncludeCodecAndSize);

// The codec, preset, size and filter values of an output: one default per kind (from the
// record's fields, else the first occurrence in the option text) and the later occurrences
// as stream-specific entries for the streams that "new…" lines add.
class TStreamDefaults {
public:
    // Fields: the record's values for "acodec", "vcodec", "scodec", "apre", "vpre", "spre",
    // "s" and "vf", by those names.
    TStreamDefaults(const std::vector<std::pair<std::string, std::string>>& Fields,
                    const std::vector<TOptionLine>& Lines);

    // "def_" + Name; empty when not set.
    std::string Default(const std::string& Name) const;
    // The first remaining stream-specific entry of Name (removed), else the default.
    std::string Take(const std::string& Name);
    const std::vector<TOptionLine>& Entries() const { return entries_; }

private:
    std::vector<TOptionLine> defaults_; // Name is "def_…"; only non-empty values
    std::vector<TOptionLine> entries_;
};

// After the output is open: each "newaudio", "newvideo", "newsubtitle" line in order adds a
// stream, with its codec, preset, size and filters taken from Defaults first.
void ApplyNewStreamLines(TCustomFFmpeg& Engine, const std::vector<TOptionLine>& Lines, TStreamDefaults& Defaults);

} // namespace vek
