/*
 * Steps one end of a title's chapter range within 1..ChapterCount, then drags the other end so
 * that From never exceeds To.
 */
#include "app/core/ChapterRange.h"

namespace vek {

void StepChapterRange(TlvFilesRecord& record, TChapterStep step)
{
    const int count = record.TitleInfo.ChapterCount;
    int& from = record.FromChapter;
    int& to = record.ToChapter;
    switch (step) {
    case csFromUp:
    case csFromDown:
        if (from <= 0) {
            return;
        }
        if (step == csFromUp && from < count) {
            ++from;
        } else if (step == csFromDown && 1 < from && from <= count) {
            --from;
        }
        if (to < from) {
            to = from;
        }
        break;
    case csToUp:
    case csToDown:
        if (to <= 0) {
            return;
        }
        if (step == csToUp && to < count) {
            ++to;
        } else if (step == csToDown && 1 < to && to <= count) {
            --to;
        }
        if (to < from) {
            from = to;
        }
        break;
    }
}

} // namespace vek
