#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/ProgramVersion.h"

// The unit's other parts: the settings access and the per-row record of the main list.
#include "app/core/AppSettings.h"
#include "app/core/LvFilesRecord.h"

namespace vek {

// The two editions of the program. They differ in file names, product name and catalogue;
// one is in force and its values are never mixed with the other's.
enum TEdition { edSWF, edAVI };

constexpr TEdition ActiveEdition = edAVI;

struct TEditionRow {
    std::string_view Edition;
    std::string_view SettingsFileName;
    std::string_view FormatFileName;
    std::string_view ProductName;
    std::string_view InitialVersionText;
    std::string_view WebSiteUrl;
    // The help page: a document of the program's documentation folder.
    std::string_view HelpDocument;
};

const TEditionRow& EditionRow(TEdition edition);

// The edition's paths and names for the whole run.
class TGlobalObject {
public:
    // Filled from the edition in force: the settings file beside the program when that
    // folder is writable (else in the user's configuration folder), the format file always
    // beside the program, the help address the file URL of the edition's help document in
    // the documentation folder.
    TGlobalObject();
    // The same for another edition and program folder (tools and tests). The settings
    // folder follows the same rule for that program folder.
    TGlobalObject(TEdition edition, const std::string& programFolder);

    const std::string& HelpUrl() const { return helpUrl_; }
    const std::string& SettingsIniPath() const { return settingsIniPath_; }
    const std::string& FormatIniPath() const { return formatIniPath_; }
    const std::string& ProductName() const { return productName_; }
    const std::string& VersionText() const { return versionText_; }
    const std::string& WebSiteUrl() const { return webSiteUrl_; }

    // Each setter keeps the old value when the new one is unsuitable: an empty text, or
    // for the two paths a text of 3 characters or fewer.
    void SetHelpUrl(const std::string& value);
    void SetSettingsIniPath(const std::string& value);
    void SetFormatIniPath(const std::string& value);
    void SetProductName(const std::string& value);
    void SetVersionText(const std::string& value);
    void SetWebSiteUrl(const std::string& value);

    // The last n bytes of text (all of it when shorter; nothing for n <= 0). Used for
    // trailing separators, which are single bytes in UTF-8.
    static std::string RightStr(const std::string& text, int n);
    // " 1.400 " for the program's version 1.4.0.0.
    static std::string GetFileVersionText();
    // Blank, major, ".", minor, release and build run together, blank: 2.1.3.10 gives " 2.1310 ".
    static std::string FileVersionText(const TProgramVersion& version);
    // "file://" and the absolute path, each byte outside the URL's unreserved set and "/"
    // percent-encoded.
    static std::string FileUrl(const std::string& absolutePath);

private:
    std::string helpUrl_;
    std::string settingsIniPath_;
    std::string formatIniPath_;
    std::string productName_;
    std::string versionText_;
    std::string webSiteUrl_;
};

// The one instance, reachable from every window: created first when the main window is
// created, freed when it closes. GlobalObject() is null outside that time.
TGlobalObject& CreateGlobalObject();
void FreeGlobalObject();
TGlobalObject* GlobalObject();

} // namespace vek
