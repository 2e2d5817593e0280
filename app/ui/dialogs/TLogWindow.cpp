/*
 * Non-modal window that mirrors a TLogCollector. On construction, and on each linesAdded signal,
 * it fetches the lines numbered after the last one shown. It prints each as time, padded level,
 * thread ID and text, and notes any numbers skipped between them. Clear empties both the collector
 * and the view.
 */
#include "app/ui/dialogs/TLogWindow.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/ui/bridge/TLogCollector.h"

namespace vek {

TLogWindow::TLogWindow(TLogCollector& collector, QWidget* parent) : QDialog(parent), collector_(collector)
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("Log"));
    setModal(false);
    mmoLog_ = new QPlainTextEdit(this);
    mmoLog_->setObjectName(QStringLiteral("mmoLog"));
    mmoLog_->setReadOnly(true);
    mmoLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Past MaxBlocks lines, QPlainTextEdit drops the oldest from the top.
    mmoLog_->setMaximumBlockCount(MaxBlocks);
    mmoLog_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    btnClear_ = new QPushButton(QStringLiteral("C&lear"), this);
    btnClear_->setObjectName(QStringLiteral("btnClear"));
    btnClose_ = new QPushButton(QStringLiteral("&Close"), this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClear_);
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mmoLog_, 1);
    layout->addLayout(buttons);
    resize(640, 360);

    connect(btnClear_, &QPushButton::clicked, this, &TLogWindow::btnClearClick);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::close);
    connect(&collector_, &TLogCollector::linesAdded, this, &TLogWindow::AppendNewLines);
    AppendNewLines();
}

void TLogWindow::AppendNewLines()
{
    // shown_ is the number of the last line put on screen; 0 means none yet.
    const std::vector<TLogLine> lines = collector_.LinesAfter(shown_);
    if (lines.empty()) {
        return;
    }
    QScrollBar* bar = mmoLog_->verticalScrollBar();
    // Read before appending, because each append raises the scroll bar's maximum.
    const bool atEnd = bar->value() == bar->maximum();
    for (const TLogLine& line : lines) {
        // A gap in numbering is reported: with shown_ at 10 and the next line numbered 14, the
        // window prints "(3 lines left out)". No gap is reported on the first fetch.
        if (shown_ != 0 && line.Number > shown_ + 1) {
            mmoLog_->appendPlainText(QStringLiteral("(%1 lines left out)").arg(line.Number - shown_ - 1));
        }
        const QString time = QDateTime::fromMSecsSinceEpoch(line.Time).toString(QStringLiteral("HH:mm:ss.zzz"));
        mmoLog_->appendPlainText(QStringLiteral("%1 %2 [%3] %4")
                                     .arg(time, TLogCollector::LevelName(line.Level).leftJustified(7),
                                          QString::number(line.ThreadID), line.Text));
        shown_ = line.Number;
    }
    if (atEnd) {
        bar->setValue(bar->maximum()); // follows the newest line unless the user scrolled up
    }
}

void TLogWindow::btnClearClick()
{
    collector_.Clear();
    mmoLog_->clear();
    // Resuming from the collector's last number means the next fetch starts after the cleared
    // lines, and the next new line is not counted as a gap.
    shown_ = collector_.LastNumber();
}

} // namespace vek
