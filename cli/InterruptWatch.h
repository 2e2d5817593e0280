#pragma once
// Ctrl-C (SIGINT) and SIGTERM for the converting commands, from the command's first step on:
// a stop asked while the command still loads the libraries or opens its input is kept, and
// the run it then starts ends at once as stopped (exit status 130).

namespace vek {

class TInterruptWatch {
public:
    TInterruptWatch();
    ~TInterruptWatch();
    TInterruptWatch(const TInterruptWatch&) = delete;
    TInterruptWatch& operator=(const TInterruptWatch&) = delete;

    // A signal arrived since the watch began.
    static bool Requested();
};

} // namespace vek
