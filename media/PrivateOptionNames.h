#pragma once
// Which encoders and muxers have an option of their own (a private option) of a given name,
// asked of the loaded libraries (needs them loaded).
#include <string>

#include "media/FFmpegApi.h"

namespace vek {

// Some encoder or muxer of the libraries has a private option of that name.
bool IsEncoderOrMuxerPrivateOption(const std::string& name);
// The encoder (nullptr: none) has a private option of that name.
bool EncoderHasPrivateOption(const AVCodec* codec, const std::string& name);
// The muxer (nullptr: none) has a private option of that name.
bool MuxerHasPrivateOption(const AVOutputFormat* format, const std::string& name);
// The library's codec contexts know a generic option of that name for the media type
// (video, audio or subtitle).
bool IsGenericCodecOptionFor(AVMediaType type, const std::string& name);

} // namespace vek
