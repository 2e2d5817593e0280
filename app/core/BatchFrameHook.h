#pragma once
// The converter's per-frame hook for a batch: runs the watermark chain with the settings of
// the row the task converts.
#include <vector>

#include "app/core/BatchRow.h"
#include "app/core/picture/TextRenderer.h"
#include "app/core/picture/WatermarkChain.h"
#include "components/ConverterEvents.h"

namespace vek {

class TBatchFrameHook {
public:
    // rows and taskMap must outlive the batch and stay unchanged while it runs.
    TBatchFrameHook(const std::vector<TBatchRow>& rows, const std::vector<int>& taskMap,
                    TTextRenderer* textRenderer = nullptr);

    // The OnCustomHook handler (worker thread; the converter serialises the calls and holds
    // the bitmap's canvas lock around each). Leaves
    // Update and StopHook as they came, so the painted frame goes back into the conversion.
    void Hook(THookInfo& info);

private:
    const std::vector<TBatchRow>& rows_;
    const std::vector<int>& taskMap_;
    TWatermarkChain chain_;
};

} // namespace vek
