#pragma once
#include <stdexcept>
#include <string>

namespace vek {

// A broken precondition of the program itself (the libraries not bound, an empty set).
class EAssertionFailed : public std::logic_error {
public:
    explicit EAssertionFailed(const std::string& what) : std::logic_error(what) {}
};

} // namespace vek
