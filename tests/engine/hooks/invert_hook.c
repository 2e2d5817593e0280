/* A frame-hook module for the tests: inverts the luma of a rectangle.
 * Arguments: module [x y width height]; without a rectangle the whole picture. */
#include <stdlib.h>

#include "engine/framehook.h"

/* Per-instance rectangle that Configure fills from its arguments, Process reads and Release frees. */
typedef struct InvertContext {
    int x, y, width, height; /* width < 0: whole picture */
} InvertContext;

/* Contexts made by Configure and not yet passed to Release, read by the tests through
   InvertHookLiveContexts. */
static int g_liveContexts;
static int g_processCalls;

static int ReadNumber(const char* text, int* value)
{
    char* end = NULL;
    long number = strtol(text, &end, 10);
    /* Accepts only a whole decimal string in 0..65535: "12" gives 12, while "", "12px" and "-1"
       fail. */
    if (end == text || *end != '\0' || number < 0 || number > 65535) {
        return -1;
    }
    *value = (int)number;
    return 0;
}

int Configure(void** ctxp, int argc, char* argv[])
{
    InvertContext* context = calloc(1, sizeof *context);
    if (!context) {
        return -1;
    }
    context->width = -1;
    /* argc counts the module name, so five means a full rectangle and one means none; any other
       count fails and frees the context. */
    if (argc == 5) {
        if (ReadNumber(argv[1], &context->x) || ReadNumber(argv[2], &context->y) ||
            ReadNumber(argv[3], &context->width) || ReadNumber(argv[4], &context->height)) {
            free(context);
            return -1;
        }
    } else if (argc != 1) {
        free(context);
        return -1;
    }
    ++g_liveContexts;
    *ctxp = context;
    return 0;
}

void Process(void* ctx, FrameHookPicture* pict, int pix_fmt, int width, int height, int64_t pts)
{
    const InvertContext* context = ctx;
    int x0 = 0, y0 = 0, x1 = width, y1 = height;
    (void)pix_fmt;
    (void)pts;
    ++g_processCalls;
    if (context && context->width >= 0) {
        x0 = context->x;
        y0 = context->y;
        /* The right and bottom edges are clamped to the picture: x 600 with width 100 in a
           640-wide picture stops at column 640. */
        x1 = context->x + context->width < width ? context->x + context->width : width;
        y1 = context->y + context->height < height ? context->y + context->height : height;
    }
    for (int y = y0; y < y1; ++y) {
        /* Only plane 0 is changed, one row at a time at linesize steps. */
        uint8_t* row = pict->data[0] + (long)y * pict->linesize[0];
        for (int x = x0; x < x1; ++x) {
            row[x] = (uint8_t)(255 - row[x]);
        }
    }
}

void Release(void* ctx)
{
    if (ctx) {
        --g_liveContexts;
        free(ctx);
    }
}

/* Counters for the tests. */
int InvertHookLiveContexts(void) { return g_liveContexts; }
int InvertHookProcessCalls(void) { return g_processCalls; }
