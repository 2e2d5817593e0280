/*
 * Owns one dlopen handle and keeps the text of the last failure in error_. Open and Symbol set or
 * clear that text. Close, the destructor and move assignment release the handle, and KeepLoaded
 * drops it without closing.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <utility>

namespace vek {

namespace {
// dlerror returns null when no error is pending, hence the fallback text.
std::string LastDlError(const char* fallback)
{
    const char* e = dlerror();
    return e ? std::string(e) : std::string(fallback);
}
} // namespace

TDynamicLibrary::~TDynamicLibrary() { Close(); }

// The moved-from object is left without a handle, so its destructor closes nothing.
TDynamicLibrary::TDynamicLibrary(TDynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_))
{
}

TDynamicLibrary& TDynamicLibrary::operator=(TDynamicLibrary&& other) noexcept
{
    if (this != &other) {
        // The library this object held is closed before the other's handle is taken.
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool TDynamicLibrary::Open(const std::string& fileName)
{
    Close();
    if (fileName.empty()) {
        // dlopen would hand back the program itself, which is never what a caller meant.
        error_ = "empty library file name";
        return false;
    }
    // Clearing any pending dlerror text first means LastDlError reports only this call's failure.
    dlerror();
    handle_ = dlopen(fileName.c_str(), RTLD_NOW);
    if (!handle_) {
        error_ = LastDlError("cannot load library");
        return false;
    }
    error_.clear();
    return true;
}

void TDynamicLibrary::Close()
{
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* TDynamicLibrary::Symbol(const char* name)
{
    if (!handle_) {
        error_ = "library is not loaded";
        return nullptr;
    }
    if (!name || !*name) {
        error_ = "empty symbol name";
        return nullptr;
    }
    // Same reason as in Open: an older error text must not be taken for this lookup's.
    dlerror();
    void* p = dlsym(handle_, name);
    if (!p) {
        error_ = LastDlError("symbol not found");
    } else {
        error_.clear();
    }
    return p;
}

} // namespace vek
