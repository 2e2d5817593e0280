#pragma once
#include <string>

#include "platform/IniFile.h"

namespace vek {

// Keys of the settings file's section "settings".
namespace SettingsKey {
inline constexpr const char* Section = "settings";
inline constexpr const char* OutPutDir = "OutPutDir";
inline constexpr const char* OutPutFormat = "OutPutFormat";
inline constexpr const char* FormatCode = "FormatCode";
inline constexpr const char* FormatName = "FormatName";
inline constexpr const char* SkinIndex = "skinIndex";
inline constexpr const char* Volume = "volume";
inline constexpr const char* Mute = "mute";
inline constexpr const char* Priority = "priority";
inline constexpr const char* CodecThreads = "codecThreads";
inline constexpr const char* SimultaneousJobs = "simultaneousJobs";
// Film detection: 1 Automatic (telecined film found and turned back into its frames), 0 Off.
inline constexpr const char* FilmDetection = "filmDetection";
inline constexpr const char* SnapOutPutDir = "SnapOutPutDir";
inline constexpr const char* SnapFullSize = "snapFullSize";
inline constexpr const char* SnapSmallSize = "snapSmallSize";
inline constexpr const char* SnapBmp = "snapBmp";
inline constexpr const char* SnapJpg = "snapJpg";
inline constexpr const char* JpgCmp = "jpgCmp";
// The profile list's category collapse flags, one key per decimal category number.
inline constexpr const char* CollapseSection = "lstformat";
} // namespace SettingsKey

// "FormatName" as the selected profile reads it, and as the profile box reads it.
inline constexpr const char* DefaultFormatName = "iPod Video MPEG-4";
inline constexpr const char* DefaultFormatBoxText = "Apple iPod Video MPEG-4 Movie (*.mp4)";

// The ranges of "codecThreads" (0: every core) and "simultaneousJobs", as the command
// line's --threads and --jobs take them.
inline constexpr int MaxCodecThreads = 64;
inline constexpr int MaxSimultaneousJobs = 16;

// The default output and snapshot folder: the user's Videos folder. Named only: it is
// created when a conversion or a snapshot first writes into it.
std::string DefaultOutputFolder();

// Typed access to the settings file. Every call opens the file, reads (a missing file or
// key gives the stated default) or writes at once, and releases it: nothing is cached, so
// any number of these may be used side by side. Where two readers use different defaults
// for one key, both readings are here under their own names.
class TAppSettings {
public:
    explicit TAppSettings(const std::string& settingsIniPath) : ini_(settingsIniPath) {}

    TIniFile& Ini() { return ini_; }
    const TIniFile& Ini() const { return ini_; }

    std::string OutPutDir() const;
    void SetOutPutDir(const std::string& folder);
    int OutPutFormat() const;
    void SetOutPutFormat(int index);

    // The selected profile: as window show reads it ("1"), and as the conversion start does (1).
    std::string FormatCodeText() const;
    int FormatCode() const;
    void SetFormatCode(const std::string& code);
    // "FormatName" with DefaultFormatName, and as the profile box reads it (DefaultFormatBoxText).
    std::string FormatName() const;
    std::string FormatBoxText() const;
    void SetFormatName(const std::string& name);

    // "skinIndex" as window creation reads it (default 0); the Skin menu shows the theme in use.
    int SkinIndex() const;
    void SetSkinIndex(int index);

    // "volume" 0..128 as the preview's slider holds it; without one, the slider's middle: a
    // first preview is heard (mute is a choice of its own).
    static constexpr int DefaultVolume = 64;
    int Volume() const;
    void SetVolume(int volume);
    int Mute() const;
    void SetMute(int mute);
    int Priority() const;
    void SetPriority(int priority);
    // 1 Automatic (also when absent or malformed), 0 Off.
    int FilmDetection() const;
    void SetFilmDetection(int on);
    // Codec threads of every task (0..MaxCodecThreads, default 0) and tasks run at once
    // (1..MaxSimultaneousJobs, default 1); a stored value outside its range reads as the default.
    int CodecThreads() const;
    void SetCodecThreads(int threads);
    int SimultaneousJobs() const;
    void SetSimultaneousJobs(int jobs);

    std::string SnapOutPutDir() const;
    void SetSnapOutPutDir(const std::string& folder);
    int SnapFullSize() const;
    void SetSnapFullSize(int on);
    int SnapSmallSize() const;
    void SetSnapSmallSize(int on);
    int SnapBmp() const;
    void SetSnapBmp(int on);
    int SnapJpg() const;
    void SetSnapJpg(int on);
    int JpgCmp() const;
    void SetJpgCmp(int quality);

    // Section "lstformat": a category's Collapsed flag; absent means collapsed.
    bool CategoryCollapsed(int category) const;
    void SetCategoryCollapsed(int category, bool collapsed);

private:
    int ReadInt(const char* key, int defaultValue) const;
    // The default when the stored value lies outside [low, high].
    int ReadIntWithin(const char* key, int low, int high, int defaultValue) const;
    void WriteInt(const char* key, int value);

    TIniFile ini_;
};

} // namespace vek
