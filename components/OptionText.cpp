/*
 * Turns a record's free option text into name/value lines and applies them to the engine in two
 * passes. ParseOptionText normalizes line breaks and splits each line at its first "=";
 * ApplyOptionText sets the plain options. TStreamDefaults sorts codec, preset, size and filter
 * values into one default per kind plus queued stream-specific entries, which ApplyNewStreamLines
 * hands out in order as each "new…" line adds a stream. Take consumes entries, so each queued
 * value goes to one stream only.
 */
#include "components/OptionText.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/CustomFFmpeg.h"
#include "platform/Text.h"

namespace vek {

namespace {

bool OneOf(const std::string& name, std::initializer_list<std::string_view> names)
{
    // The match is exact and case-sensitive; names from ParseOptionText are already lower-cased.
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The names that build streams; the plain option pass leaves them alone.
bool IsStreamBuildingName(const std::string& name)
{
    return OneOf(name, {"newvideo", "newaudio", "newsubtitle", "apre", "vpre", "spre", "vfilters", "vf"});
}

} // namespace

std::vector<TOptionLine> ParseOptionText(const std::string& Text)
{
    const std::string trimmed = TrimControls(Text);
    std::string text;
    text.reserve(trimmed.size());
    for (size_t i = 0; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        // A CR LF pair and a lone CR each become a single line feed.
        if (c == '\r') {
            if (i + 1 < trimmed.size() && trimmed[i + 1] == '\n') {
                ++i;
            }
            text += '\n';
        } else if (c == '\n') {
            text += '\n';
        } else if (trimmed.compare(i, 6, "<CRLF>") == 0) {
            text += '\n';
            // Together with the loop's ++i, this skips all six characters of the marker.
            i += 5;
        } else {
            text += c;
        }
    }
    std::vector<TOptionLine> lines;
    size_t start = 0;
    // The <= lets the last line be read without a trailing line feed: for "a=1", end becomes 3 and
    // start becomes 4, which ends the loop after one line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        if (!line.empty()) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) {
                lines.push_back({LowerCase(line), ""});
            } else {
                // Only the name is lower-cased; the value keeps its case and any further "=", so
                // "VF=scale=640:-1" gives name "vf" and value "scale=640:-1".
                lines.push_back({LowerCase(line.substr(0, eq)), line.substr(eq + 1)});
            }
        }
        start = end + 1;
    }
    return lines;
}

void ApplyOptionText(TCustomFFmpeg& Engine, const std::vector<TOptionLine>& Lines, bool IncludeCodecAndSize)
{
    for (const TOptionLine& line : Lines) {
        if (IsStreamBuildingName(line.Name)) {
            continue;
        }
        // Without IncludeCodecAndSize these names are skipped here; TStreamDefaults collects the
        // same names instead.
        if (!IncludeCodecAndSize && OneOf(line.Name, {"acodec", "vcodec", "scodec", "s"})) {
            continue;
        }
        Engine.SetOption(line.Name, line.Value);
    }
}

TStreamDefaults::TStreamDefaults(const std::vector<std::pair<std::string, std::string>>& Fields,
                                 const std::vector<TOptionLine>& Lines)
{
    // A record field becomes a default only when it is non-empty, so an empty field lets the
    // option text supply the default.
    for (const auto& [name, value] : Fields) {
        if (!value.empty()) {
            defaults_.push_back({"def_" + name, value});
        }
    }
    for (const TOptionLine& line : Lines) {
        // A line with an empty value is ignored entirely: it neither sets a default nor queues an
        // entry.
        if (line.Value.empty() ||
            !OneOf(line.Name, {"acodec", "vcodec", "scodec", "apre", "vpre", "spre", "s", "vfilters", "vf"})) {
            continue;
        }
        // vfilters is folded into vf, so both spellings share one default and one queue.
        const std::string name = line.Name == "vfilters" ? "vf" : line.Name;
        // The first occurrence serves the first stream unless the record gave a value;
        // every other one waits for a stream that a "new…" line adds.
        if (Default(name).empty()) {
            // With no record vcodec, the lines vcodec=a and vcodec=b give the default
            // "def_vcodec"="a" and one queued entry vcodec=b.
            defaults_.push_back({"def_" + name, line.Value});
        } else {
            entries_.push_back({name, line.Value});
        }
    }
}

std::string TStreamDefaults::Default(const std::string& Name) const
{
    const std::string key = "def_" + Name;
    for (const TOptionLine& entry : defaults_) {
        if (entry.Name == key) {
            return entry.Value;
        }
    }
    return {};
}

std::string TStreamDefaults::Take(const std::string& Name)
{
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const TOptionLine& entry) { return entry.Name == Name; });
    // Once the queued vcodec=b has been taken, every later call falls back to the default "a".
    if (it == entries_.end()) {
        return Default(Name);
    }
    std::string value = it->Value;
    entries_.erase(it);
    return value;
}

void ApplyNewStreamLines(TCustomFFmpeg& Engine, const std::vector<TOptionLine>& Lines, TStreamDefaults& Defaults)
{
    struct TStreamLine {
        std::string_view Line;
        std::vector<std::string_view> Names; // applied before the line, in this order
    };
    static const std::array<TStreamLine, 3> kStreamNames{{
        {"newaudio", {"acodec", "apre"}},
        {"newvideo", {"vcodec", "vpre", "s", "vf"}},
        {"newsubtitle", {"scodec", "spre"}},
    }};
    // Streams are added in the order their lines appear, so the first newvideo line takes the
    // first queued vcodec, vpre, s and vf entries.
    for (const TOptionLine& line : Lines) {
        for (const TStreamLine& stream : kStreamNames) {
            if (line.Name != stream.Line) {
                continue;
            }
            for (std::string_view name : stream.Names) {
                const std::string value = Defaults.Take(std::string(name));
                // The engine ignores an empty codec, preset or filter; an empty size would be
                // an error rather than "keep the size".
                if (value.empty()) {
                    continue;
                }
                Engine.SetOption(std::string(name), value);
            }
            // The "new…" line itself is set only after its stream's values, with its own value,
            // which may be empty.
            Engine.SetOption(line.Name, line.Value);
        }
    }
}

} // namespace vek
