/*
 * Gives typed reads and writes over the settings file. Every value sits in the "settings" section
 * except the profile list's collapse flags, which sit in "lstformat". Integer reads go through
 * ReadInt, and bounded ones through ReadIntWithin, which swaps any out-of-range stored value for
 * the default. Writes store the value as given, except SetFilmDetection, which folds any nonzero
 * to 1. When their key is absent, the output and snapshot folders read as the user's Videos
 * folder.
 */
#include "app/core/AppSettings.h"

#include "platform/UserFolders.h"

namespace vek {

std::string DefaultOutputFolder() { return UserVideosFolder(); }

int TAppSettings::ReadInt(const char* key, int defaultValue) const
{
    return ini_.ReadInteger(SettingsKey::Section, key, defaultValue);
}

int TAppSettings::ReadIntWithin(const char* key, int low, int high, int defaultValue) const
{
    const int value = ReadInt(key, defaultValue);
    // Both bounds are inclusive. Example: FilmDetection reads with low 0, high 1 and default 1, so
    // a stored 5 or -1 reads as 1, while a stored 0 stays 0.
    return value < low || value > high ? defaultValue : value;
}

void TAppSettings::WriteInt(const char* key, int value) { ini_.WriteInteger(SettingsKey::Section, key, value); }

std::string TAppSettings::OutPutDir() const
{
    // DefaultOutputFolder() is evaluated on every read and only supplies the fallback; it is never
    // written back.
    return ini_.ReadString(SettingsKey::Section, SettingsKey::OutPutDir, DefaultOutputFolder());
}

void TAppSettings::SetOutPutDir(const std::string& folder)
{
    ini_.WriteString(SettingsKey::Section, SettingsKey::OutPutDir, folder);
}

int TAppSettings::OutPutFormat() const { return ReadInt(SettingsKey::OutPutFormat, 0); }
void TAppSettings::SetOutPutFormat(int index) { WriteInt(SettingsKey::OutPutFormat, index); }

std::string TAppSettings::FormatCodeText() const
{
    // This is the same key as FormatCode() read as text. The defaults "1" and 1 agree, so both
    // readings name the same profile when the key is absent.
    return ini_.ReadString(SettingsKey::Section, SettingsKey::FormatCode, "1");
}

int TAppSettings::FormatCode() const { return ReadInt(SettingsKey::FormatCode, 1); }

void TAppSettings::SetFormatCode(const std::string& code)
{
    ini_.WriteString(SettingsKey::Section, SettingsKey::FormatCode, code);
}

std::string TAppSettings::FormatName() const
{
    return ini_.ReadString(SettingsKey::Section, SettingsKey::FormatName, DefaultFormatName);
}

// This is the same FormatName key as FormatName() with a longer default, so the two readings
// differ only when the key is absent.
std::string TAppSettings::FormatBoxText() const
{
    return ini_.ReadString(SettingsKey::Section, SettingsKey::FormatName, DefaultFormatBoxText);
}

void TAppSettings::SetFormatName(const std::string& name)
{
    ini_.WriteString(SettingsKey::Section, SettingsKey::FormatName, name);
}

int TAppSettings::SkinIndex() const { return ReadInt(SettingsKey::SkinIndex, 0); }
void TAppSettings::SetSkinIndex(int index) { WriteInt(SettingsKey::SkinIndex, index); }

int TAppSettings::Volume() const { return ReadInt(SettingsKey::Volume, DefaultVolume); }
void TAppSettings::SetVolume(int volume) { WriteInt(SettingsKey::Volume, volume); }
int TAppSettings::Mute() const { return ReadInt(SettingsKey::Mute, 0); }
void TAppSettings::SetMute(int mute) { WriteInt(SettingsKey::Mute, mute); }
int TAppSettings::Priority() const { return ReadInt(SettingsKey::Priority, 1); }
void TAppSettings::SetPriority(int priority) { WriteInt(SettingsKey::Priority, priority); }
// Together with the setter's normalising, this keeps the value at 0 or 1. A stray stored value
// reads as 1 (Automatic).
int TAppSettings::FilmDetection() const { return ReadIntWithin(SettingsKey::FilmDetection, 0, 1, 1); }
void TAppSettings::SetFilmDetection(int on) { WriteInt(SettingsKey::FilmDetection, on ? 1 : 0); }
// Only the reads are bounded. SetCodecThreads and SetSimultaneousJobs store any int, and an
// out-of-range value reads back as the default (0 threads, 1 job).
int TAppSettings::CodecThreads() const { return ReadIntWithin(SettingsKey::CodecThreads, 0, MaxCodecThreads, 0); }
void TAppSettings::SetCodecThreads(int threads) { WriteInt(SettingsKey::CodecThreads, threads); }
int TAppSettings::SimultaneousJobs() const
{
    return ReadIntWithin(SettingsKey::SimultaneousJobs, 1, MaxSimultaneousJobs, 1);
}
void TAppSettings::SetSimultaneousJobs(int jobs) { WriteInt(SettingsKey::SimultaneousJobs, jobs); }

std::string TAppSettings::SnapOutPutDir() const
{
    return ini_.ReadString(SettingsKey::Section, SettingsKey::SnapOutPutDir, DefaultOutputFolder());
}

void TAppSettings::SetSnapOutPutDir(const std::string& folder)
{
    ini_.WriteString(SettingsKey::Section, SettingsKey::SnapOutPutDir, folder);
}

int TAppSettings::SnapFullSize() const { return ReadInt(SettingsKey::SnapFullSize, 1); }
void TAppSettings::SetSnapFullSize(int on) { WriteInt(SettingsKey::SnapFullSize, on); }
int TAppSettings::SnapSmallSize() const { return ReadInt(SettingsKey::SnapSmallSize, 1); }
void TAppSettings::SetSnapSmallSize(int on) { WriteInt(SettingsKey::SnapSmallSize, on); }
int TAppSettings::SnapBmp() const { return ReadInt(SettingsKey::SnapBmp, 1); }
void TAppSettings::SetSnapBmp(int on) { WriteInt(SettingsKey::SnapBmp, on); }
int TAppSettings::SnapJpg() const { return ReadInt(SettingsKey::SnapJpg, 1); }
void TAppSettings::SetSnapJpg(int on) { WriteInt(SettingsKey::SnapJpg, on); }
int TAppSettings::JpgCmp() const { return ReadInt(SettingsKey::JpgCmp, 30); }
void TAppSettings::SetJpgCmp(int quality) { WriteInt(SettingsKey::JpgCmp, quality); }

bool TAppSettings::CategoryCollapsed(int category) const
{
    // The key is the category's decimal number, so category 3 uses key "3". An absent key reads
    // true, which means a category never toggled starts collapsed.
    return ini_.ReadBool(SettingsKey::CollapseSection, std::to_string(category), true);
}

void TAppSettings::SetCategoryCollapsed(int category, bool collapsed)
{
    ini_.WriteBool(SettingsKey::CollapseSection, std::to_string(category), collapsed);
}

} // namespace vek
