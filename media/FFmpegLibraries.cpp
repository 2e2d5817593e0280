/*
 * Builds the concrete library table from the X-macro lists of FFmpegApi.h, and the order in which
 * the loader walks it.
 */
#include "media/FFmpegLibraries.h"

#include "media/FFmpegApi.h"

namespace vek {

std::string LibraryFileName(const TLibraryRow& row)
{
    // E.g. the SDL row (base "SDL2-2.0", major 0) gives "libSDL2-2.0.so.0"; a negative major would
    // give "libSDL2-2.0.so".
    std::string name = "lib" + row.BaseName + ".so";
    if (row.MajorVersion >= 0) {
        name += "." + std::to_string(row.MajorVersion);
    }
    return name;
}

namespace {

// The lambda captures nothing, so it converts to the row's Assign pointer and writes straight into
// ff::name; unbinding is Assign(nullptr).
#define VEK_FF_ROW_ENTRY(name) \
    TBoundName{#name, [](void* p) { ff::name = reinterpret_cast<decltype(ff::name)>(p); }, false},

std::vector<TLibraryRow> BuildTable()
{
    // Sized to libCount so that every TLibIndex slot exists; the avdevice row has no names, so
    // loading it opens the file but binds nothing.
    std::vector<TLibraryRow> t(libCount);
    t[libAVCodec] = {"avcodec", LIBAVCODEC_VERSION_MAJOR, {VEK_FF_AVCODEC(VEK_FF_ROW_ENTRY)}};
    t[libAVDevice] = {"avdevice", 59, {VEK_FF_AVDEVICE(VEK_FF_ROW_ENTRY)}};
    t[libAVFilter] = {"avfilter", LIBAVFILTER_VERSION_MAJOR, {VEK_FF_AVFILTER(VEK_FF_ROW_ENTRY)}};
    t[libAVFormat] = {"avformat", LIBAVFORMAT_VERSION_MAJOR, {VEK_FF_AVFORMAT(VEK_FF_ROW_ENTRY)}};
    t[libAVUtil] = {"avutil", LIBAVUTIL_VERSION_MAJOR, {VEK_FF_AVUTIL(VEK_FF_ROW_ENTRY)}};
    t[libSWScale] = {"swscale", LIBSWSCALE_VERSION_MAJOR, {VEK_FF_SWSCALE(VEK_FF_ROW_ENTRY)}};
    t[libMSVCRT] = {"c", 6, {VEK_FF_LIBC(VEK_FF_ROW_ENTRY)}};
    t[libSDL] = {"SDL2-2.0", 0, {VEK_FF_SDL(VEK_FF_ROW_ENTRY)}};
    t[libSWResample] = {"swresample", LIBSWRESAMPLE_VERSION_MAJOR, {VEK_FF_SWRESAMPLE(VEK_FF_ROW_ENTRY)}};
    return t;
}

#undef VEK_FF_ROW_ENTRY

} // namespace

const std::vector<TLibraryRow>& MediaLibraryTable()
{
    static const std::vector<TLibraryRow> table = BuildTable();
    return table;
}

const std::vector<int>& MediaLibraryLoadOrder()
{
    // avutil comes first, so the loader's avutil hook runs before any other library of the set
    // binds.
    static const std::vector<int> order = {libAVUtil, libSWResample, libSWScale, libAVCodec, libAVFormat,
                                           libAVFilter, libAVDevice, libMSVCRT, libSDL};
    return order;
}

} // namespace vek
