/*
 * Implements TIniFile as calls that keep no state beyond the file name. Every read asks
 * TIniDocumentCache for the parsed document, so it sees what is on disk now. Every write first
 * checks its input, then goes through ModifyFile. ModifyFile takes the path's lock, loads and
 * parses the file, applies one change and writes the whole text back through ReplaceFile only when
 * it differs. It then clears the cache so the next read parses the new file.
 */
#include "platform/IniFile.h"

#include "platform/FileReplace.h"
#include "platform/IniDocument.h"
#include "platform/IniDocumentCache.h"
#include "platform/PathLock.h"
#include "platform/Text.h"

#include <mutex>
#include <optional>

namespace vek {

namespace {

// The file as it reads now; an unreadable or missing file reads as an empty one.
std::shared_ptr<const TIniDocument> ReadDocument(const std::string& fileName)
{
    // The size cap makes a larger file count as unreadable, which reads as an empty document, so
    // every read falls back to its default.
    return TIniDocumentCache::Read(fileName, TIniFile::MaxFileSize);
}

[[noreturn]] void Refuse(const std::string& fileName, const std::string& reason)
{
    throw EIniFileException("Unable to write to " + fileName + ": " + reason);
}

// Reads, changes and replaces the file under the file's lock. change returns whether it
// changed anything; a missing file stays missing when it did not.
template <typename Change> void ModifyFile(const std::string& fileName, Change change)
{
    if (fileName.empty()) {
        Refuse(fileName, "no file name");
    }
    const std::string target = ResolvedFilePath(fileName);
    // The lock spans load, change and replace, so two writers in this process cannot both start
    // from the same old text and lose one change.
    std::lock_guard lock(FileLock(target));
    const TLoadedFile file = LoadFile(target, TIniFile::MaxFileSize);
    if (file.State == TFileState::fsUnreadable) {
        // Rewriting what could not be read would lose it.
        Refuse(fileName, file.Error);
    }
    TIniDocument document(file.Text);
    // A change that reports nothing to do ends here, so DeleteKey or EraseSection on a missing
    // file does not create it.
    if (!change(document)) {
        return;
    }
    const std::string text = document.Text();
    // Only a loaded file is skipped when its text is unchanged; a missing file is still created,
    // even with empty text, once the change returned true.
    if (file.State == TFileState::fsLoaded && text == file.Text) {
        return;
    }
    const std::string error = ReplaceFile(target, text);
    // The cache is cleared before the error is thrown, so it happens whether or not the replace
    // succeeded.
    TIniDocumentCache::Forget();
    if (!error.empty()) {
        Refuse(fileName, error);
    }
}

} // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    return ReadDocument(fileName_)->Value(section, key).value_or(defaultValue);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const
{
    const std::optional<std::string> text = ReadDocument(fileName_)->Value(section, key);
    if (!text) {
        return defaultValue;
    }
    return StrToIntDef(*text, defaultValue);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    // The default goes in as 1 or 0; any non-zero integer read, such as -1 or 2, gives true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // All three checks run before the file is touched; the first problem found is thrown and
    // nothing is written.
    for (const std::string& problem : {TIniDocument::CheckSectionName(section), TIniDocument::CheckKeyName(key),
                                       TIniDocument::CheckValue(value)}) {
        if (!problem.empty()) {
            Refuse(fileName_, problem);
        }
    }
    ModifyFile(fileName_, [&](TIniDocument& document) {
        document.SetValue(section, key, value);
        return true;
    });
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> TIniFile::ReadSections() const { return ReadDocument(fileName_)->Sections(); }

std::vector<std::string> TIniFile::ReadSection(const std::string& section) const
{
    return ReadDocument(fileName_)->Keys(section);
}

bool TIniFile::SectionExists(const std::string& section) const { return ReadDocument(fileName_)->HasSection(section); }

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    return ReadDocument(fileName_)->Value(section, key).has_value();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    ModifyFile(fileName_, [&](TIniDocument& document) { return document.DeleteKey(section, key); });
}

void TIniFile::EraseSection(const std::string& section)
{
    ModifyFile(fileName_, [&](TIniDocument& document) { return document.EraseSection(section); });
}

} // namespace vek
