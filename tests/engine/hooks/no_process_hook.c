/* A broken frame-hook module for the tests: it has Configure and Release but no Process. */
#include "engine/framehook.h"

int Configure(void** ctxp, int argc, char* argv[])
{
    (void)argc;
    (void)argv;
    *ctxp = 0;
    return 0;
}

void Release(void* ctx) { (void)ctx; }
