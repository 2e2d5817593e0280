#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "media/FFmpegLoader.h"
#include "media/LibraryFileOpener.h"
#include "media/LibraryFileName.h"
#include "tests/fixtures/TempDir.h"

using namespace vek;

namespace {

// On Linux every name is already what the libraries open: nothing is wrapped (none of these
// is a file in the working folder).
TEST(LibraryFileName, NamesPassUnchanged)
{
    const std::string names[] = {
        "/home/user/Videos/clip.avi",
        "/home/user/Vidéos/Ünïcødé 名前.wav",
        "relative/clip.mpg",
        std::string("/tmp/latin1-\xE9t\xE9.avi"), // not valid UTF-8: opened byte for byte
        "udp://239.0.0.1:1234?ttl=ü",
        "tcp://example:80/名前",
        "http://example/x.flv",
        "opendvd:/dev/sr0|Title=1,FromChapter=1,ToChapter=2,AudioID=128,SubtitleID=-1,AudioChannels=2,Deinterlace=0",
        "unicode:utf8:/tmp/x.avi",
        "",
    };
    for (const std::string& name : names) {
        EXPECT_FALSE(NeedsUnicodeProtocol(name)) << name;
        EXPECT_EQ(ToLibraryFileName(name), name);
        EXPECT_EQ(FromLibraryFileName(ToLibraryFileName(name)), name == "unicode:utf8:/tmp/x.avi" ? "/tmp/x.avi" : name);
    }
}

TEST(LibraryFileName, WrappedNamesReadBackToTheWrappedName)
{
    const std::pair<std::string, std::string> cases[] = {
        {"unicode:utf8:/home/user/Ünïcødé 名前.wav", "/home/user/Ünïcødé 名前.wav"},
        {"unicode:utf8:C:\\clips\\a:b.avi", "C:\\clips\\a:b.avi"},
        {"unicode:utf8:x", "x"},
        {"unicode:utf8:", "unicode:utf8:"}, // nothing wrapped: taken as it is
        {"unicode:utf16:x", "unicode:utf16:x"},
        {"Unicode:utf8:x", "Unicode:utf8:x"},
        {"/plain/name.avi", "/plain/name.avi"},
    };
    for (const auto& [text, name] : cases) {
        EXPECT_EQ(FromLibraryFileName(text), name) << text;
    }
}

// The working folder for one test.
class TWorkingFolder {
public:
    explicit TWorkingFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~TWorkingFolder() { std::filesystem::current_path(old_); }
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

private:
    std::filesystem::path old_;
};

// A local file whose name reads like a protocol address opens as that file; names that are
// no file, folders and addresses of the listed protocols stay as they are.
TEST(LibraryFileName, ExistingLocalFileWithAColonIsOpenedAsAFile)
{
    vektest::TTempDir dir("vekcolon");
    TWorkingFolder here(dir.Path());
    for (const char* file : {"clip:1.mp4", "a+b.c-d:x", "http:local.flv", "C:clip.avi"}) {
        std::ofstream(file) << "x";
    }
    std::filesystem::create_directory("disc:1");

    const std::string wrapped[] = {"clip:1.mp4", "a+b.c-d:x", "C:clip.avi"};
    for (const std::string& name : wrapped) {
        EXPECT_TRUE(NeedsUnicodeProtocol(name)) << name;
        EXPECT_EQ(ToLibraryFileName(name), "unicode:utf8:" + name);
        EXPECT_EQ(FromLibraryFileName(ToLibraryFileName(name)), name);
    }
    const std::string kept[] = {"disc:1", "http:local.flv", "./clip:1.mp4", "clip.mp4"};
    for (const std::string& name : kept) {
        EXPECT_FALSE(NeedsUnicodeProtocol(name)) << name;
        EXPECT_EQ(ToLibraryFileName(name), name);
    }
}

// An output still to be written whose name reads like an address of no protocol ("Movie:
// Part 2.mkv") is a file too; addresses of the libraries' protocols and registered prefixes
// stay addresses, and input names are never taken for new files (opendvd: titles).
TEST(LibraryFileName, ANewOutputWithAColonIsAFileUnlessItsSchemeIsAProtocol)
{
    ASSERT_TRUE(vek::FFmpegLoader().Load(vek::ConverterLibSet)) << vek::FFmpegLoader().LastError();
    vektest::TTempDir dir("vekcolon");
    TWorkingFolder here(dir.Path());
    RegisterCustomInput("memout:", [](const std::string&, int, int*) { return std::unique_ptr<TCustomStream>(); });
    for (const std::string name : {"clip:2.mp4", "Movie: Part 2.mkv", "out:1.mkv"}) {
        EXPECT_EQ(ToLibraryOutputName(name), "unicode:utf8:" + name);
        EXPECT_EQ(ToLibraryFileName(name), name) << "an input that does not exist stays as named";
    }
    for (const std::string name : {"file:new.mkv", "pipe:1", "http://localhost/a.mp4", "udp://127.0.0.1:1234", "new.mkv",
                                   "memout:1"}) {
        EXPECT_EQ(ToLibraryOutputName(name), name) << name;
        EXPECT_EQ(ToLibraryFileName(name), name) << name;
    }
    EXPECT_EQ(ToLibraryFileName("opendvd:/dev/sr0|Title=1"), "opendvd:/dev/sr0|Title=1");
    UnregisterCustomInput("memout:");
}

} // namespace
