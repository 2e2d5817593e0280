#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vek {

// Library identities: the index is the library's bit in a library set.
enum TLibIndex : int {
    libAVCodec = 0,
    libAVDevice = 1,
    libAVFilter = 2,
    libAVFormat = 3,
    libAVUtil = 4,
    libSWScale = 5,
    libMSVCRT = 6, // the C runtime the media libraries use (libc here)
    libSDL = 7,
    libSWResample = 8,
    libCount = 9
};

using TLibSet = std::uint32_t;
constexpr TLibSet LibBit(int index) { return TLibSet(1) << index; }

// What every conversion needs. The filter library (and the many libraries it pulls in) is
// not part of it: it is loaded on the first filter graph (LoadFilterLibrary).
constexpr TLibSet ConverterLibSet = LibBit(libAVCodec) | LibBit(libAVFormat) | LibBit(libAVUtil) |
                                    LibBit(libSWScale) | LibBit(libMSVCRT) | LibBit(libSWResample);
constexpr TLibSet FilterLibSet = LibBit(libAVFilter);
constexpr TLibSet PlayerLibSet = ConverterLibSet | LibBit(libSDL);

// One name to look up in a library and the slot of the binding table it fills.
struct TBoundName {
    const char* Name;
    void (*Assign)(void* address); // stores the address (nullptr unbinds)
    bool IsVariable;
};

// One row of a library table.
struct TLibraryRow {
    std::string BaseName; // "avcodec"
    int MajorVersion;     // < 0: none
    std::vector<TBoundName> Names;
};

// The file name built for a row: lib<base>.so.<major> (or lib<base>.so without a version).
std::string LibraryFileName(const TLibraryRow& row);

// The program's table, indexed by TLibIndex, bound to ff::.
const std::vector<TLibraryRow>& MediaLibraryTable();

// Loading order of the media table: each library after the ones it depends on, so that a
// private library folder supplies the dependencies as well.
const std::vector<int>& MediaLibraryLoadOrder();

} // namespace vek
