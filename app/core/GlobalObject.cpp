/*
 * Builds the run's single TGlobalObject from the table row of an edition. The constructor gives
 * the program folder a trailing slash, joins it with the row's file names through the folder
 * helpers for settings, data and documentation, and passes each value through a setter that can
 * keep the old value. The instance lives in a function-local unique_ptr. CreateGlobalObject
 * replaces it, FreeGlobalObject resets it, and GlobalObject returns its raw pointer. The static
 * helpers build the version text and file URLs.
 */
#include "app/core/GlobalObject.h"

#include "platform/ProgramFolder.h"

namespace vek {

namespace {

// The product's web pages are not published yet; the reserved .example domain keeps the
// Web Site command harmless until they are. Help opens the README delivered with the program.
constexpr TEditionRow kEditionRows[] = {
    {"SWF edition", "vekdvdtoswfconverter.ini", "vekswfformat.ini", "Vek DVD to SWF Converter", " ver 1.30 ",
     "https://vek-dvd-ripper.example/swf/", "README.md"},
    {"AVI edition", "vekdvdtoaviconverter.ini", "vekaviformat.ini", "Vek DVD to AVI Converter", " ver 1.40 ",
     "https://vek-dvd-ripper.example/avi/", "README.md"},
};

// An empty folder becomes "/", because RightStr of an empty text is empty and so differs from "/".
std::string WithSlash(std::string folder)
{
    if (TGlobalObject::RightStr(folder, 1) != "/") {
        folder += '/';
    }
    return folder;
}

std::unique_ptr<TGlobalObject>& Instance()
{
    // Function-local, so it is initialised on first use. A second CreateGlobalObject destroys the
    // earlier instance, so references taken from the first call must not outlive it.
    static std::unique_ptr<TGlobalObject> instance;
    return instance;
}

} // namespace

// Any edition other than edSWF takes the second row.
const TEditionRow& EditionRow(TEdition edition) { return kEditionRows[edition == edSWF ? 0 : 1]; }

TGlobalObject::TGlobalObject() : TGlobalObject(ActiveEdition, ProgramFolder()) {}

TGlobalObject::TGlobalObject(TEdition edition, const std::string& programFolder)
{
    const TEditionRow& row = EditionRow(edition);
    const std::string folder = WithSlash(programFolder);
    // Kept as a std::string because the name is used twice: to choose the settings folder and as
    // the file's name inside it.
    const std::string settingsName(row.SettingsFileName);
    SetSettingsIniPath(SettingsFolderFor(settingsName, folder) + settingsName);
    SetFormatIniPath(DataFolderFor(folder) + std::string(row.FormatFileName));
    SetProductName(std::string(row.ProductName));
    SetVersionText(std::string(row.InitialVersionText));
    SetWebSiteUrl(std::string(row.WebSiteUrl));
    SetHelpUrl(FileUrl(DocFolderFor(folder) + std::string(row.HelpDocument)));
}

void TGlobalObject::SetHelpUrl(const std::string& value)
{
    if (!value.empty()) {
        helpUrl_ = value;
    }
}

void TGlobalObject::SetSettingsIniPath(const std::string& value)
{
    if (value.size() > 3) {
        settingsIniPath_ = value;
    }
}

void TGlobalObject::SetFormatIniPath(const std::string& value)
{
    if (value.size() > 3) {
        formatIniPath_ = value;
    }
}

void TGlobalObject::SetProductName(const std::string& value)
{
    if (!value.empty()) {
        productName_ = value;
    }
}

void TGlobalObject::SetVersionText(const std::string& value)
{
    if (!value.empty()) {
        versionText_ = value;
    }
}

void TGlobalObject::SetWebSiteUrl(const std::string& value)
{
    if (!value.empty()) {
        webSiteUrl_ = value;
    }
}

std::string TGlobalObject::RightStr(const std::string& text, int n)
{
    // Returns before the cast, since a negative n converted to size_type would wrap to a huge
    // count.
    if (n <= 0) {
        return std::string();
    }
    const auto count = static_cast<std::string::size_type>(n);
    // RightStr("abc", 5) gives "abc", and RightStr("abc/", 1) gives "/".
    return count >= text.size() ? text : text.substr(text.size() - count);
}

std::string TGlobalObject::GetFileVersionText() { return FileVersionText(ProgramVersionNumbers()); }

std::string TGlobalObject::FileVersionText(const TProgramVersion& version)
{
    return " " + std::to_string(version.Major) + "." + std::to_string(version.Minor) + std::to_string(version.Release) +
           std::to_string(version.Build) + " ";
}

std::string TGlobalObject::FileUrl(const std::string& absolutePath)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : absolutePath) {
        // The cast keeps bytes above 127 non-negative, so the nibble shifts below index hex
        // correctly.
        const auto byte = static_cast<unsigned char>(c);
        const bool alnum = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
        if (alnum || byte == '/' || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            url += c;
        } else {
            // High nibble, then low. A space (0x20) becomes "%20", and the UTF-8 byte 0xC3 becomes
            // "%C3".
            url += '%';
            url += hex[byte >> 4];
            url += hex[byte & 15];
        }
    }
    return url;
}

TGlobalObject& CreateGlobalObject()
{
    Instance() = std::make_unique<TGlobalObject>();
    return *Instance();
}

void FreeGlobalObject() { Instance().reset(); }

TGlobalObject* GlobalObject() { return Instance().get(); }

} // namespace vek
