/*
 * Runs a conversion batch from the file list. Start copies the list into batch rows and reads the
 * settings, then hands the making of tasks to background work. When that work ends, Prepared maps
 * the tasks to list rows and either finishes at once or installs the frame hook and opens the
 * progress dialog. Converter signals then update the rows through OnProgress, OnTerminate and
 * ShowPaused, until a terminate event with a negative task index ends the batch. Every row lookup
 * passes through taskMap_ (task to batch row) and then listRows_ (batch row to list row).
 */
#include "app/ui/mainwindow/TBatchControl.h"

#include <QApplication>
#include <QMessageBox>
#include <QToolButton>
#include <QAction>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "app/core/AppSettings.h"
#include "app/core/BatchFrameHook.h"
#include "app/core/DvdSource.h"
#include "app/core/FileRowStart.h"
#include "app/core/GlobalObject.h"
#include "app/core/OutputFolderCheck.h"
#include "app/core/TitleStart.h"
#include "app/ui/bridge/OpenMessageBox.h"
#include "app/ui/bridge/TBackgroundWork.h"
#include "app/ui/bridge/TConverterController.h"
#include "app/ui/bridge/TDispatchedQuestions.h"
#include "app/ui/bridge/TQtTextRenderer.h"
#include "app/ui/mainwindow/TFileList.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/ui/mainwindow/TMainToolBar.h"
#include "app/ui/mainwindow/TMainWindow.h"
#include "app/ui/mainwindow/TProfileArea.h"
#include "app/ui/mainwindow/WindowSettings.h"
#include "app/ui/widgets/TParameterPanel.h"
#include "components/ConverterComponent.h"
#include "platform/MainThreadDispatcher.h"

namespace vek {

// Carries the background start back to Prepared: the rows, which the start may have changed (their
// zoom mode, for one), its result, and the text of an exception that ended it.
struct TBatchControl::TPrepared {
    std::vector<TBatchRow> Rows;
    TStartResult Result;
    std::string Failure; // an exception that ended the start
};

TBatchControl::TBatchControl(TMainWindow& window)
    : QObject(&window), window_(window), work_(new TBackgroundWork(this)),
      question_(std::make_unique<TDispatchedFrameSizeQuestion>(&window)),
      warning_(std::make_unique<TDispatchedWarning>(&window))
{
    TConverterController& converter = window_.CCAVC();
    connect(&converter, &TConverterController::progress, this, &TBatchControl::OnProgress);
    connect(&converter, &TConverterController::terminated, this, &TBatchControl::OnTerminate);
    // A pause or resume from the progress window shows on this window's buttons too.
    connect(&converter, &TConverterController::pausedChanged, this, &TBatchControl::ShowPaused);
}

TBatchControl::~TBatchControl()
{
    // The start may still be filling the converter's tasks. (The window's close has detached
    // the converter's hook, and the converter may already be gone.)
    work_->Wait();
}

void TBatchControl::WaitForStart()
{
    // Events are processed between waits, and the loop repeats until work_ no longer reports busy.
    while (work_->Busy()) {
        work_->Wait();
        QApplication::processEvents();
    }
}

void TBatchControl::Start()
{
    TFileList& list = window_.lvFiles();
    // A second Start is ignored while a batch runs and also while an earlier start is still
    // preparing.
    if (running_ || work_->Busy()) {
        return;
    }
    if (list.RowCount() == 0) {
        OpenMessageBox(&window_, QMessageBox::Information, QString::fromLatin1(NothingToStartCaption),
                       QString::fromLatin1(EmptyListText));
        return;
    }
    window_.ProfileArea().Panel()->CheckTypedVideoSize();
    std::vector<TBatchRow> rows;
    listRows_.clear();
    // The first row decides whether this is a title batch or a file batch. Rows of the other kind
    // are left unchecked, so a mixed list converts only the first row's kind.
    titles_ = list.Row(0)->IsTitle;
    bool anyChecked = false;
    for (int r = 0; r < list.RowCount(); ++r) {
        const TFileRowItem* item = list.Row(r);
        TBatchRow row;
        row.Caption = item->text(0).toStdString();
        row.Checked = item->Checked() && item->IsTitle == titles_;
        row.Record = item->Record;
        anyChecked = anyChecked || row.Checked;
        // Title rows stand for their title's index, which skips titles that cannot be read.
        const size_t at = titles_ ? static_cast<size_t>(std::max(0, item->Record.TitleIndex)) : rows.size();
        if (titles_) {
            if (rows.size() <= at) {
                rows.resize(at + 1);
                listRows_.resize(at + 1, -1);
                // Gap rows have an empty caption and are forced unchecked on every resize; filled
                // rows keep their own Checked value.
                for (TBatchRow& gap : rows) {
                    if (gap.Caption.empty()) {
                        gap.Checked = false;
                    }
                }
            }
            // A later row with the same title index overwrites the earlier one in both vectors.
            rows[at] = row;
            listRows_[at] = r;
        } else {
            rows.push_back(row);
            listRows_.push_back(r);
        }
    }
    if (!anyChecked) {
        OpenMessageBox(&window_, QMessageBox::Information, QString::fromLatin1(NothingToStartCaption),
                       QString::fromLatin1(NoRowCheckedText));
        return;
    }
    TConverterComponent& converter = window_.CCAVC().Component();
    // reservations_ is passed by address, so output names reserved during the start are recorded
    // in this object; it is cleared again before the work runs.
    TStartContext context{converter, *GlobalObject(), *question_, *warning_, &reservations_};
    // The settings are read here, once, for the whole start.
    ReadStartSettings(WindowSettings(), context);
    // The default folder that took the saved one's place is stored from the window thread.
    context.SaveOutputFolder = [](const std::string& fallback) {
        // Capturing fallback by reference depends on Invoke finishing the call before it returns.
        MainThreadDispatcher().Invoke([&fallback] { WindowSettings().SetOutPutDir(fallback); });
    };
    // A folder problem ends the start before any row text, command or batch state has changed.
    if (const std::string problem = OutputFolderProblem(context.OutputFolder); !problem.empty()) {
        OpenMessageBox(&window_, QMessageBox::Warning, QString::fromLatin1(OutputFolderProblemCaption), QString::fromStdString(problem));
        return;
    }
    window_.StopPreview();
    for (int r = 0; r < list.RowCount(); ++r) {
        list.Row(r)->SetFailMessage({});
    }
    // The batch state is reset before the work begins. A Stop during preparation therefore sees a
    // running batch and sets stopRequested_, which Prepared checks.
    stopped_.clear();
    percent_.clear();
    running_ = true;
    paused_ = false;
    stopRequested_ = false;
    ShowCommandsRunning(true);
    // The old hook is detached from the converter before hook_ frees it, so the converter is never
    // left calling a freed hook.
    window_.CCAVC().SetCustomHook({});
    hook_.reset();
    reservations_.Clear();

    const std::string dvdRoot = window_.DvdRoot;
    const bool titles = titles_;
    // The work gets copies of the context, the disc root and the title flag, and takes the rows by
    // move. It reads no member or list widget while the window goes on running.
    work_->Run<TPrepared>(
        [&converter, context, dvdRoot, titles, rows = std::move(rows)]() mutable {
            TPrepared prepared;
            prepared.Rows = std::move(rows);
            try {
                if (titles) {
                    // The plug-in answers for the disc it read last, which need not be this one.
                    SelectDvd(dvdRoot);
                    prepared.Result = StartTitles(context, dvdRoot, prepared.Rows);
                } else if (!converter.AVLibLoaded() && !converter.LoadAVLib()) {
                    prepared.Result.Complete = false;
                    prepared.Result.Errors.push_back(converter.LastErrMsg());
                } else {
                    prepared.Result = StartFileRows(context, prepared.Rows);
                }
            } catch (const std::exception& e) {
                // The exception becomes text in Failure, so it reaches Prepared instead of
                // escaping the work.
                prepared.Failure = e.what();
            }
            return prepared;
        },
        [this](TPrepared& prepared) { Prepared(prepared); });
}

void TBatchControl::Prepared(TPrepared& prepared)
{
    // rows_ now holds the start's version of the rows, which the frame hook reads while the batch
    // runs.
    rows_ = std::move(prepared.Rows);
    taskMap_ = prepared.Result.TaskMap;
    outputs_ = prepared.Result.OutputNames;
    TFileList& list = window_.lvFiles();
    // The start sets each row's zoom mode from the profile.
    for (size_t i = 0; i < rows_.size() && i < listRows_.size(); ++i) {
        // Gap rows map to -1 and are skipped; the upper bound keeps the index within the list's
        // current row count.
        if (listRows_[i] >= 0 && listRows_[i] < list.RowCount()) {
            list.Row(listRows_[i])->Record.ZoomMode = rows_[i].Record.ZoomMode;
        }
    }
    // Rows that got no task say why ("caption: why").
    std::vector<std::string> errors;
    for (const std::string& error : prepared.Result.Errors) {
        std::string shown = error;
        // Example: for a row captioned "Title 2", the error "Title 2: no audio" gives that row the
        // fail message "no audio" (reworded by DvdTaskErrorText for titles), and the summary shows
        // "Title 2: " plus that text. An error that matches no caption is shown unchanged.
        for (size_t i = 0; i < rows_.size() && i < listRows_.size(); ++i) {
            const std::string prefix = rows_[i].Caption + ": ";
            if (!rows_[i].Caption.empty() && error.rfind(prefix, 0) == 0 && listRows_[i] >= 0) {
                std::string why = error.substr(prefix.size());
                if (titles_) {
                    why = DvdTaskErrorText(why);
                }
                list.Row(listRows_[i])->SetFailMessage(QString::fromStdString(why));
                shown = prefix + why;
            }
        }
        errors.push_back(shown);
    }
    // The window's TaskMap gets each task's list row, or -1 when the task has none. It is rebuilt
    // even when the start failed.
    window_.TaskMap.clear();
    for (int t = 0; t < static_cast<int>(taskMap_.size()); ++t) {
        window_.TaskMap.push_back(ListRowOfTask(t));
    }
    // A failure outranks any partial result: all tasks are cleared and the batch ends before the
    // message opens.
    if (!prepared.Failure.empty()) {
        window_.CCAVC().ClearTasks();
        taskMap_.clear();
        Finish();
        // The start's own error (a malformed profile value): the application's handler.
        OpenMessageBox(&window_, QMessageBox::Warning, QApplication::applicationDisplayName(), QString::fromStdString(prepared.Failure));
        return;
    }
    // A Stop during preparation, or a start that made no task, ends the batch here. The list of
    // errors is shown only when the user did not stop.
    if (stopRequested_ || taskMap_.empty() || window_.CCAVC().TaskCount() == 0) {
        window_.CCAVC().ClearTasks();
        const bool stopped = stopRequested_;
        taskMap_.clear();
        Finish();
        if (!stopped && !errors.empty()) {
            QString text = QStringLiteral("Nothing could be converted:");
            for (const std::string& e : errors) {
                text += QLatin1Char('\n') + QString::fromStdString(e);
            }
            OpenMessageBox(&window_, QMessageBox::Warning, QStringLiteral("Warning"), text);
        }
        return;
    }
    // The converter gets a raw pointer while hook_ keeps ownership; Finish and the next Start
    // detach it before hook_ is reset.
    hook_ = std::make_unique<TBatchFrameHook>(rows_, taskMap_, std::make_unique<TQtTextRenderer>());
    window_.CCAVC().SetCustomHook([hook = hook_.get()](THookInfo& info) { hook->Hook(info); });
    for (int t = 0; t < static_cast<int>(taskMap_.size()); ++t) {
        if (TFileRowItem* row = list.Row(ListRowOfTask(t))) {
            row->SetProgressText({});
            // The name the start chose, the file being written.
            if (!row->IsTitle && static_cast<size_t>(t) < outputs_.size()) {
                row->Record.DestFile = outputs_[static_cast<size_t>(t)];
                row->setText(TFileRowItem::DestinationColumn,
                             QString::fromStdString(std::filesystem::path(outputs_[static_cast<size_t>(t)]).filename().string()));
            }
        }
    }
    emit batchStarted(static_cast<int>(taskMap_.size()));
    window_.ShowProgressDialog();
}

int TBatchControl::ListRowOfTask(int taskIndex) const
{
    // An out-of-range task index and a task whose row is a gap both give -1, so callers check for
    // a negative row.
    if (taskIndex < 0 || taskIndex >= static_cast<int>(taskMap_.size())) {
        return -1;
    }
    const int row = taskMap_[static_cast<size_t>(taskIndex)];
    return row >= 0 && row < static_cast<int>(listRows_.size()) ? listRows_[static_cast<size_t>(row)] : -1;
}

void TBatchControl::OnProgress(const TProgressInfo& info)
{
    // Events outside a running batch are ignored.
    if (!running_ || info.TotalDuration <= 0) {
        return; // the percentage needs a known length
    }
    const int r = ListRowOfTask(info.TaskIndex);
    if (r < 0 || r >= window_.lvFiles().RowCount()) {
        return;
    }
    // Example: CurrentDuration 30 of TotalDuration 120 gives 30*100/120 = 25, because integer
    // division rounds down. The value is kept for ShowStoppedRows.
    const std::int64_t percent = info.CurrentDuration * 100 / info.TotalDuration;
    percent_[info.TaskIndex] = percent;
    window_.lvFiles().Row(r)->SetProgressText(QString::number(percent) + QLatin1Char('%'));
}

void TBatchControl::OnTerminate(const TTerminateInfo& info)
{
    if (!running_) {
        return;
    }
    // A negative task index marks the batch's final event.
    if (info.TaskIndex < 0) {
        window_.CCAVC().ClearTasks(); // the engines close their outputs (and remove empty ones)
        // This runs after the tasks are cleared, so the stopped rows check output files the
        // engines have already closed.
        ShowStoppedRows();
        Finish();
        window_.CloseProgressDialog();
        return;
    }
    const int r = ListRowOfTask(info.TaskIndex);
    TFileRowItem* row = r >= 0 && r < window_.lvFiles().RowCount() ? window_.lvFiles().Row(r) : nullptr;
    // A read error ends a task at its natural end too: it is no "100%".
    if (info.Finished && !info.ErrorOccurred) {
        if (row) {
            row->SetProgressText(QStringLiteral("100%"));
        }
    } else if (!info.Finished && !info.ErrorOccurred) {
        // Stopped (from this window or the progress window) before its end.
        stopped_.push_back(info.TaskIndex);
        if (row) {
            row->SetProgressText(QString::fromLatin1(StoppedText));
        }
    }
    // The end-of-batch actions run only when the last task in taskMap_ reports Finished; a last
    // task stopped before its end does not trigger them.
    if (info.Finished && info.TaskIndex + 1 == static_cast<int>(taskMap_.size())) {
        window_.EndOfBatchActions();
    }
    if (info.ErrorOccurred) {
        // The engine itself removes an output cut off before its trailer (a full disk).
        if (row) {
            const std::string why = titles_ ? DvdTaskErrorText(info.ErrorMessage) : info.ErrorMessage;
            // An empty engine message falls back to a general failure text.
            row->SetFailMessage(QString::fromStdString(why.empty() ? std::string("The conversion failed.") : why));
        }
    }
}

void TBatchControl::ShowStoppedRows()
{
    TFileList& list = window_.lvFiles();
    for (int task : stopped_) {
        const int r = ListRowOfTask(task);
        if (r < 0 || r >= list.RowCount()) {
            continue;
        }
        // A stopped task's output counts as kept only when its file still exists as a regular
        // file; an error from the check counts as not kept.
        const std::string output = static_cast<size_t>(task) < outputs_.size() ? outputs_[static_cast<size_t>(task)] : "";
        std::error_code ec;
        const bool kept = !output.empty() && std::filesystem::is_regular_file(output, ec);
        const auto percent = percent_.find(task);
        // Example: a task last shown at 40 reads "The conversion was stopped at 40%". A task that
        // never reported progress gets the text without a percentage.
        QString detail = percent != percent_.end()
                             ? QStringLiteral("The conversion was stopped at %1%").arg(percent->second)
                             : QStringLiteral("The conversion was stopped");
        detail += kept ? QStringLiteral("; the part converted until then was kept in\n") + QString::fromStdString(output)
                       : QStringLiteral(" before anything was written.");
        list.Row(r)->SetProgressText(QString::fromLatin1(StoppedText), detail);
    }
    // Cleared so that a later batch does not report these tasks again.
    stopped_.clear();
}

void TBatchControl::Finish()
{
    // Finish leaves the converter's tasks alone; each caller that needs them gone clears them
    // before calling it.
    running_ = false;
    paused_ = false;
    window_.CCAVC().SetCustomHook({});
    ShowCommandsRunning(false);
    emit batchEnded();
}

void TBatchControl::Stop()
{
    if (!running_) {
        return;
    }
    TMainToolBar& t = window_.ToolBar();
    // Every batch command is disabled at once, before the converter confirms the stop; only Add is
    // enabled again.
    for (QToolButton* b : {t.btnStop, t.btnRemove, t.btnClear, t.btnStart, t.btnPause, t.btnResume, t.btnDVDStart}) {
        b->setEnabled(false);
    }
    t.btnAdd->setEnabled(true);
    stopRequested_ = true;
    // While the start is still preparing, no stop is sent. stopRequested_ makes Prepared clear the
    // tasks when they arrive.
    if (!work_->Busy()) {
        window_.CCAVC().Stop(true);
    }
}

void TBatchControl::Pause()
{
    // Pausing is refused while preparing. paused_ changes only when the converter reports it
    // through ShowPaused.
    if (!running_ || paused_ || work_->Busy()) {
        return;
    }
    window_.CCAVC().Pause(); // ShowPaused follows
}

void TBatchControl::Resume()
{
    if (!running_ || !paused_) {
        return;
    }
    window_.CCAVC().Resume();
}

void TBatchControl::ShowPaused(bool paused)
{
    if (!running_) {
        return;
    }
    // Pause and Resume are enabled as opposites, so only one of them can be pressed at a time.
    paused_ = paused;
    window_.ToolBar().btnPause->setEnabled(!paused);
    window_.ToolBar().btnResume->setEnabled(paused);
}

void TBatchControl::ShowCommandsRunning(bool running)
{
    TMainToolBar& t = window_.ToolBar();
    TMainMenus& m = window_.Menus();
    for (QToolButton* b : {t.btnAdd, t.btnRemove, t.btnClear, t.btnStart, t.btnDVDStart, t.BtnAddDVD}) {
        b->setEnabled(!running);
    }
    for (QAction* a : {m.Edit1, m.Remove1, m.Clear1, m.Start1, m.Clear2, m.Start2, m.Remove2, m.AddFiles1}) {
        a->setEnabled(!running);
    }
    t.btnStop->setEnabled(running);
    t.btnPause->setEnabled(running);
    // Resume starts disabled whether a batch begins or ends; ShowPaused enables it once a pause is
    // reported.
    t.btnResume->setEnabled(false);
}

} // namespace vek
