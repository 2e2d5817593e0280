#include "app/ui/bridge/TLogCollector.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QPointer>

#include <atomic>

#include "media/FFLogger.h"

namespace vek {

// Shared with the logger's handler, which may still run on a worker while the collector
// goes away: the handler keeps the store alive and finds the collector gone.
struct TLogCollector::TStore {
    explicit TStore(std::size_t max) : MaxLines(max) {}

    const std::size_t MaxLines;
    mutable std::mutex Mutex;
    std::deque<TLogLine> Lines;     // guarded by Mutex
    std::uint64_t LastNumber = 0;   // guarded by Mutex
    std::atomic<bool> WakePosted{false};
    QPointer<TLogCollector> Owner;  // read on the window thread only
    std::atomic<bool> Open{true};
};

TLogCollector::TLogCollector(QObject* parent, std::size_t maxLines)
    : QObject(parent), store_(std::make_shared<TStore>(maxLines == 0 ? 1 : maxLines))
{
    store_->Owner = this;
    TFFLogger& logger = FFLogger();
    logger.TriggerEventInMainThread = false;
    logger.OnLog = [store = store_](TObject*, std::uint32_t thread, TLogLevel level, const std::string& msg) {
        if (!store->Open) {
            return;
        }
        {
            std::lock_guard lock(store->Mutex);
            TLogLine line;
            line.Number = ++store->LastNumber;
            line.Time = QDateTime::currentMSecsSinceEpoch();
            line.ThreadID = thread;
            line.Level = level;
            line.Text = QString::fromStdString(msg);
            store->Lines.push_back(std::move(line));
            while (store->Lines.size() > store->MaxLines) {
                store->Lines.pop_front();
            }
        }
        // One wake-up stands for every line stored until the window thread takes it.
        if (!store->WakePosted.exchange(true)) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [store] {
                    store->WakePosted = false;
                    if (TLogCollector* owner = store->Owner.data()) {
                        emit owner->linesAdded();
                    }
                },
                Qt::QueuedConnection);
        }
    };
}

TLogCollector::~TLogCollector()
{
    store_->Open = false;
    FFLogger().OnLog = nullptr;
}

std::vector<TLogLine> TLogCollector::LinesAfter(std::uint64_t after) const
{
    std::lock_guard lock(store_->Mutex);
    const std::deque<TLogLine>& kept = store_->Lines;
    if (kept.empty() || after >= kept.back().Number) {
        return {};
    }
    // The numbers of the kept lines follow each other without a gap.
    const std::uint64_t first = kept.front().Number;
    const std::size_t from = after < first ? 0 : static_cast<std::size_t>(after - first + 1);
    return {kept.begin() + static_cast<std::ptrdiff_t>(from), kept.end()};
}

std::uint64_t TLogCollector::LastNumber() const
{
    std::lock_guard lock(store_->Mutex);
    return store_->LastNumber;
}

void TLogCollector::Clear()
{
    std::lock_guard lock(store_->Mutex);
    store_->Lines.clear();
}

QString TLogCollector::LevelName(TLogLevel level)
{
    static const char* const names[] = {"quiet", "panic", "fatal", "error", "warning", "info", "verbose", "debug"};
    const int index = static_cast<int>(level);
    return index >= 0 && index < 8 ? QLatin1String(names[index]) : QStringLiteral("level %1").arg(index);
}

} // namespace vek
