#pragma once
// The converter component's task engine: the conversion engine plus, per input and output
// slot, what the component keeps for it.
#include <array>
#include <memory>
#include <string>

#include "components/AVProbe.h"
#include "components/ConverterOptions.h"
#include "engine/CustomFFmpeg.h"

namespace vek {

class TFFmpeg : public TCustomFFmpeg {
public:
    TFFmpeg() = default;
    // Ends a run still going before the slots go: the engine's callbacks may look at them.
    ~TFFmpeg() override;

    // A probe per opened input, on its own opening of the file (the engine closes its inputs
    // when a run ends), made when it is first asked for: the engine's opening has probed the
    // input already, and a second reading of its start is wasted when nobody asks.
    struct TInputProbe {
        std::string FileName;
        std::string FormatName;
        bool Tried = false; // opened, or found not to open (an input that cannot be opened twice)
        std::unique_ptr<TAVProbe> Probe;
    };
    std::array<TInputProbe, MAX_FILES> Probes;
    // Copies of the records given for each input and output.
    std::array<std::unique_ptr<TInputOptions>, MAX_FILES> InputOptions;
    std::array<std::unique_ptr<TOutputOptions>, MAX_FILES> OutputOptions;
};

} // namespace vek
