// vekrip-gui: the window program. Without a display it points to the command line.
#include <cstdio>

#include "app/ui/start/DisplayCheck.h"
#include "app/ui/TProgramStart.h"
#include "app/ui/start/TVekApplication.h"

int main(int argc, char** argv)
{
    // Without a display the message goes to stderr with status 1, before any application object is
    // made.
    if (const std::string message = vek::NoDisplayMessage(); !message.empty()) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 1;
    }
    vek::TVekApplication app(argc, argv);
    vek::TProgramArguments arguments = vek::ParseProgramArguments(QCoreApplication::arguments());
    // The arguments are read from QCoreApplication, so the application must exist first; a bad
    // command line gives status 2 with the usage line.
    if (!arguments.Error.isEmpty()) {
        std::fprintf(stderr, "vekrip-gui: %s\nusage: vekrip-gui [--settings FILE] [FILE...]\n",
                     arguments.Error.toLocal8Bit().constData());
        return 2;
    }
    return vek::TProgramStart(std::move(arguments)).Run();
}
