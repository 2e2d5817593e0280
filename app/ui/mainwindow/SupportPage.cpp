/*
 * Appends support.html to the web site address, adding a slash only when the address lacks one.
 */
#include "app/ui/mainwindow/SupportPage.h"

#include "app/core/GlobalObject.h"

namespace vek {

std::string SupportPageUrl(const TGlobalObject& global)
{
    std::string site = global.WebSiteUrl();
    if (TGlobalObject::RightStr(site, 1) != "/") {
        site += '/';
    }
    return site + "support.html";
}

} // namespace vek
