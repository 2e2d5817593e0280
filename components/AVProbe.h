#pragma once
// The media probe: answers questions about a media file without decoding it. It either
// opens the file itself (and owns it) or borrows a file that an engine task opened.
// One thread at a time; it never takes the codec lock.
#include <cstdint>
#include <string>

#include "components/AVProbeRecords.h"
#include "media/FFBaseComponent.h"

struct AVFormatContext;
struct AVStream;

namespace vek {

class TCustomAVProbe : public TFFBaseComponent {
public:
    TCustomAVProbe();
    ~TCustomAVProbe() override;

    // Opens FileName (UTF-8), forcing the input format FormatName unless it is empty.
    // Throws std::runtime_error ("LibAVCodec not loaded." ...) when the libraries are not
    // loaded; every other failure returns false with LastErrMsg set.
    bool LoadFile(const std::string& FileName, const std::string& FormatName = "");

    // Re-reads the summary fields from the open file (all -1 without one).
    virtual void Refresh();
    // Takes over a file opened elsewhere without owning it: the caller keeps it open while
    // the probe uses it and closes it itself. Same library check as LoadFile.
    virtual void Attach(AVFormatContext* context);
    // Drops the file; closes it when the probe opened it.
    virtual void Close();

    void GetFileStreamInfo(TFileStreamInfo& Info);
    // StreamIndex -1: the first stream of the kind.
    void GetAudioStreamInfo(int StreamIndex, TAudioStreamInfo& Info);
    void GetVideoStreamInfo(int StreamIndex, TVideoStreamInfo& Info);
    bool IsAudioStream(int StreamIndex);
    bool IsVideoStream(int StreamIndex);
    // The opened file's name (UTF-8) and the detected format's short name.
    std::string GetFileName();
    std::string GetFormatName();
    // The description text, lines joined with "\n"; empty without a file.
    void GetFormatInfo(std::string& Text);

    const std::string& LastErrMsg() const { return lastErrMsg_; }
    // The format name forced when loading; empty otherwise.
    const std::string& FormatName() const { return formatName_; }
    bool Owner() const { return owner_; }
    AVFormatContext* FormatContext() const { return context_; }

    std::int64_t FileSize() const { return fileSize_; }
    int StreamCount() const { return streamCount_; }
    int ProgramCount() const { return programCount_; }
    int AudioStreamCount() const { return audioStreamCount_; }
    int VideoStreamCount() const { return videoStreamCount_; }
    int SubtitleStreamCount() const { return subtitleStreamCount_; }
    int FirstAudioStream() const { return firstAudioStream_; }
    int FirstVideoStream() const { return firstVideoStream_; }
    int FirstSubtitleStream() const { return firstSubtitleStream_; }

protected:
    // Logs msg at the logger level for the library level (24 warning, 16 error) with this
    // probe as sender and keeps it in LastErrMsg.
    void Report(int libraryLevel, const std::string& msg);

private:
    void CheckLibraries() const;
    void CloseFile();
    void ClearSummary();
    // The stream of the kind for GetAudio/VideoStreamInfo, or nullptr after reporting why.
    AVStream* StreamFor(int StreamIndex, int mediaType);
    bool IsStreamOfType(int StreamIndex, int mediaType);

    AVFormatContext* context_ = nullptr;
    bool owner_ = false;
    std::string lastErrMsg_;
    std::string formatName_;

    std::int64_t fileSize_ = -1;
    int streamCount_ = -1;
    int programCount_ = -1;
    int audioStreamCount_ = -1;
    int videoStreamCount_ = -1;
    int subtitleStreamCount_ = -1;
    int firstAudioStream_ = -1;
    int firstVideoStream_ = -1;
    int firstSubtitleStream_ = -1;
};

// The class that is created; it adds nothing to its base.
class TAVProbe : public TCustomAVProbe {};

} // namespace vek
