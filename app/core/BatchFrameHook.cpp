#include "app/core/BatchFrameHook.h"

#include "app/core/picture/WatermarkSettings.h"

namespace vek {

TBatchFrameHook::TBatchFrameHook(const std::vector<TBatchRow>& rows, const std::vector<int>& taskMap,
                                 TTextRenderer* textRenderer)
    : rows_(rows), taskMap_(taskMap), chain_(textRenderer)
{
}

void TBatchFrameHook::Hook(THookInfo& info)
{
    if (!info.Bitmap || info.TaskIndex < 0 || info.TaskIndex >= static_cast<int>(taskMap_.size())) {
        return;
    }
    const int row = taskMap_[static_cast<size_t>(info.TaskIndex)];
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        return;
    }
    // The converter holds the bitmap's canvas lock around the handler (a second lock of the
    // same mutex here would never return).
    chain_.Run(*info.Bitmap, WatermarkSettingsOf(rows_[static_cast<size_t>(row)].Record));
}

} // namespace vek
