#pragma once
// Turns a row of the main list and the selected output profile into the converter's input
// and output option records.
#include <cstdint>

#include "app/core/LvFilesRecord.h"
#include "app/core/FrameSizeQuestion.h"
#include "app/core/ProfileParams.h"
#include "components/ConverterOptions.h"
#include "plugins/dvddec/dvddec.h"

namespace vek {

class TCustomAVProbe;
class TGlobalObject;

// What the file builder needs to know about a file's video.
struct TSourceVideo {
    int VideoStreamCount = 0;
    int Width = 0;
    int Height = 0;
    int BitRate = -1; // bit/s
    // Width over height as shown (the stored size times the sample aspect); 0 or less when
    // the file names no sample aspect: square pixels.
    double DisplayAspect = 0;
};

// A display aspect as a reduced fraction.
struct TDisplayAspect {
    std::int64_t Num = 0;
    std::int64_t Den = 1;
};

// The title's picture as shown: 16:9 or 4:3 by the title set's attribute; the stored size
// when the attribute is neither.
TDisplayAspect TitleDisplayAspect(const TDVDTitleInfo& title);
// The file's picture as shown: its display aspect as a fraction, the stored size when the
// pixels are square (or the file says nothing).
TDisplayAspect FileDisplayAspect(const TSourceVideo& source);

// The facts of the probe's open file (its first video stream).
TSourceVideo SourceVideoOf(TCustomAVProbe& probe);

// Both fill records that the caller has reset to their defaults; every field not named by
// the rules keeps its default. The row's record is only read. The question is asked at most
// once per call. A "paraVolume" that is not an integer (and not "256") throws EConvertError.
void BuildOptionsForFile(const TlvFilesRecord& row, const TProfileParams& profile, TOutputOptions& output,
    const TSourceVideo& source, TInputOptions& input, TFrameSizeQuestion& question);
void BuildOptionsForTitle(const TlvFilesRecord& row, const TProfileParams& profile, TOutputOptions& output,
    const TDVDTitleInfo& title, TInputOptions& input, TFrameSizeQuestion& question);

// The same with the profile read from the settings and format files of global.
void BuildOptionsForFile(const TlvFilesRecord& row, int profileCode, TOutputOptions& output, TCustomAVProbe& probe,
    TInputOptions& input, TFrameSizeQuestion& question, const TGlobalObject& global);
void BuildOptionsForTitle(const TlvFilesRecord& row, int profileCode, TOutputOptions& output,
    const TDVDTitleInfo& title, TInputOptions& input, TFrameSizeQuestion& question, const TGlobalObject& global);

} // namespace vek
