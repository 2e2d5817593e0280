/* The plug-in's header compiled as C: its layout checks hold there too. */
#include "plugins/dvddec/dvddec.h"

size_t DvdTitleInfoSizeFromC(void) { return sizeof(TDVDTitleInfo); }
size_t DvdChapterCountOffsetFromC(void) { return offsetof(TDVDTitleInfo, ChapterCount); }
size_t DvdSubtitleNameOffsetFromC(void) { return offsetof(TDVDTitleInfo, Subtitle[1].Name); }
