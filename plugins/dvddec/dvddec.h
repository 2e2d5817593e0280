/*
 * dvddec: the DVD plug-in's C interface (libdvddec.so, loaded at run time from the
 * "LibAV" folder). Usable from C and C++.
 *
 * Titles are numbered as on the disc's title table. DVDGetTitle takes a 0-based index;
 * the "opendvd:" names carry the 1-based title number, so index i is "Title=i+1".
 *
 * Stream names:
 *   "opendvd:PATH|Title=%d,FromChapter=%d,ToChapter=%d,AudioID=%d,SubtitleID=%d,
 *    AudioChannels=%d,Deinterlace=%d"
 *   "opendvd:PATH"  (the parameters of the last DVDSetParam, or the defaults)
 * PATH is a device node (/dev/sr0), a folder holding VIDEO_TS, a VIDEO_TS folder or an ISO
 * image. Keys may come in any order; a missing key takes the last DVDSetParam value.
 * The stream is the title's MPEG program stream for the chapter range (angle 1), in
 * 2048-byte packs: the video, the chosen audio stream and the chosen subtitle stream;
 * the packets of every other audio and subtitle stream are turned into padding packets of
 * the same size, so byte positions and pack structure stay those of the disc.
 *   FromChapter <= 0: the first chapter.  ToChapter <= 0 or beyond the last: the last.
 *   AudioID: a DVD stream id of the title (AC-3 0x80+n, DTS 0x88+n, LPCM 0xA0+n,
 *            MPEG audio 0xC0+n); 0 = no audio; < 0 = the title's first audio stream.
 *   SubtitleID: 0x20+n, or 0 = no subtitles.
 *   AudioChannels: the channel count wanted from the audio (0: the disc's own);
 *   Deinterlace: 1 to deinterlace the picture, 0 not. Both are only carried: the stream
 *            stays the disc's own bytes, and whoever decodes it reads them back with
 *            DVDStreamGetParams (the binding turns them into the engine's "ac" and
 *            "deinterlace" options of the conversion).
 *
 * Errors are negative errno values (the media libraries' AVERROR(e) on this platform);
 * DVDGetLastError gives the text of the calling thread's last failure.
 */
#ifndef VEK_DVDDEC_H
#define VEK_DVDDEC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define DVDDEC_API __attribute__((visibility("default")))
#else
#define DVDDEC_API
#endif

/* Format codes (the binding's DVDFormatName names them). */
enum {
    DVD_FORMAT_MPEG1 = 1,
    DVD_FORMAT_MPEG2 = 2,
    DVD_FORMAT_MPA = 3,
    DVD_FORMAT_AC3 = 4,
    DVD_FORMAT_DTS = 5,
    DVD_FORMAT_LPCM = 6,
    DVD_FORMAT_SUB = 7
};

/* What a title's pictures are, from the display flags of coded frames sampled across it:
 * FILM: progressive frames that repeat fields in the 3:2 pattern to be shown at the video
 * rate (soft pulldown); VIDEO: frames shown as coded; MIXED: sections of both. TELECINED
 * (film woven into the video's fields) takes decoded pictures to see: the plug-in never
 * sets it, whoever decodes may. UNKNOWN: no frame could be read (PAL titles are not
 * sampled: their frames are shown as coded). */
enum {
    DVD_VIDEO_UNKNOWN = 0,
    DVD_VIDEO_VIDEO = 1,
    DVD_VIDEO_FILM = 2,
    DVD_VIDEO_MIXED = 3,
    DVD_VIDEO_TELECINED = 4
};

#define DVD_MAX_AUDIO 8
#define DVD_MAX_SUBTITLES 32
#define DVD_MAX_CHAPTERS 99

/* 84 bytes. */
typedef struct TDVDAudioInfo {
    int32_t FormatCode;  /* +0  DVD_FORMAT_MPA / AC3 / DTS / LPCM */
    int32_t StreamID;    /* +4  0x80+n, 0x88+n, 0xA0+n or 0xC0+n */
    int32_t Channels;    /* +8 */
    int32_t SampleRate;  /* +12 Hz */
    char LangCode[4];    /* +16 ISO 639-1 code ("en"), empty when the disc names none */
    char Language[64];   /* +20 "English"; "Unknown" when the disc names none */
} TDVDAudioInfo;

/* 76 bytes. */
typedef struct TDVDSubtitleInfo {
    int32_t FormatCode;  /* +0  DVD_FORMAT_SUB */
    int32_t StreamID;    /* +4  0x20+n */
    char LangCode[4];    /* +8 */
    char Name[64];       /* +12 language text */
} TDVDSubtitleInfo;

/* 3960 bytes; the offsets up to ChapterCount are fixed for the program's use. */
typedef struct TDVDTitleInfo {
    double Duration;          /* 0    seconds: the title's program chain(s) */
    int32_t VideoFormat;      /* 8    DVD_FORMAT_MPEG1 / DVD_FORMAT_MPEG2 */
    int32_t FrameRate;        /* 12   frames per 1000 s: 25000 (PAL) or 29970 (NTSC) */
    int32_t Width;            /* 16 */
    int32_t Height;           /* 20 */
    int32_t AspectRatio;      /* 24   display aspect: 0 = 4:3, 3 = 16:9 */
    int32_t AngleCount;       /* 28 */
    int32_t AudioCount;       /* 32 */
    TDVDAudioInfo Audio[DVD_MAX_AUDIO];              /* 36 */
    int32_t SubtitleCount;    /* 708 */
    TDVDSubtitleInfo Subtitle[DVD_MAX_SUBTITLES];    /* 712 */
    int32_t ChapterCount;     /* 3144 */
    int32_t TitleSet;         /* 3148 VTS number */
    int32_t TitleSetTitle;    /* 3152 title number inside the VTS */
    uint32_t Sectors;         /* 3156 2048-byte sectors of the whole title (angle 1) */
    uint32_t ChapterStart[DVD_MAX_CHAPTERS];         /* 3160 milliseconds from the title start */
    uint32_t BackupCopies;    /* 3556 DVD_BACKUP_* bits: what was read from a backup copy */
    int32_t VideoKind;        /* 3560 DVD_VIDEO_*: what the title's pictures are */
    int32_t ScannedFrames;    /* 3564 coded frames whose display flags were read */
    int32_t RepeatedFrames;   /* 3568 of them, those that repeat their first field */
    uint8_t Reserved[388];    /* 3572 */
} TDVDTitleInfo;

/* Every information file is on the disc twice; when the IFO cannot be read or fails its
 * checks, its backup copy (.BUP) is read instead, and the title's record says so. */
#define DVD_BACKUP_TITLE_TABLE 1u /* VIDEO_TS.IFO is damaged: the disc's title table came from VIDEO_TS.BUP */
#define DVD_BACKUP_TITLE_SET 2u   /* VTS_nn_0.IFO (nn: TitleSet) is damaged: the title's information came from VTS_nn_0.BUP */

/* What an open stream delivers beyond its bytes: what a program stream cannot say itself. */
typedef struct TDVDStreamInfo {
    int32_t ChapterCount;     /* chapters of the delivered range */
    uint32_t ChapterStart[DVD_MAX_CHAPTERS]; /* milliseconds from the range's start; [0] is 0 */
    uint32_t Duration;        /* milliseconds of the range */
    int32_t AudioID;          /* the delivered audio stream (0: none) */
    char AudioLangCode[4];    /* its ISO 639-1 code, empty when the disc names none */
    int32_t SubtitleID;       /* the delivered subtitle stream (0: none) */
    char SubtitleLangCode[4];
    int32_t PaletteValid;     /* 1 when Palette holds the title's subpicture colours */
    uint32_t Palette[16];     /* 0x00RRGGBB */
    int32_t Width;            /* picture size the subpictures are placed on */
    int32_t Height;
} TDVDStreamInfo;

/* The seven reading parameters, in the order of the stream name. */
typedef struct TDVDParams {
    int32_t Title;
    int32_t FromChapter;
    int32_t ToChapter;
    int32_t AudioID;
    int32_t SubtitleID;
    int32_t AudioChannels;
    int32_t Deinterlace;
} TDVDParams;

#if defined(__cplusplus)
#define DVDDEC_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define DVDDEC_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif
DVDDEC_STATIC_ASSERT(sizeof(TDVDAudioInfo) == 84, "audio entry is 84 bytes");
DVDDEC_STATIC_ASSERT(offsetof(TDVDAudioInfo, StreamID) == 4, "audio id at +4");
DVDDEC_STATIC_ASSERT(offsetof(TDVDAudioInfo, Language) == 20, "audio language at +20");
DVDDEC_STATIC_ASSERT(sizeof(TDVDSubtitleInfo) == 76, "subtitle entry is 76 bytes");
DVDDEC_STATIC_ASSERT(offsetof(TDVDSubtitleInfo, StreamID) == 4, "subtitle id at +4");
DVDDEC_STATIC_ASSERT(offsetof(TDVDSubtitleInfo, Name) == 12, "subtitle name at +12");
DVDDEC_STATIC_ASSERT(sizeof(TDVDTitleInfo) == 3960, "title record is 3960 bytes");
DVDDEC_STATIC_ASSERT(offsetof(TDVDTitleInfo, VideoFormat) == 8, "video format at 8");
DVDDEC_STATIC_ASSERT(offsetof(TDVDTitleInfo, Width) == 16, "width at 16");
DVDDEC_STATIC_ASSERT(offsetof(TDVDTitleInfo, Height) == 20, "height at 20");
DVDDEC_STATIC_ASSERT(offsetof(TDVDTitleInfo, AudioCount) == 32, "audio count at 32");
DVDDEC_STATIC_ASSERT(offsetof(TDVDTitleInfo, Audio) == 36, "audio entries at 36");
DVDDEC_STATIC_ASSERT(offsetof(TDVDTitleInfo, SubtitleCount) == 708, "subtitle count at 708");
DVDDEC_STATIC_ASSERT(offsetof(TDVDTitleInfo, Subtitle) == 712, "subtitle entries at 712");
DVDDEC_STATIC_ASSERT(offsetof(TDVDTitleInfo, ChapterCount) == 3144, "chapter count at 3144");
DVDDEC_STATIC_ASSERT(offsetof(TDVDTitleInfo, BackupCopies) == 3556, "backup copies at 3556");
DVDDEC_STATIC_ASSERT(offsetof(TDVDTitleInfo, VideoKind) == 3560, "video kind at 3560");
DVDDEC_STATIC_ASSERT(sizeof(TDVDParams) == 28, "seven int32 parameters");
#undef DVDDEC_STATIC_ASSERT

/* options: "" or a list of words separated by ';' or ','. "verbose": libdvdread's own
 * messages go to stderr as well. Returns 1, or 0 for an unknown word (see DVDGetLastError). */
DVDDEC_API int DVDInitialize(const char* options);

/* Reads the disc's title table. Returns the number of titles, or < 1 when the path is not
 * a readable DVD. The titles stay available to DVDGetTitle until the next call. */
DVDDEC_API int DVDEnumTitle(const char* path);

/* index: 0-based. Fills *info (the reserved bytes are zeroed). Returns 1, or 0 for an index
 * out of range or a title whose information cannot be read. */
DVDDEC_API int DVDGetTitle(int index, TDVDTitleInfo* info);

/* The parameters for "opendvd:PATH" names without a parameter list. Returns 1 (0 for NULL). */
DVDDEC_API int DVDSetParam(const TDVDParams* params);

/* "dvddec <version> (libdvdread <version>, libdvdcss found|not found)". */
DVDDEC_API const char* DVDGetLibVersion(void);

/* The calling thread's last failure text ("" when none). Valid until its next call. */
DVDDEC_API const char* DVDGetLastError(void);

/* Streams. One stream belongs to one thread at a time; different streams are independent. */
typedef struct TDVDStream TDVDStream;

/* name: an "opendvd:" name (the prefix may be left out). NULL on failure, with *error
 * (when given) set to a negative errno value. */
DVDDEC_API TDVDStream* DVDStreamOpen(const char* name, int* error);
/* Bytes read, 0 at the end, or a negative errno value. */
DVDDEC_API int DVDStreamRead(TDVDStream* stream, uint8_t* buffer, int size);
/* whence: SEEK_SET, SEEK_CUR or SEEK_END. The new position or a negative errno value. */
DVDDEC_API int64_t DVDStreamSeek(TDVDStream* stream, int64_t offset, int whence);
/* Total bytes of the stream. */
DVDDEC_API int64_t DVDStreamSize(TDVDStream* stream);
/* The parameters the stream was opened with, as in effect: FromChapter and ToChapter the
 * delivered range, AudioID the stream passed (0: none). Returns 1 (0 for NULL). */
DVDDEC_API int DVDStreamGetParams(const TDVDStream* stream, TDVDParams* params);
/* The delivered range's chapters, the languages of the delivered streams and the
 * subpicture colours. Returns 1 (0 for NULL). */
DVDDEC_API int DVDStreamGetInfo(const TDVDStream* stream, TDVDStreamInfo* info);
DVDDEC_API void DVDStreamClose(TDVDStream* stream);

#ifdef __cplusplus
}
#endif

#endif /* VEK_DVDDEC_H */
