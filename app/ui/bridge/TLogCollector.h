#pragma once
// The session's log: every line the logger delivers (the engine's, the components' and the
// media libraries' own), kept in a bounded history for the log window. Lines arrive on
// any thread and never wait for the window thread: they are stored under a lock and the
// window thread is woken once per batch of lines.
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "media/LogLevel.h"

namespace vek {

struct TLogLine {
    std::uint64_t Number = 0; // counts from 1 over the session
    qint64 Time = 0;          // ms since the epoch
    std::uint32_t ThreadID = 0;
    TLogLevel Level = llInfo;
    QString Text;
};

class TLogCollector : public QObject {
    Q_OBJECT
public:
    // Installs itself as the logger's handler (delivery on the logging thread).
    explicit TLogCollector(QObject* parent = nullptr, std::size_t maxLines = DefaultMaxLines);
    // Takes its handler back out of the logger; lines still in flight are dropped.
    ~TLogCollector() override;

    static constexpr std::size_t DefaultMaxLines = 5000;

    // The kept lines numbered above `after`, oldest first (at most the history's size).
    std::vector<TLogLine> LinesAfter(std::uint64_t after) const;
    // The number of the last line stored; 0 before the first.
    std::uint64_t LastNumber() const;
    void Clear();

    // "warning", "info" ...
    static QString LevelName(TLogLevel level);

signals:
    // New lines are stored (on the window thread; one signal may stand for many lines).
    void linesAdded();

private:
    struct TStore;
    std::shared_ptr<TStore> store_;
};

} // namespace vek
