#pragma once
#include <optional>
#include <string>
#include <vector>

namespace vek {

// The text of one INI file as lines, edited in place so that everything the store does not
// understand (comments, blank lines, stray text, broken headers) is written back unchanged.
//
// Reading rules:
// - "[name]" starts a section; text after the first ']' is ignored. A line that starts with
//   '[' but has no ']' is a broken header: it is kept, and the key lines after it belong to
//   no section until the next good header.
// - "key=value" is a key line when the key (text before the first '=', blanks trimmed) is not
//   empty. Lines starting with ';' or '#' are comments. Key lines before the first section
//   belong to no section.
// - Section and key names are compared without regard to ASCII case. A section may appear
//   more than once; its parts count as one section and the first occurrence of a key wins.
// - The value is the text after '=' with the blanks around it removed; when what remains is
//   enclosed in a pair of double (or single) quotes, one pair is removed. Writing quotes a
//   value whose outer blanks or outer quotes would otherwise be lost, so every value that
//   can be written reads back exactly.
// - A UTF-8 byte order mark before the first line is skipped and kept.
class TIniDocument {
public:
    TIniDocument() = default;
    explicit TIniDocument(const std::string& text) { Parse(text); }

    void Parse(const std::string& text);
    std::string Text() const;

    std::optional<std::string> Value(const std::string& section, const std::string& key) const;
    // Replaces the first occurrence of the key, or adds it at the end of the section's first
    // part (after its last key line), or adds the section at the end of the text.
    void SetValue(const std::string& section, const std::string& key, const std::string& value);
    // Removes every line of the key in the section. Returns whether anything was removed.
    bool DeleteKey(const std::string& section, const std::string& key);
    // Removes each part of the section: its header and every line up to the next header.
    bool EraseSection(const std::string& section);

    // Names in file order, each once, spelt as first seen.
    std::vector<std::string> Sections() const;
    std::vector<std::string> Keys(const std::string& section) const;
    bool HasSection(const std::string& section) const;

    // Names and values that a write can store; the text says what is wrong, empty when fine.
    static std::string CheckSectionName(const std::string& section);
    static std::string CheckKeyName(const std::string& key);
    static std::string CheckValue(const std::string& value);
    // The value as written after '=' (quoted when needed).
    static std::string EncodeValue(const std::string& value);

private:
    enum class TLineKind { Other, Section, BrokenSection, Key };
    struct TLine {
        std::string text; // without the line break
        std::string eol;  // "\n", "\r\n" or "" for a last line without one
        TLineKind kind = TLineKind::Other;
        std::string name;  // section or key name, trimmed
        std::string value; // key lines: the decoded value
    };

    static TLine ParseLine(std::string text, std::string eol);
    // Calls fn(index, line) for each key line of the section, in order, until fn returns false.
    template <typename Fn> void ForEachKeyLine(const std::string& section, Fn fn) const;
    void InsertLine(size_t index, TLine line);

    std::string bom_;
    std::string eol_ = "\n";
    std::vector<TLine> lines_;
};

} // namespace vek
