#pragma once
// Commands are connected through Guarded: an exception of a command goes to the application's
// error handler where it happened, so it never unwinds through the toolkit's own frames (built
// without exception support: their clean-ups would be skipped). The handler on the event
// loop stays for everything else.
#include <exception>
#include <functional>
#include <utility>

#include "app/ui/start/TApplicationErrorHandler.h"

namespace vek {

// fn with the error handler around it; fn takes no arguments.
inline std::function<void()> Guarded(std::function<void()> fn)
{
    return [fn = std::move(fn)] {
        try {
            fn();
        } catch (...) {
            TApplicationErrorHandler::Handle(std::current_exception());
        }
    };
}

// object->method(...) with the error handler around it; the result, if any, is dropped.
template <class T, class R, class... A>
auto Guarded(T* object, R (T::*method)(A...))
{
    return [object, method](A... args) {
        try {
            (object->*method)(args...);
        } catch (...) {
            TApplicationErrorHandler::Handle(std::current_exception());
        }
    };
}

} // namespace vek
