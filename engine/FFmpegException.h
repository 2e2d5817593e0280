#pragma once
#include <stdexcept>
#include <string>

namespace vek {

// Every option, set-up and run error of the engine; the message is the user-visible text.
class FFmpegException : public std::runtime_error {
public:
    explicit FFmpegException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace vek
