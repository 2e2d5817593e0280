#pragma once
// The converter's per-frame hook for a batch: runs the watermark chain with the settings of
// the row the task converts.
#include <memory>
#include <vector>

#include "app/core/BatchRow.h"
#include "app/core/picture/TextRenderer.h"
#include "app/core/picture/WatermarkChain.h"
#include "components/ConverterEvents.h"

namespace vek {

class TBatchFrameHook {
public:
    // rows and taskMap must outlive the batch and stay unchanged while it runs. The text
    // renderer draws the rows' watermark texts: a batch cannot be hooked without one (a
    // row's text would silently be left out), so a null renderer is refused.
    TBatchFrameHook(const std::vector<TBatchRow>& rows, const std::vector<int>& taskMap,
                    std::unique_ptr<TTextRenderer> textRenderer);

    // The OnCustomHook handler (worker thread; the converter serialises the calls and holds
    // the bitmap's canvas lock around each). Leaves
    // Update and StopHook as they came, so the painted frame goes back into the conversion.
    void Hook(THookInfo& info);

private:
    const std::vector<TBatchRow>& rows_;
    const std::vector<int>& taskMap_;
    std::unique_ptr<TTextRenderer> textRenderer_;
    TWatermarkChain chain_;
};

} // namespace vek
