/*
 * Makes the worker's question and warning calls run on the window thread through the dispatcher's
 * Invoke. The parent is held in a QPointer, so data() yields null once the widget has been
 * destroyed.
 */
#include "app/ui/bridge/TDispatchedQuestions.h"

#include "app/ui/bridge/TMessageBoxFrameSizeQuestion.h"
#include "app/ui/bridge/TMessageBoxWarning.h"
#include "platform/MainThreadDispatcher.h"

namespace vek {

bool TDispatchedFrameSizeQuestion::UseDefaultFrameSize()
{
    bool answer = false;
    // The lambda captures answer by reference, so the result is only valid because Invoke returns
    // after the lambda has run.
    MainThreadDispatcher().Invoke([&] { answer = TMessageBoxFrameSizeQuestion(parent_.data()).UseDefaultFrameSize(); });
    return answer;
}

void TDispatchedWarning::ShowWarning(const std::string& caption, const std::string& text)
{
    MainThreadDispatcher().Invoke([&] { TMessageBoxWarning(parent_.data()).ShowWarning(caption, text); });
}

} // namespace vek
