#pragma once
// The core's questions and warnings asked from a worker thread: the message boxes open on
// the window thread while the worker waits for the answer.
#include <QPointer>
#include <QWidget>

#include "app/core/FrameSizeQuestion.h"
#include "app/core/OutputName.h"

namespace vek {

class TDispatchedFrameSizeQuestion : public TFrameSizeQuestion {
public:
    explicit TDispatchedFrameSizeQuestion(QWidget* parent) : parent_(parent) {}
    bool UseDefaultFrameSize() override;

private:
    QPointer<QWidget> parent_;
};

class TDispatchedWarning : public TOutputNameWarning {
public:
    explicit TDispatchedWarning(QWidget* parent) : parent_(parent) {}
    void ShowWarning(const std::string& caption, const std::string& text) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace vek
