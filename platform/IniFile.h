#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace vek {

// A write that could not land, or a name or value that an INI file cannot hold.
// The text starts with "Unable to write to " and the file's path.
class EIniFileException : public std::runtime_error {
public:
    explicit EIniFileException(const std::string& what) : std::runtime_error(what) {}
};

// The settings store: an INI file that every call reads or changes, and releases. Several
// TIniFile objects (and the user's editor) may share one file; the last write of a key wins.
// A read parses the file again only when it changed on disk (TIniDocumentCache).
//
// - Section and key names are compared without regard to ASCII case, blanks around them
//   ignored. A missing file, section or key, and a file that cannot be read or parsed,
//   give the default.
// - Every write lands on disk at once: the whole file is written to a temporary file in the
//   same folder, flushed, and renamed over the old one, so a crash leaves the old or the new
//   file. Comments, blank lines, unknown lines and the order of sections and keys are kept.
//   Writes to one file from several threads are serialised by a process-wide lock per path.
// - A write that cannot land (folder not writable, disk full, existing file unreadable)
//   throws EIniFileException and leaves the old file as it was. So does a section name with
//   ']', a key name with '=' or starting with '[', ';' or '#', empty names, and a value with
//   a line break or NUL character. Reads never throw.
// - Values read back exactly as written: a value with blanks at either end, or enclosed in a
//   pair of quotes, is stored inside double quotes; on reading, the blanks around a value are
//   dropped and one pair of enclosing double or single quotes is removed.
// - Integers are stored as decimal text; ReadInteger also accepts "$1F" and "0x1F", and
//   gives the default for anything else that is not an integer. Booleans are "1" and "0";
//   any non-zero integer reads as true.
// - Files larger than MaxFileSize count as unreadable.
class TIniFile {
public:
    static constexpr std::size_t MaxFileSize = 16 * 1024 * 1024;

    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

    // Section names in file order, each once.
    std::vector<std::string> ReadSections() const;
    // Key names of one section in file order, each once.
    std::vector<std::string> ReadSection(const std::string& section) const;
    // Whether the section's header is present (also when it holds no key).
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

    // Both leave a missing file missing and rewrite the file only when something goes.
    void DeleteKey(const std::string& section, const std::string& key);
    void EraseSection(const std::string& section);

private:
    std::string fileName_;
};

} // namespace vek
