/*
 * Loads the DVD plug-in only when some argument starts with the DVD input prefix, and at most once
 * however many such arguments there are.
 */
#include "cli/DvdInputNames.h"

#include "components/DVDPlugIn.h"
#include "platform/ProgramFolder.h"

namespace vek {

bool LoadDVDPlugInForNames(int argc, char** argv, std::string& error)
{
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]).rfind(DVDInputPrefix, 0) == 0) {
            if (!LoadDVDPlugIn(LibAVFolder(), "")) {
                error = DVDPlugInLastError();
                return false;
            }
            return true;
        }
    }
    return true;
}

} // namespace vek
