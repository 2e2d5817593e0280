#pragma once
// The trim dialog: plays a row's source, takes the playing position as start and as end,
// and on OK stores the start and the trimmed length in its copy of the row's record, and the
// trimmed length the row's list column shows. Made once; every showing opens the source again.
#include <QDialog>

#include <cstdint>
#include <optional>

#include "app/core/EditPreviewSource.h"
#include "app/core/LvFilesRecord.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace vek {

class TPlayerController;
class TSelectionTrackBar;

class TTrimDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTrimDialog(QWidget* parent = nullptr);
    ~TTrimDialog() override;

    static QSize ShownSize() { return {615, 435}; }

    // The row's record the next showing works on and what it plays.
    void SetRecord(const TlvFilesRecord& record, const TEditSource& source);
    // SetRecord, then shown modally.
    int Execute(const TlvFilesRecord& record, const TEditSource& source);

    // The record as the last OK left it (as given when the source did not open).
    const TlvFilesRecord& Record() const { return record_; }
    // The trimmed length the row's list column shows after OK; none: the column stays.
    std::optional<std::int64_t> TrimmedLength() const { return trimmedLength_; }

    TPlayerController& Player() const { return *player_; }
    QWidget* imgPreview() const { return imgPreview_; }
    TSelectionTrackBar* trcPreview() const { return trcPreview_; }
    QToolButton* imgbtnPlay() const { return imgbtnPlay_; }
    QToolButton* imgbtnpause() const { return imgbtnpause_; }
    QLabel* lblPTS() const { return lblPTS_; }
    QLabel* lblLength() const { return lblLength_; }
    QLabel* lblSourceName() const { return lblSourceName_; }
    QLineEdit* edtStart() const { return edtStart_; }
    QLineEdit* edtEnd() const { return edtEnd_; }
    QLineEdit* edtTrimLength() const { return edtTrimLength_; }
    QPushButton* btnOk1() const { return btnOk1_; }
    QPushButton* btnOk2() const { return btnOk2_; }
    QPushButton* btnReset() const { return btnReset_; }
    QPushButton* btnDefault() const { return btnDefault_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }

    std::int64_t TrimStartTime = 0;
    std::int64_t TrimEndTime = 0;
    std::int64_t SourceDuration = 0;

    void btnOk1Click();
    void btnOk2Click();
    void btnResetClick();
    void btnOkClick();
    void imgbtnPlayClick();
    void imgbtnpauseClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void FileOpened(qint64 duration);
    void PositionChanged(qint64 position);
    void StateChanged(int state);
    void Seek(int position);
    void SetMarks(std::int64_t start, std::int64_t end);

    void ClearShowing();

    TlvFilesRecord record_;
    TEditSource source_;
    std::optional<std::int64_t> trimmedLength_;
    bool opened_ = false;

    TPlayerController* player_ = nullptr;
    QWidget* imgPreview_ = nullptr;
    TSelectionTrackBar* trcPreview_ = nullptr;
    QToolButton* imgbtnPlay_ = nullptr;
    QToolButton* imgbtnpause_ = nullptr;
    QLabel* lblPTS_ = nullptr;
    QLabel* lblLength_ = nullptr;
    QLabel* lblSourceName_ = nullptr;
    QLineEdit* edtStart_ = nullptr;
    QLineEdit* edtEnd_ = nullptr;
    QLineEdit* edtTrimLength_ = nullptr;
    QPushButton* btnOk1_ = nullptr;
    QPushButton* btnOk2_ = nullptr;
    QPushButton* btnReset_ = nullptr;
    QPushButton* btnDefault_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace vek
