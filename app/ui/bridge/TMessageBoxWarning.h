#pragma once
// The core's warnings (the output folder that cannot be made), shown as message boxes.
#include <QPointer>
#include <QWidget>

#include "app/core/OutputName.h"

namespace vek {

class TMessageBoxWarning : public TOutputNameWarning {
public:
    // The box opens over parent (which may be null or go away first).
    explicit TMessageBoxWarning(QWidget* parent = nullptr) : parent_(parent) {}
    // A modal box with the warning icon and an OK button.
    void ShowWarning(const std::string& caption, const std::string& text) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace vek
