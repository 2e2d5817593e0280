#pragma once
// The window's batch: Start turns the checked rows into converter tasks (off the window
// thread), the tasks run through the converter controller, and their events update the
// rows. Stop, Pause and Resume, the commands' enabling, the row's Progress column, the
// failed rows' messages, the end-of-batch actions and the watermark frame hook live here.
#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/BatchRow.h"
#include "app/core/OutputName.h"
#include "components/ConverterEvents.h"

namespace vek {

class TBackgroundWork;
class TBatchFrameHook;
class TDispatchedFrameSizeQuestion;
class TDispatchedWarning;
class TMainWindow;

inline constexpr const char* NothingToStartCaption = "Message";
inline constexpr const char* EmptyListText =
    "The list is empty: add files (File > Add) or open a DVD (Add DVD), then press Start.";
inline constexpr const char* NoRowCheckedText = "No row is checked: check the rows to convert, then press Start.";
// The Progress column of a row whose conversion was stopped before its end.
inline constexpr const char* StoppedText = "Stopped";

class TBatchControl : public QObject {
    Q_OBJECT
public:
    explicit TBatchControl(TMainWindow& window);
    ~TBatchControl() override;

    // Start for the rows the list holds: DVD titles through the title start, files through
    // the file start. Nothing while a batch is on.
    void Start();
    void Stop();
    void Pause();
    void Resume();
    // Main thread: waits until a start still setting up the tasks has handed them over.
    void WaitForStart();

    // From Start until the final event of the run (or the start's end when no task was made).
    bool Running() const { return running_; }
    bool Paused() const { return paused_; }
    // The output file of each task of the batch.
    const std::vector<std::string>& OutputNames() const { return outputs_; }

    // The list row a task of the running batch was made from.
    int ListRowOfTask(int taskIndex) const;

signals:
    // The tasks are set and about to run.
    void batchStarted(int taskCount);
    // The final event: every task has ended.
    void batchEnded();

private:
    struct TPrepared;
    void Prepared(TPrepared& prepared);
    void OnProgress(const TProgressInfo& info);
    void OnTerminate(const TTerminateInfo& info);
    void ShowPaused(bool paused);
    void ShowCommandsRunning(bool running);
    // The rows whose tasks were stopped say so, and what was kept of them.
    void ShowStoppedRows();
    void Finish();

    TMainWindow& window_;
    TBackgroundWork* work_ = nullptr;
    std::unique_ptr<TDispatchedFrameSizeQuestion> question_;
    std::unique_ptr<TDispatchedWarning> warning_;
    TOutputNameReservations reservations_;
    // The rows as the start saw them (the frame hook reads them while the batch runs).
    std::vector<TBatchRow> rows_;
    std::vector<int> taskMap_;  // task -> index in rows_
    std::vector<int> listRows_; // index in rows_ -> list row
    std::vector<std::string> outputs_;
    std::vector<int> stopped_;                // tasks stopped before their end
    std::map<int, std::int64_t> percent_;     // task -> the last percentage shown
    std::unique_ptr<TBatchFrameHook> hook_;
    bool running_ = false;
    bool paused_ = false;
    bool stopRequested_ = false;
    bool titles_ = false;
};

} // namespace vek
