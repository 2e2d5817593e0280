#pragma once
// The session's log (Tools menu): the engine's, the components' and the media libraries'
// messages, one line each with its time, level and thread. A tool window that stays open
// beside the main window; it shows what the collector kept and follows new lines.
#include <QDialog>

#include <cstdint>

class QPlainTextEdit;
class QPushButton;

namespace vek {

class TLogCollector;

class TLogWindow : public QDialog {
    Q_OBJECT
public:
    TLogWindow(TLogCollector& collector, QWidget* parent);

    QPlainTextEdit* mmoLog() const { return mmoLog_; }
    QPushButton* btnClear() const { return btnClear_; }
    QPushButton* btnClose() const { return btnClose_; }

    // The most lines the view keeps.
    static constexpr int MaxBlocks = 5000;

public slots:
    // Appends the lines stored since the last call.
    void AppendNewLines();
    void btnClearClick();

private:
    TLogCollector& collector_;
    std::uint64_t shown_ = 0;
    QPlainTextEdit* mmoLog_ = nullptr;
    QPushButton* btnClear_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};

} // namespace vek
