/*
 * Parses INI text into a vector of lines. Each line keeps its original text and break and is
 * classed as section header, broken header, key or other, so Text() can rebuild the file. Lookups
 * and edits go through ForEachKeyLine, which follows whether the current line lies in a part of
 * the wanted section. SetValue, DeleteKey and EraseSection edit lines_ in place, and inserted
 * lines take the break style kept in eol_. The Check functions say which names and values a write
 * can store, and EncodeValue quotes values that would not otherwise read back.
 */
#include "platform/IniDocument.h"

#include "platform/Text.h"

#include <algorithm>

namespace vek {

namespace {

const char kBom[] = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Both ends must hold the same quote and the text must be at least two bytes long. A single quote
// character is therefore not quoted, while two double quotes form an empty quoted value.
bool Quoted(const std::string& v) { return v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front(); }

} // namespace

TIniDocument::TLine TIniDocument::ParseLine(std::string text, std::string eol)
{
    TLine line;
    line.text = std::move(text);
    line.eol = std::move(eol);
    // Classification uses the trimmed text; line.text keeps the original spacing so it is written
    // back as it was.
    const std::string t = TrimBlanks(line.text);
    // Blank lines and comments stay kind Other.
    if (t.empty() || t[0] == ';' || t[0] == '#') {
        return line;
    }
    if (t[0] == '[') {
        // Only the first ']' ends the name, so "[a]b]" is section "a".
        const size_t close = t.find(']');
        if (close == std::string::npos) {
            line.kind = TLineKind::BrokenSection;
        } else {
            line.kind = TLineKind::Section;
            // For "[ Video ]" close is 8, substr takes " Video " and the name becomes "Video".
            line.name = TrimBlanks(t.substr(1, close - 1));
        }
        return line;
    }
    // Only the first '=' splits, so "a=b=c" has key "a" and value "b=c"; a line with no '=' or an
    // empty key stays Other.
    const size_t eq = t.find('=');
    if (eq == std::string::npos) {
        return line;
    }
    std::string key = TrimBlanks(t.substr(0, eq));
    if (key.empty()) {
        return line;
    }
    std::string value = TrimBlanks(t.substr(eq + 1));
    // One matching pair is removed: x inside double quotes becomes x, while a value that opens
    // with a double quote and ends with a single one is kept whole.
    if (Quoted(value)) {
        value = value.substr(1, value.size() - 2);
    }
    line.kind = TLineKind::Key;
    line.name = std::move(key);
    line.value = std::move(value);
    return line;
}

void TIniDocument::Parse(const std::string& text)
{
    lines_.clear();
    bom_.clear();
    eol_ = "\n";
    size_t pos = 0;
    // On a text shorter than three bytes compare sees only the bytes there, so such a text never
    // matches.
    if (text.compare(0, 3, kBom) == 0) {
        bom_ = kBom;
        pos = 3;
    }
    bool first = true;
    while (pos < text.size()) {
        // Each line feed ends a line. Text after the last one becomes a final line with an empty
        // eol; a text that ends in a line feed gives no extra empty line.
        const size_t nl = text.find('\n', pos);
        std::string body;
        std::string eol;
        if (nl == std::string::npos) {
            body = text.substr(pos);
            pos = text.size();
        } else {
            body = text.substr(pos, nl - pos);
            eol = "\n";
            pos = nl + 1;
        }
        // A carriage return counts as part of the break only before a line feed: a stray one at
        // the very end stays text, so that a line added after it starts on a line of its own.
        if (!eol.empty() && !body.empty() && body.back() == '\r') {
            body.pop_back();
            eol = "\r\n";
        }
        // Only the first line decides: if it ends in CR LF, every added line does too, even when
        // later lines use a bare line feed. A single line with no break leaves "\n".
        if (first && eol.size() == 2) {
            eol_ = "\r\n"; // new lines follow the file's own line breaks
        }
        first = false;
        lines_.push_back(ParseLine(std::move(body), std::move(eol)));
    }
}

std::string TIniDocument::Text() const
{
    // The kept byte order mark comes first, then each line's text and break, so an unedited
    // document gives back the text it parsed.
    std::string out = bom_;
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].text;
        // A last line without a break gets one when something follows it.
        out += (lines_[i].eol.empty() && i + 1 < lines_.size()) ? eol_ : lines_[i].eol;
    }
    return out;
}

template <typename Fn> void TIniDocument::ForEachKeyLine(const std::string& section, Fn fn) const
{
    // Line names were trimmed by ParseLine and the wanted name is trimmed here, so "  video "
    // matches "[Video]".
    const std::string wanted = TrimBlanks(section);
    bool inside = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const TLine& line = lines_[i];
        switch (line.kind) {
        case TLineKind::Section:
            // Each part of a section switches inside on again, so the key lines of all its parts
            // are visited in file order.
            inside = SameText(line.name, wanted);
            break;
        case TLineKind::BrokenSection:
            inside = false;
            break;
        case TLineKind::Key:
            // When fn returns false the walk stops; Value and SetValue use this to stop at the
            // first match.
            if (inside && !fn(i, line)) {
                return;
            }
            break;
        case TLineKind::Other:
            break;
        }
    }
}

std::optional<std::string> TIniDocument::Value(const std::string& section, const std::string& key) const
{
    const std::string wanted = TrimBlanks(key);
    std::optional<std::string> result;
    ForEachKeyLine(section, [&](size_t, const TLine& line) {
        if (SameText(line.name, wanted)) {
            result = line.value;
            return false;
        }
        return true;
    });
    return result;
}

void TIniDocument::InsertLine(size_t index, TLine line)
{
    // Inserted lines always carry eol_, so a line added last leaves the text ending in a break,
    // and Text() gives the former last line one.
    line.eol = eol_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
}

void TIniDocument::SetValue(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string sectionName = TrimBlanks(section);
    const std::string keyName = TrimBlanks(key);
    std::optional<size_t> found;
    ForEachKeyLine(sectionName, [&](size_t i, const TLine& line) {
        if (SameText(line.name, keyName)) {
            found = i;
            return false;
        }
        return true;
    });
    if (found) {
        TLine& line = lines_[*found];
        // The key keeps the spelling it has in the file.
        line.text = line.name + "=" + EncodeValue(value);
        line.value = value;
        return;
    }

    TLine newLine;
    newLine.kind = TLineKind::Key;
    newLine.name = keyName;
    newLine.value = value;
    newLine.text = keyName + "=" + EncodeValue(value);

    // Only the first part of the section receives the key; if that part has no key line, insertAt
    // stays just after its header.
    for (size_t h = 0; h < lines_.size(); ++h) {
        if (lines_[h].kind != TLineKind::Section || !SameText(lines_[h].name, sectionName)) {
            continue;
        }
        // After the last key line of this part, so comments and blank lines that separate it
        // from the next section stay where they are.
        size_t insertAt = h + 1;
        // For lines "[A]", "x=1", ";note", "[B]" the walk stops at "[B]"; the last key is at index
        // 1, so insertAt is 2 and ";note" stays above "[B]".
        for (size_t j = h + 1; j < lines_.size(); ++j) {
            const TLineKind kind = lines_[j].kind;
            if (kind == TLineKind::Section || kind == TLineKind::BrokenSection) {
                break;
            }
            if (kind == TLineKind::Key) {
                insertAt = j + 1;
            }
        }
        InsertLine(insertAt, std::move(newLine));
        return;
    }

    // No header of this name exists, so a new header and the key are appended at the end.
    TLine header;
    header.kind = TLineKind::Section;
    header.name = sectionName;
    header.text = "[" + sectionName + "]";
    InsertLine(lines_.size(), std::move(header));
    InsertLine(lines_.size(), std::move(newLine));
}

bool TIniDocument::DeleteKey(const std::string& section, const std::string& key)
{
    const std::string keyName = TrimBlanks(key);
    std::vector<size_t> doomed;
    ForEachKeyLine(section, [&](size_t i, const TLine& line) {
        if (SameText(line.name, keyName)) {
            doomed.push_back(i);
        }
        return true;
    });
    // Indexes are erased from the last back, so each erase leaves the smaller indexes still to go
    // pointing at the right lines.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    return !doomed.empty();
}

bool TIniDocument::EraseSection(const std::string& section)
{
    const std::string wanted = TrimBlanks(section);
    bool erased = false;
    // Rebuilding in one pass avoids shifting the vector on each removal; comments and blank lines
    // inside a part go with it.
    std::vector<TLine> kept;
    kept.reserve(lines_.size());
    bool inside = false;
    for (TLine& line : lines_) {
        if (line.kind == TLineKind::Section) {
            inside = SameText(line.name, wanted);
            erased = erased || inside;
        } else if (line.kind == TLineKind::BrokenSection) {
            // A broken header ends the erased part, so it and the lines after it are kept.
            inside = false;
        }
        if (!inside) {
            kept.push_back(std::move(line));
        }
    }
    lines_ = std::move(kept);
    return erased;
}

std::vector<std::string> TIniDocument::Sections() const
{
    std::vector<std::string> names;
    for (const TLine& line : lines_) {
        // Names compare without case, so "[Video]" followed by "[VIDEO]" lists only "Video".
        if (line.kind == TLineKind::Section &&
            std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, line.name); })) {
            names.push_back(line.name);
        }
    }
    return names;
}

std::vector<std::string> TIniDocument::Keys(const std::string& section) const
{
    std::vector<std::string> names;
    ForEachKeyLine(section, [&](size_t, const TLine& line) {
        // A key repeated within or across parts is listed once, in the spelling seen first.
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, line.name); })) {
            names.push_back(line.name);
        }
        return true;
    });
    return names;
}

bool TIniDocument::HasSection(const std::string& section) const
{
    const std::string wanted = TrimBlanks(section);
    return std::any_of(lines_.begin(), lines_.end(), [&](const TLine& line) {
        return line.kind == TLineKind::Section && SameText(line.name, wanted);
    });
}

std::string TIniDocument::CheckSectionName(const std::string& section)
{
    const std::string name = TrimBlanks(section);
    if (name.empty()) {
        return "the section name is empty";
    }
    // The length 4 puts the NUL into the set; built from the literal alone the string would end
    // before it.
    if (name.find_first_of(std::string("]\r\n\0", 4)) != std::string::npos) {
        return "the section name \"" + name + "\" contains ']', a line break or a NUL character";
    }
    return {};
}

std::string TIniDocument::CheckKeyName(const std::string& key)
{
    const std::string name = TrimBlanks(key);
    if (name.empty()) {
        return "the key name is empty";
    }
    if (name.find_first_of(std::string("=\r\n\0", 4)) != std::string::npos) {
        return "the key name \"" + name + "\" contains '=', a line break or a NUL character";
    }
    // A key starting like this would read back as a header or a comment.
    if (name[0] == '[' || name[0] == ';' || name[0] == '#') {
        return "the key name \"" + name + "\" starts with '" + name.substr(0, 1) + "'";
    }
    return {};
}

std::string TIniDocument::CheckValue(const std::string& value)
{
    // The length 3 keeps the NUL in the set, as for the names above.
    if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        return "the value contains a line break or a NUL character";
    }
    return {};
}

std::string TIniDocument::EncodeValue(const std::string& value)
{
    // Quotes go on only when reading would change the value. " a" is written as " a" inside double
    // quotes, and 'x' with its single quotes gains double quotes, so one pair comes off on
    // reading. An empty value needs none.
    const bool needsQuotes = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || Quoted(value));
    return needsQuotes ? "\"" + value + "\"" : value;
}

} // namespace vek
