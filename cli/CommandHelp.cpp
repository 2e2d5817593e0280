/*
 * Holds the commands' help texts and prints the one asked for. Three commands have printers of
 * their own. Transcode's comes from its own module, while rip and convert each append the shared
 * converting options to their usage. The other commands are looked up by name in a table, where
 * rip and convert carry a null text that the lookup skips. CommandHelp returns 0 after printing,
 * and 2 for a name it does not know, the status a wrong command line also gets.
 */
#include "cli/CommandHelp.h"

#include <cstdio>
#include <cstring>

#include "cli/TranscodeCommand.h"

namespace vek {

namespace {

// A command's name and help text; a null Text means the help is printed by a function of its own.
struct TCommandText {
    const char* Name;
    const char* Text;
};

// Passed through %s to the rip and convert usage, so both list the same options and exit statuses.
// As a printf argument, its characters are never read as format directives.
constexpr const char* ConvertingOptions =
    "  --out DIR         write into this folder, for this run only (without it: the folder saved\n"
    "                    by the window, which the run names)\n"
    "  -o FILE           the output file of a single source; an existing file is never written over\n"
    "  --fit | --keep-size  the answer to the question about a malformed frame size of the\n"
    "                    profile: 320x240 (--fit, the default) or the source's size\n"
    "  --settings FILE   use this settings file instead of the program's\n"
    "  --threads N       codec threads of each conversion: 0 (the default) every processor\n"
    "                    core; 1 a single thread, whose outputs are the same from run to run\n"
    "  --jobs N          conversions at once (1, the default: one after another)\n"
    "  --detelecine auto|off  film woven into the video's fields (3:2) found and turned back into\n"
    "                    its own 23.976 frames (auto), or left as it is (off); without it: the\n"
    "                    window's Film detection preference (Automatic when never set)\n"
    "Outputs are named SOURCE_(new).EXT in the folder, or SOURCE_(new_N).EXT when that exists:\n"
    "nothing is ever written over. Exit status: 0 every task finished, 1 a task failed,\n"
    "2 the command line is wrong, 130 interrupted: Ctrl-C (or SIGTERM) at any moment, from the\n"
    "start on, stops the running task cleanly (what was converted is kept) and starts no other.\n";

// Searched in order by CommandHelp; the first entry whose name matches and whose text is not null
// is printed.
const TCommandText kCommands[] = {
    {"help", "usage: vekrip help [COMMAND]\n\nThe list of commands, or what one command does and takes.\n"},
    {"version", "usage: vekrip version\n\nThe program's version.\n"},
    {"libs", "usage: vekrip libs\n\nLoads the media libraries and reports their versions.\n"},
    {"titles",
     "usage: vekrip titles DVD [--detelecine auto|off]\n\n"
     "Lists the titles of a DVD: a drive (/dev/sr0), a folder holding VIDEO_TS, a VIDEO_TS folder\n"
     "or an ISO image. Each title with its length, picture size, chapters, and its audio and\n"
     "subtitle streams with their ids (for rip --audio and --subtitle) and languages. A title\n"
     "whose information cannot be read is listed as invalid with the reason. Every information\n"
     "file (IFO) is on a DVD twice: a damaged one is read from its backup copy (.BUP), and the\n"
     "titles read so are marked 'read from the backup copy'. A 29.97 fps title says what its\n"
     "pictures are: '23.976 fps film (pulldown)', '29.97 fps video', '29.97 fps telecined film'\n"
     "(film woven into the video's fields, found by decoding its first frames: --detelecine\n"
     "off does not look; without it, the window's Film detection preference) or 'mixed'.\n"},
    {"probe",
     "usage: vekrip probe FILE\n\n"
     "Describes a media file: container, programs, streams and metadata. A DVD (drive, folder or\n"
     "ISO image) is listed by its titles, as 'vekrip titles' does.\n"},
    {"play",
     "usage: vekrip play NAME\n\n"
     "Plays a file, or a DVD title named in the \"opendvd:\" form (see 'vekrip help transcode'),\n"
     "in a window until its end. Space pauses and resumes, Left and Right seek 10 s, Esc or\n"
     "closing the window quits.\n"},
    {"profiles",
     "usage: vekrip profiles [--settings FILE]\n\n"
     "The output profiles with their codes (for --profile and set-param), the selected one\n"
     "marked with '*', and each profile's current video and audio parameters.\n"},
    {"rip", nullptr},
    {"convert", nullptr},
    {"set-param",
     "usage: vekrip set-param CODE NAME VALUE [NAME VALUE]... [--settings FILE]\n"
     "       vekrip set-param CODE default [--settings FILE]\n\n"
     "Sets a profile's parameters as the window's panel does, and prints the profile's keys.\n"
     "NAME: video-size, video-bitrate, frame-rate, video-encoder, zoom, sample-rate,\n"
     "audio-bitrate, audio-encoder, channel, volume. VALUE: an item of the profile's list ('vekrip\n"
     "profiles'), a number, WxH (even) or 'as source'; zoom: full, lbox or pan. 'default' writes\n"
     "the profile's defaults. A refused value prints why and gives exit status 1.\n"},
};

// The rip usage and its own options, followed by the shared converting options.
void PrintRipHelp()
{
    std::printf("usage: vekrip rip DVD --profile CODE [--titles 1,3] [--chapters A-B] [--audio ID|LANGUAGE]\n"
                "                      [--subtitle ID] [--trim START,LENGTH|START-END] [--out DIR | -o FILE]\n"
                "                      [--fit|--keep-size] [--settings FILE] [--threads N] [--jobs N]\n"
                "                      [--detelecine auto|off]\n\n"
                "Rips DVD titles (a drive, folder or ISO image) with an output profile ('vekrip profiles'),\n"
                "one output file per title.\n"
                "  --titles 1,3      the titles to rip (all when absent); a title that cannot be read\n"
                "                    fails with the reason, and the others are ripped\n"
                "  --chapters A-B    the chapter range, 1 <= A <= B\n"
                "  --audio ID|LANG   the audio stream: its id as 'vekrip titles' lists it (192 or 0xC0), or\n"
                "                    a language (fr, fra, French); the title's first when absent\n"
                "  --subtitle ID     the subtitle stream (0: none; the title's first when absent): a track\n"
                "                    of its own in MKV, DVD/MPEG and TS files, drawn into the picture in\n"
                "                    the other formats\n"
                "  --trim START,LENGTH | START-END  a part of the title: a start and a length, or a\n"
                "                    range; times in seconds (90.5) or [h:]mm:ss[.fff] (1:30.5), counted\n"
                "                    from the title's start, so not with --chapters\n"
                "%s",
                ConvertingOptions);
}

// The convert usage with its trim rule, followed by the shared converting options.
void PrintConvertHelp()
{
    std::printf("usage: vekrip convert FILE... --profile CODE [--trim START,LENGTH|START-END]\n"
                "                      [--out DIR | -o FILE] [--fit|--keep-size] [--settings FILE]\n"
                "                      [--threads N] [--jobs N] [--detelecine auto|off]\n\n"
                "Converts files with an output profile ('vekrip profiles'), one output per file; a file\n"
                "that fails does not stop the others.\n"
                "  --trim START,LENGTH | START-END  the same part of each file: a start and a length, or\n"
                "                    a range; times in seconds (90.5) or [h:]mm:ss[.fff] (1:30.5), counted\n"
                "                    from the file's start; a file that ends before START fails\n"
                "%s",
                ConvertingOptions);
}

} // namespace

int CommandHelp(const std::string& command)
{
    // Checked before the table: transcode has no entry there, and rip and convert have null texts.
    if (command == "transcode") {
        PrintTranscodeHelp();
        return 0;
    }
    if (command == "rip") {
        PrintRipHelp();
        return 0;
    }
    if (command == "convert") {
        PrintConvertHelp();
        return 0;
    }
    // An empty or unknown name matches no entry and falls through to the error message.
    for (const TCommandText& c : kCommands) {
        if (command == c.Name && c.Text) {
            std::printf("%s", c.Text);
            return 0;
        }
    }
    std::fprintf(stderr, "vekrip: unknown command '%s' (try 'vekrip help')\n", command.c_str());
    // 2 is the usage-error status the converting commands also return.
    return 2;
}

// Every word is looked at, including an option's value, so "vekrip convert --out -h" counts as
// asking for help.
bool AsksForHelp(int argc, char** args)
{
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(args[i], "--help") == 0 || std::strcmp(args[i], "-help") == 0 ||
            std::strcmp(args[i], "-h") == 0) {
            return true;
        }
    }
    return false;
}

} // namespace vek
