/* The interface of a frame-hook module: a shared library that the engine loads for the
 * "vhook" option and that sees every decoded video picture of a conversion.
 * A module exports Process and, optionally, Configure and Release under these names. */
#ifndef VEK_FRAMEHOOK_H
#define VEK_FRAMEHOOK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Up to four planes of a picture in the layout of its pixel format. */
typedef struct FrameHookPicture {
    uint8_t* data[4];
    int linesize[4];
} FrameHookPicture;

/* argv[0] is the module file name, argv[argc] is NULL. Stores the hook's context in *ctxp.
 * Returns 0 on success. */
typedef int(FrameHookConfigureFn)(void** ctxp, int argc, char* argv[]);
/* pix_fmt is the media library's pixel format number; pts is in microseconds. The picture
 * may be changed in place. */
typedef void(FrameHookProcessFn)(void* ctx, FrameHookPicture* pict, int pix_fmt, int width, int height,
                                 int64_t pts);
typedef void(FrameHookReleaseFn)(void* ctx);

#define FRAMEHOOK_CONFIGURE_NAME "Configure"
#define FRAMEHOOK_PROCESS_NAME "Process"
#define FRAMEHOOK_RELEASE_NAME "Release"

#ifdef __cplusplus
}
#endif

#endif
