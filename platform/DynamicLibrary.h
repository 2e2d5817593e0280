#pragma once
#include <string>

namespace vek {

// Thin wrapper over dlopen/dlsym/dlerror. Owns the handle.
class TDynamicLibrary {
public:
    TDynamicLibrary() = default;
    ~TDynamicLibrary();
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;
    TDynamicLibrary(TDynamicLibrary&& other) noexcept;
    TDynamicLibrary& operator=(TDynamicLibrary&& other) noexcept;

    // Loads with RTLD_NOW; on failure (also for an empty name) returns false and keeps the
    // system's text in Error().
    bool Open(const std::string& fileName);
    void Close();
    // Forgets the handle and leaves the library loaded for the rest of the process.
    void KeepLoaded() { handle_ = nullptr; }
    bool IsOpen() const { return handle_ != nullptr; }
    void* Handle() const { return handle_; }

    // nullptr when missing; the system's text is then in Error().
    void* Symbol(const char* name);
    const std::string& Error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace vek
