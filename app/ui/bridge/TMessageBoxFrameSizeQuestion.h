#pragma once
// The option builders' frame-size question, asked with a Yes/No message box.
#include <QPointer>
#include <QWidget>

#include "app/core/FrameSizeQuestion.h"

namespace vek {

class TMessageBoxFrameSizeQuestion : public TFrameSizeQuestion {
public:
    // The box opens over parent (which may be null or go away first).
    explicit TMessageBoxFrameSizeQuestion(QWidget* parent = nullptr) : parent_(parent) {}
    // Yes: 320x240. No (or the box closed): the source's size.
    bool UseDefaultFrameSize() override;

private:
    QPointer<QWidget> parent_;
};

} // namespace vek
