#pragma once
// The file-level values that older libraries kept as fields of the format context
// (file size, creation time stamp, year, track, author, program names), read from where
// the current libraries keep them.
#include <cstdint>
#include <string>

struct AVDictionary;
struct AVFormatContext;

namespace vek {

// The size the context's I/O reports, 0 when it cannot tell (no I/O, not seekable).
std::int64_t ContainerFileSize(const AVFormatContext* context);
// "creation_time" as seconds since 1970, 0 when absent or unreadable.
std::int64_t ContainerTimeStamp(const AVDictionary* metadata);
// The leading number of "year" (else "date"), 0 when there is none.
int ContainerYear(const AVDictionary* metadata);
// The leading number of "track" ("3/12" -> 3), 0 when there is none.
int ContainerTrack(const AVDictionary* metadata);
// "author", else "artist" (the name current demuxers give the same tag); empty when absent.
std::string ContainerAuthor(const AVDictionary* metadata);
// A program's provider and service names, under their current or their older keys.
std::string ProgramProviderName(const AVDictionary* metadata, const std::string& defaultValue);
std::string ProgramServiceName(const AVDictionary* metadata, const std::string& defaultValue);

} // namespace vek
