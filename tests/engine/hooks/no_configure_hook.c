/* A frame-hook module for the tests with Process only: counts the calls that got no context. */
#include "engine/framehook.h"

static int g_nullContextCalls;

void Process(void* ctx, FrameHookPicture* pict, int pix_fmt, int width, int height, int64_t pts)
{
    (void)pict;
    (void)pix_fmt;
    (void)width;
    (void)height;
    (void)pts;
    if (!ctx) {
        ++g_nullContextCalls;
    }
}

int NoConfigureHookNullContextCalls(void) { return g_nullContextCalls; }
