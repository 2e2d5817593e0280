// "vekrip COMMAND --help" and "vekrip help COMMAND": each command describes itself.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/CliTestSupport.h"

namespace vektest {
namespace {

// For each of the 11 commands, "help X" must exit 0 with text starting "usage: vekrip X", and "X
// --help" and "X -h" must print exactly the same text.
TEST(CommandHelpTest, EveryCommandDescribesItself)
{
    const char* commands[] = {"help", "version", "libs",    "titles",  "probe",
                              "play", "transcode", "profiles", "rip", "convert", "set-param"};
    // Taking each name as a std::string lets it join the other strings with +.
    for (const std::string command : commands) {
        SCOPED_TRACE(command);
        const TCliRun asked = RunVekrip("help " + command);
        EXPECT_EQ(asked.ExitCode, 0) << asked.Output;
        // rfind from position 0 matches only at the very start, so this checks a prefix.
        EXPECT_EQ(asked.Output.rfind("usage: vekrip " + command, 0), 0u) << asked.Output;
        for (const char* flag : {"--help", "-h"}) {
            const TCliRun run = RunVekrip(command + " " + flag);
            EXPECT_EQ(run.ExitCode, 0) << flag;
            EXPECT_EQ(run.Output, asked.Output) << flag;
        }
    }
    // Wherever the flag stands, nothing else runs.
    const TCliRun late = RunVekrip("convert no-such.mkv --profile 0 --help");
    EXPECT_EQ(late.ExitCode, 0);
    EXPECT_EQ(late.Output.rfind("usage: vekrip convert", 0), 0u) << late.Output;

    const TCliRun unknown = RunVekrip("help no-such-command");
    // An unknown command exits with 2, and this one line is the whole output.
    EXPECT_EQ(unknown.ExitCode, 2);
    EXPECT_EQ(unknown.Output, "vekrip: unknown command 'no-such-command' (try 'vekrip help')\n");
}

TEST(CommandHelpTest, TranscodeHelpListsItsOptionsAndTheDvdInput)
{
    const TCliRun run = RunVekrip("transcode --help");
    ASSERT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Output.find(
                  "\"opendvd:DVD|Title=N,FromChapter=A,ToChapter=B,AudioID=ID,SubtitleID=ID,AudioChannels=C,"
                  "Deinterlace=D\""),
              std::string::npos)
        << run.Output;
    // Options with their value, switches alone.
    std::string words = run.Output + " ";
    // Newlines become spaces and a space is appended, so an option at the start or end of a line
    // still matches the space-framed patterns below.
    for (char& c : words) {
        c = c == '\n' ? ' ' : c;
    }
    // " V" after an option marks one that takes a value; a switch is followed directly by a space.
    for (const char* option : {" -vcodec V ", " -acodec V ", " -ss V ", " -t V ", " -s V ", " -vpre V ", " -target V ",
                               " -map V ", " -an ", " -vn ", " -y ", " -shortest ", " -newaudio ", " -copyts "}) {
        EXPECT_NE(words.find(option), std::string::npos) << option;
    }
    // -an is a switch, so its entry must never show a value.
    EXPECT_EQ(run.Output.find(" -an V"), std::string::npos);
    EXPECT_NE(run.Output.find("Unrecognized option '-name'"), std::string::npos);
}

// One exit status for a run stopped with Ctrl-C, whichever command converts.
TEST(CommandHelpTest, EveryConvertingCommandStates130ForAStop)
{
    // The help of each converting command must mention exit status 130 and Ctrl-C.
    for (const char* command : {"transcode", "rip", "convert"}) {
        const TCliRun run = RunVekrip(std::string(command) + " --help");
        ASSERT_EQ(run.ExitCode, 0) << command;
        EXPECT_NE(run.Output.find("130"), std::string::npos) << command << ": " << run.Output;
        EXPECT_NE(run.Output.find("Ctrl-C"), std::string::npos) << command;
    }
    const TCliRun transcode = RunVekrip("transcode --help");
    EXPECT_EQ(transcode.Output.find("0 finished, or stopped"), std::string::npos) << transcode.Output;
}

} // namespace
} // namespace vektest
