#include "cli/InterruptWatch.h"

#include <atomic>
#include <csignal>

namespace vek {

namespace {

std::atomic<bool> g_requested{false};
struct sigaction g_oldInt {};
struct sigaction g_oldTerm {};

extern "C" void OnInterruptSignal(int) { g_requested = true; }

} // namespace

TInterruptWatch::TInterruptWatch()
{
    g_requested = false;
    // Installed even where the signal was ignored (a command started in the background).
    struct sigaction action {};
    action.sa_handler = OnInterruptSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &g_oldInt);
    sigaction(SIGTERM, &action, &g_oldTerm);
}

TInterruptWatch::~TInterruptWatch()
{
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
}

bool TInterruptWatch::Requested() { return g_requested; }

} // namespace vek
