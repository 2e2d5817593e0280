#pragma once
// Turns a row of the main list and the selected output profile into the converter's input
// and output option records.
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
};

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
