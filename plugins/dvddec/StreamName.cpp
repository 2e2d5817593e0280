/*
 * Splits a stream name into a DVD path and the integer parameters after its last '|'.
 * ParseStreamName strips the optional prefix and finds the list. ParseList cuts the list at commas
 * and looks each key up in Keys. The member pointers in Keys say which TDVDParams field receives
 * the number that ParseValue reads.
 */
#include "plugins/dvddec/StreamName.h"

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <strings.h>

#include "plugins/dvddec/DvdError.h"

namespace dvddec {

namespace {

constexpr const char Prefix[] = "opendvd:";

struct TKey {
    const char* Name;
    int32_t TDVDParams::*Field;
};

const TKey Keys[] = {
    {"Title", &TDVDParams::Title},           {"FromChapter", &TDVDParams::FromChapter},
    {"ToChapter", &TDVDParams::ToChapter},   {"AudioID", &TDVDParams::AudioID},
    {"SubtitleID", &TDVDParams::SubtitleID}, {"AudioChannels", &TDVDParams::AudioChannels},
    {"Deinterlace", &TDVDParams::Deinterlace},
};

int32_t ParseValue(const std::string& key, const std::string& text)
{
    // strtol sets errno only on failure, so errno is cleared first. Base 0 accepts 0x hex and
    // leading-zero octal, so 0x81 gives 129 and 010 gives 8.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
        throw TDvdError(-EINVAL, Format("'%s' is not a valid value for %s", text.c_str(), key.c_str()));
    }
    return static_cast<int32_t>(v);
}

void ParseList(const std::string& list, TDVDParams& params)
{
    size_t pos = 0;
    // Empty items from doubled or trailing commas are skipped. After the last item, pos passes the
    // end and the loop stops. A key given twice keeps its last value.
    while (pos <= list.size()) {
        size_t comma = list.find(',', pos);
        if (comma == std::string::npos) {
            comma = list.size();
        }
        const std::string item = list.substr(pos, comma - pos);
        pos = comma + 1;
        if (item.empty()) {
            continue;
        }
        const size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const TKey* found = nullptr;
        for (const TKey& k : Keys) {
            if (strcasecmp(k.Name, key.c_str()) == 0) {
                found = &k;
            }
        }
        // A known key without '=' is rejected with the same message as an unknown key.
        if (!found || eq == std::string::npos) {
            throw TDvdError(-EINVAL, Format("Unknown DVD stream parameter '%s'", item.c_str()));
        }
        params.*(found->Field) = ParseValue(key, item.substr(eq + 1));
    }
}

} // namespace

TStreamName ParseStreamName(const std::string& name, const TDVDParams& defaults)
{
    TStreamName result;
    result.Params = defaults;
    std::string rest = name;
    if (strncasecmp(rest.c_str(), Prefix, sizeof Prefix - 1) == 0) {
        rest.erase(0, sizeof Prefix - 1);
    }
    // The parameter list follows the last '|' and names a key; a path may hold '|' itself.
    const size_t bar = rest.rfind('|');
    // Example: "opendvd:/mnt/dvd|Title=2,AudioID=0x81" gives the path "/mnt/dvd". "/a|b.vob" has
    // no '=' after its bar, so the whole name stays the path.
    if (bar != std::string::npos && rest.find('=', bar) != std::string::npos) {
        ParseList(rest.substr(bar + 1), result.Params);
        rest.erase(bar);
    }
    if (rest.empty()) {
        throw TDvdError(-EINVAL, Format("No DVD path in '%s'", name.c_str()));
    }
    result.Path = rest;
    return result;
}

} // namespace dvddec
