#include "app/core/BatchFrameHook.h"

#include <stdexcept>

#include "app/core/picture/WatermarkSettings.h"

namespace vek {

TBatchFrameHook::TBatchFrameHook(const std::vector<TBatchRow>& rows, const std::vector<int>& taskMap,
                                 std::unique_ptr<TTextRenderer> textRenderer)
    : rows_(rows), taskMap_(taskMap), textRenderer_(std::move(textRenderer)), chain_(textRenderer_.get())
{
    if (!textRenderer_) {
        throw std::invalid_argument("TBatchFrameHook: no text renderer for the watermark texts");
    }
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
