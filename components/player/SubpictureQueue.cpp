/*
 * Frees the decoded subtitles held in the fixed ring of subpicture slots. DropFirst wakes every
 * waiter on Cond, because a slot has just become free.
 */
#include "components/player/SubpictureQueue.h"

namespace vek {

TSubpictureQueue::~TSubpictureQueue()
{
    for (TSubpicture& s : Slots) {
        FreeSlot(s);
    }
}

void TSubpictureQueue::FreeSlot(TSubpicture& s)
{
    // Used guards against freeing a slot twice or freeing one that never held a subtitle.
    if (s.Used) {
        ff::avsubtitle_free(&s.Sub);
        s.Used = false;
    }
}

void TSubpictureQueue::DropFirst()
{
    if (Count == 0) {
        return;
    }
    FreeSlot(Slots[ReadIndex]);
    ReadIndex = (ReadIndex + 1) % Capacity;
    --Count;
    Cond.notify_all();
}

void TSubpictureQueue::Clear()
{
    while (Count > 0) {
        DropFirst();
    }
}

} // namespace vek
