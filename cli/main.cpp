/*
 * Entry point of vekrip: picks the command by the first argument and hands it the arguments after
 * it. Help requests are answered first, before anything is loaded. Then a Ctrl-C watch is set up
 * for the converting commands, the verbosity flags are taken out and the log is installed. The DVD
 * plug-in is loaded for the remaining arguments, and only then is the command run. An unknown
 * command ends with exit code 2.
 */
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "cli/CliLog.h"
#include "cli/CommandHelp.h"
#include "cli/ConvertCommand.h"
#include "cli/DvdInputNames.h"
#include "cli/InterruptWatch.h"
#include "cli/ParamCommand.h"
#include "cli/PlayCommand.h"
#include "cli/ProbeCommand.h"
#include "cli/ProfilesCommand.h"
#include "cli/RipCommand.h"
#include "cli/TitlesCommand.h"
#include "cli/TranscodeCommand.h"
#include "media/FFmpegApi.h"
#include "media/FFmpegLoader.h"
#include "platform/VersionInfo.h"

namespace {

// The main usage text, with the build's version text in its first line.
void PrintHelp()
{
    std::printf("vekrip %s - DVD ripper and video converter\n\n"
                "usage: vekrip COMMAND [ARGS]\n\n"
                "commands:\n"
                "  help [COMMAND]  this text, or what a command does and takes\n"
                "  version    the program's version\n"
                "  libs       load the media libraries and report their versions\n"
                "  titles DVD list the titles of a DVD (device, folder, VIDEO_TS folder or ISO image)\n"
                "  probe FILE describe a media file (a DVD by its titles)\n"
                "  play NAME  play a file or an opendvd: title in a window (Esc quits)\n"
                "  transcode [OPTIONS] -i INPUT [OPTIONS] OUTPUT...  convert with the engine's options\n"
                "  profiles   the output profiles with their codes and current parameters\n"
                "  rip DVD --profile CODE [--titles 1,3] [--chapters A-B] [--audio ID|LANG] [--subtitle ID]\n"
                "             [--trim START,LENGTH|START-END] [--out DIR | -o FILE]  rip DVD titles\n"
                "  convert FILE... --profile CODE [--trim START,LENGTH|START-END] [--out DIR | -o FILE]\n"
                "             convert files with a profile\n"
                "  set-param CODE NAME VALUE [NAME VALUE]...  set a profile's parameters, as the window's panel\n"
                "  set-param CODE default  write the profile's default parameters\n\n"
                "options of profiles, rip, convert and set-param:\n"
                "  --settings FILE   use this settings file instead of the program's\n"
                "  --fit | --keep-size  answer the question about a malformed frame size:\n"
                "                    320x240 (--fit, the default) or the source's size\n"
                "  --threads N       codec threads of each conversion (rip, convert, transcode): 0, the\n"
                "                    default, every processor core; 1 a single thread\n"
                "  --jobs N          conversions at once (rip, convert; 1, the default, one after another)\n"
                "  --detelecine auto|off  turn film woven into the video's fields back into its frames\n"
                "                    (rip, convert; the window's Film detection preference when absent)\n\n"
                "options of every command:\n"
                "  -v, --verbose     show the media libraries' messages as well as warnings; twice for\n"
                "                    their debugging messages (transcode takes --verbose only: its -v is\n"
                "                    the engine's own option)\n\n"
                "'vekrip COMMAND --help' or 'vekrip help COMMAND' describes a command.\n",
                VEK_VERSION_TEXT);
}

// Loads the converter and filter library sets and prints each library's version; 1 with the
// loader's error on stderr when loading fails.
int Libs()
{
    vek::TFFmpegLoader& loader = vek::FFmpegLoader();
    if (!loader.Load(vek::ConverterLibSet | vek::FilterLibSet)) {
        std::fprintf(stderr, "%s\n", loader.LastError().c_str());
        return 1;
    }
    // A packed version has its major number above bit 16, its minor in bits 8 to 15 and its micro
    // in the low byte: (60 << 16) | (3 << 8) | 100 prints "60.3.100".
    auto v = [](unsigned x) { return std::to_string(x >> 16) + "." + std::to_string((x >> 8) & 0xff) + "." + std::to_string(x & 0xff); };
    std::printf("avcodec %s\navformat %s\navfilter %s\navutil %s\nswscale %s\nswresample %s\n",
                v(ff::avcodec_version()).c_str(), v(ff::avformat_version()).c_str(), v(ff::avfilter_version()).c_str(),
                v(ff::avutil_version()).c_str(), v(ff::swscale_version()).c_str(), v(ff::swresample_version()).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // With no command given, the main help is shown.
    const std::string cmd = argc > 1 ? argv[1] : "help";
    if (cmd == "help" || cmd == "--help" || cmd == "-h") {
        if (argc > 2) {
            // "vekrip help --help" describes the help command itself, while "vekrip help rip"
            // describes rip.
            return vek::CommandHelp(vek::AsksForHelp(1, argv + 2) ? "help" : argv[2]);
        }
        PrintHelp();
        return 0;
    }
    // A help flag anywhere after the command wins over running it. This check comes before
    // "version", so "vekrip version --help" gives the command's help.
    if (argc > 2 && vek::AsksForHelp(argc - 2, argv + 2)) {
        return vek::CommandHelp(cmd);
    }
    if (cmd == "version" || cmd == "--version") {
        std::printf("%s\n", VEK_VERSION_TEXT);
        return 0;
    }
    // The converting commands watch for Ctrl-C from their first step on: a stop asked while
    // they still load and open is kept for the run.
    std::optional<vek::TInterruptWatch> interrupts;
    if (cmd == "transcode" || cmd == "rip" || cmd == "convert") {
        // The watch is constructed here and lives until main returns, so it covers the whole run
        // of the command.
        interrupts.emplace();
    }
    // The command's own arguments, without the verbosity flags.
    int count = argc - 2;
    // The command name is passed along, as transcode treats -v as an engine option and not as
    // verbosity; count shrinks by the flags taken out.
    const vek::TLogLevel level = vek::TakeVerbosityFlags(cmd, count, argv + 2);
    argc = count + 2;
    // argv has at least argc + 1 slots and the new argc is never larger, so this keeps the
    // shortened list ending in a null pointer, as argv does.
    argv[argc] = nullptr;
    // Installed before any library is loaded, so the loading messages already follow the chosen
    // level.
    vek::InstallCliLog(level);
    // libs runs before the DVD plug-in step, so its arguments are never looked at for DVD names.
    if (cmd == "libs") {
        return Libs();
    }
    std::string dvdError;
    // Runs for every remaining command, even an unknown one; a failure ends the run with 1 before
    // the command starts.
    if (!vek::LoadDVDPlugInForNames(argc - 2, argv + 2, dvdError)) {
        std::fprintf(stderr, "%s\n", dvdError.c_str());
        return 1;
    }
    if (cmd == "probe") {
        return vek::ProbeCommand(argc - 2, argv + 2);
    }
    if (cmd == "play") {
        return vek::PlayCommand(argc - 2, argv + 2);
    }
    if (cmd == "transcode") {
        return vek::TranscodeCommand(argc - 2, argv + 2);
    }
    if (cmd == "profiles") {
        return vek::ProfilesCommand(argc - 2, argv + 2);
    }
    if (cmd == "rip") {
        return vek::RipCommand(argc - 2, argv + 2);
    }
    if (cmd == "convert") {
        return vek::ConvertCommand(argc - 2, argv + 2);
    }
    if (cmd == "set-param") {
        return vek::ParamCommand(argc - 2, argv + 2);
    }
    if (cmd == "titles") {
        return vek::TitlesCommand(argc - 2, argv + 2);
    }
    // Exit code 2 is the usage error.
    std::fprintf(stderr, "vekrip: unknown command '%s' (try 'vekrip help')\n", cmd.c_str());
    return 2;
}
