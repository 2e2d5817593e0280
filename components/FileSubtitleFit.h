#pragma once
// What a file's subtitle stream becomes in an output container: copied where the container
// takes its codec as it is, turned into the container's own subtitle format of the same kind
// (text or pictures) where the libraries have its encoder, else left out.
#include <string>

#include "components/ConverterOptions.h"

namespace vek {

class TCustomAVProbe;

// The subtitle codec for output: "copy", an encoder name, or empty when it is left out
// (Reason then says why).
struct TSubtitleFit {
    std::string Codec;
    std::string Reason;
};

// The first subtitle stream of the probe's open file into the container of output (its
// FileFormat, else its disc target, else its file name's extension). No subtitle stream:
// an empty Codec and Reason. The libraries must be loaded.
TSubtitleFit FitFileSubtitle(TCustomAVProbe& probe, const TOutputOptions& output);

// Sets output's subtitle codec from the fit, or turns the subtitle off with a log line
// saying why. An output whose subtitle is off already stays as it is.
void ApplyFileSubtitleFit(TCustomAVProbe& probe, TOutputOptions& output);

} // namespace vek
