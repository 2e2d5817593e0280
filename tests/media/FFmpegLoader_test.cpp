/*
 * Tests the loader that opens the media libraries and binds their entry points into the shared
 * ff:: table. The tests cover loading and unloading whole library sets, dropping a set that fails
 * partway, the error texts for a missing file, function or variable, assertion failures on an
 * empty set, and resolving file names through a library folder. Each test builds its own
 * TFFmpegLoader with HookLog off. The fixture unloads the program's loader around every test
 * because all loaders bind the same table.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "media/AssertionFailure.h"
#include "media/FFmpegApi.h"
#include "media/FFmpegLoader.h"

namespace fs = std::filesystem;
using namespace vek;

namespace {

// The folder a bound entry point was loaded from.
template <class F> fs::path FolderOf(F* fn)
{
    // dladdr fills info with the object that holds the address and returns 0 when no loaded object
    // holds it.
    Dl_info info{};
    // A null function, an unknown address or an object without a file name gives an empty path,
    // which never equals a real folder.
    if (!fn || dladdr(reinterpret_cast<void*>(fn), &info) == 0 || !info.dli_fname) {
        return {};
    }
    // canonical resolves links, so a folder reached through a link compares equal to the canonical
    // folder it is checked against.
    return fs::canonical(info.dli_fname).parent_path();
}

// True only when no library of the set has an open handle or is marked bound. Libraries outside
// the set are not looked at.
bool NothingLoaded(const TFFmpegLoader& loader, TLibSet set)
{
    // Walks every library index and keeps those whose bit is in the set.
    for (int i = 0; i < libCount; ++i) {
        if ((set & LibBit(i)) && (loader.Status(i).Handle.IsOpen() || loader.Status(i).Bound)) {
            return false;
        }
    }
    return true;
}

// The folder the private copies are taken from, fixed to one multiarch layout.
fs::path SystemLibFolder() { return "/usr/lib/x86_64-linux-gnu"; }

// The loaders made here share the binding table with the program's loader: leave that one
// unloaded too, so that the next test's Load binds the table again.
class FFmpegLoaderTest : public ::testing::Test {
protected:
    // LibBit(libCount) - 1 sets every bit below libCount's bit, with one bit per library as
    // NothingLoaded tests them. This names all libraries, so the program's loader releases
    // whatever the previous test left bound.
    void SetUp() override { FFmpegLoader().Unload(LibBit(libCount) - 1); }
    void TearDown() override { FFmpegLoader().Unload(LibBit(libCount) - 1); }
};

} // namespace

TEST_F(FFmpegLoaderTest, LoadsTheConverterSetAndBindsEveryEntryPoint)
{
    TFFmpegLoader loader;
    loader.HookLog = false;
    ASSERT_TRUE(loader.Load(ConverterLibSet)) << loader.LastError();
    EXPECT_TRUE(loader.Loaded(ConverterLibSet));
    EXPECT_FALSE(loader.Loaded(PlayerLibSet)) << "SDL was not asked for";
    EXPECT_FALSE(loader.LoadedLib(libSDL));
    EXPECT_FALSE(loader.LoadedLib(libAVDevice));
// Expands to one check per name in each entry-point list, and #name in the message says which
// pointer stayed null.
#define VEK_EXPECT_BOUND(name) EXPECT_NE(ff::name, nullptr) << #name;
    VEK_FF_AVCODEC(VEK_EXPECT_BOUND)
    VEK_FF_AVFORMAT(VEK_EXPECT_BOUND)
    VEK_FF_AVUTIL(VEK_EXPECT_BOUND)
    VEK_FF_SWSCALE(VEK_EXPECT_BOUND)
    VEK_FF_SWRESAMPLE(VEK_EXPECT_BOUND)
    VEK_FF_LIBC(VEK_EXPECT_BOUND)
#undef VEK_EXPECT_BOUND
    EXPECT_EQ(ff::SDL_Init, nullptr);
    // FFmpeg packs its version as major << 16 | minor << 8 | micro, so for 59.37.100 the shift
    // gives 59. The check compares the loaded library's major version with the headers' major
    // version.
    EXPECT_EQ(ff::avcodec_version() >> 16, unsigned(LIBAVCODEC_VERSION_MAJOR));

    loader.Unload(ConverterLibSet);
    EXPECT_FALSE(loader.Loaded(ConverterLibSet));
    // Unloading puts the shared pointers back to null, so a call through them after Unload is
    // caught by the check.
    EXPECT_EQ(ff::avcodec_version, nullptr);
    EXPECT_TRUE(NothingLoaded(loader, ConverterLibSet));
}

TEST_F(FFmpegLoaderTest, PlayerSetAddsSdl)
{
    TFFmpegLoader loader;
    loader.HookLog = false;
    ASSERT_TRUE(loader.Load(PlayerLibSet)) << loader.LastError();
    EXPECT_TRUE(loader.Loaded(PlayerLibSet));
    ASSERT_NE(ff::SDL_GetVersion, nullptr);
    SDL_version v{};
    ff::SDL_GetVersion(&v);
    // SDL2 reports major version 2 here.
    EXPECT_EQ(v.major, 2);
    loader.Unload(PlayerLibSet);
}

TEST_F(FFmpegLoaderTest, MissingLibraryUnloadsTheWholeSet)
{
    TFFmpegLoader loader;
    loader.HookLog = false;
    // A file name that no folder holds makes the load fail after the libraries ordered before
    // swscale have already opened.
    loader.Status(libSWScale).FileName = "libswscale-missing.so.6";
    EXPECT_FALSE(loader.Load(ConverterLibSet));
    const std::string expected = "Load library libswscale-missing.so.6 error: ";
    // rfind(expected, 0) == 0 is a starts-with test.
    EXPECT_EQ(loader.LastError().rfind(expected, 0), 0u) << loader.LastError();
    EXPECT_NE(loader.LastError().find("libswscale-missing.so.6"), std::string::npos);
    EXPECT_GT(loader.LastError().size(), expected.size()) << "the system's text follows";
    // avutil and swresample had loaded before swscale; nothing of the set stays.
    EXPECT_TRUE(NothingLoaded(loader, ConverterLibSet));
    EXPECT_EQ(ff::avutil_version, nullptr);
    EXPECT_EQ(ff::swresample_version, nullptr);

    // A later Load tries again from the start.
    loader.Status(libSWScale).FileName.clear();
    EXPECT_TRUE(loader.Load(ConverterLibSet)) << loader.LastError();
    loader.Unload(ConverterLibSet);
}

TEST_F(FFmpegLoaderTest, LibraryWithoutAFunctionNamesFunctionAndFile)
{
    TFFmpegLoader loader;
    loader.HookLog = false;
    // A real library that has none of avformat's functions.
    loader.Status(libAVFormat).FileName = "libm.so.6";
    EXPECT_FALSE(loader.Load(ConverterLibSet));
    // The first name in avformat's row is the first one looked up, so the error names it.
    const std::string first = MediaLibraryTable()[libAVFormat].Names.front().Name;
    EXPECT_EQ(loader.LastError().rfind("Load function " + first + "@libm.so.6 error: ", 0), 0u) << loader.LastError();
    EXPECT_NE(loader.LastError().find("undefined symbol: " + first), std::string::npos) << loader.LastError();
    EXPECT_TRUE(NothingLoaded(loader, ConverterLibSet));
    EXPECT_EQ(ff::avformat_version, nullptr);
    EXPECT_EQ(ff::avcodec_version, nullptr) << "libraries loaded before it are unbound too";
}

TEST_F(FFmpegLoaderTest, MissingVariableHasItsOwnText)
{
    // Static, so the captureless binder lambda can store into it.
    static int* boundVariable = nullptr;
    std::vector<TLibraryRow> table = {
        {"m", 6, {{"cos", [](void*) {}, false}, {"no_such_variable_here", [](void* p) { boundVariable = static_cast<int*>(p); }, true}}}};
    TFFmpegLoader loader(table, {});
    EXPECT_FALSE(loader.Load(LibBit(0)));
    EXPECT_EQ(loader.LastError().rfind("Load variable no_such_variable_here@libm.so.6 error: ", 0), 0u)
        << loader.LastError();
    EXPECT_FALSE(loader.LoadedLib(0));
    // The binder for the missing variable is never called.
    EXPECT_EQ(boundVariable, nullptr);
}

TEST_F(FFmpegLoaderTest, EmptySetIsAProgrammingError)
{
    TFFmpegLoader loader;
    // Every entry point rejects a set with no bits instead of treating it as a no-op.
    EXPECT_THROW(loader.Load(0), EAssertionFailed);
    EXPECT_THROW(loader.Loaded(0), EAssertionFailed);
    EXPECT_THROW(loader.Unload(0), EAssertionFailed);
}

TEST_F(FFmpegLoaderTest, LibraryPathFolderIsUsedWhenItHoldsTheFile)
{
    // A private "LibAV" folder: copies of the system's libraries, loaded from there, with
    // their own dependencies satisfied by the copies loaded before them.
    const fs::path dir = fs::temp_directory_path() / ("vek-libav-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    TFFmpegLoader loader;
    loader.HookLog = false;
    // avutil comes first, so each later copy finds its dependencies among the copies already
    // loaded.
    for (int i : {libAVUtil, libSWResample, libSWScale, libAVCodec, libAVFormat, libAVFilter}) {
        const std::string name = LibraryFileName(MediaLibraryTable()[static_cast<size_t>(i)]);
        fs::copy_file(SystemLibFolder() / name, dir / name, fs::copy_options::overwrite_existing);
    }
    const fs::path cwd = fs::current_path();
    loader.SetLibraryPath(dir.string());
    // With the folder set and the file present, the resolved name is the folder joined with the
    // file name.
    EXPECT_EQ(loader.ResolvedFileName(libAVCodec), (dir / "libavcodec.so.59").string());
    ASSERT_TRUE(loader.Load(ConverterLibSet)) << loader.LastError();
    // Loading from the folder must leave the working folder as it was.
    EXPECT_EQ(fs::current_path(), cwd);
    EXPECT_EQ(FolderOf(ff::avcodec_version), fs::canonical(dir));
    EXPECT_EQ(FolderOf(ff::avutil_version), fs::canonical(dir));
    // libc is not in the folder: it comes through the normal search.
    EXPECT_EQ(FolderOf(ff::fopen), fs::canonical(fs::path("/lib/x86_64-linux-gnu")));
    // The filter library, loaded later on its own, from the folder as well.
    EXPECT_FALSE(loader.Loaded(FilterLibSet));
    ASSERT_TRUE(loader.Load(FilterLibSet)) << loader.LastError();
    EXPECT_EQ(FolderOf(ff::avfilter_version), fs::canonical(dir));
    loader.Unload(ConverterLibSet | FilterLibSet);
    fs::remove_all(dir);
}

TEST_F(FFmpegLoaderTest, EmptyLibraryPathUsesTheNormalSearch)
{
    TFFmpegLoader loader;
    loader.HookLog = false;
    // Without a library path, each resolved name is the bare file name, so dlopen searches its
    // usual places.
    EXPECT_EQ(loader.ResolvedFileName(libAVCodec), "libavcodec.so.59");
    EXPECT_EQ(loader.ResolvedFileName(libMSVCRT), "libc.so.6");
    EXPECT_EQ(loader.ResolvedFileName(libSDL), "libSDL2-2.0.so.0");
    ASSERT_TRUE(loader.Load(LibBit(libAVUtil))) << loader.LastError();
    EXPECT_TRUE(loader.LoadedLib(libAVUtil));
    loader.Unload(LibBit(libAVUtil));
}
