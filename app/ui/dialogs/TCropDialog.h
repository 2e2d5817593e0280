#pragma once
// The crop dialog: plays a row's source with a rectangle over the picture that the user
// drags and resizes; four spin boxes show the margins between the rectangle and the
// picture's edges. OK stores the margins as shown and in source pixels in its copy of the
// row's record. A new dialog for every showing.
#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/EditPreviewSource.h"
#include "app/core/LvFilesRecord.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;

namespace vek {

class TCropView;
class TPlayerController;
class TRectTracker;
class TSelectionTrackBar;

class TCropDialog : public QDialog {
    Q_OBJECT
public:
    // record: the row's record to crop (none: the dialog shows nothing and stores nothing);
    // played: what it plays.
    TCropDialog(std::optional<TlvFilesRecord> record, TEditSource played, QWidget* parent = nullptr);
    ~TCropDialog() override;

    // The record as OK left it (as given before OK; empty without a row).
    const TlvFilesRecord& Record() const { return record_; }

    static QSize ShownSize() { return {615, 435}; }
    static QSize PreviewSize() { return {370, 253}; }

    TPlayerController& Player() const { return *player_; }
    // The panel that holds the picture and the tracker; the video view is in its coordinates.
    QWidget* pnlView() const { return pnlView_; }
    QWidget* imgPreview() const { return imgPreview_; }
    TRectTracker* RectTracker() const { return tracker_; }
    const TCropView& View() const { return *view_; }
    TSelectionTrackBar* trcPreview() const { return trcPreview_; }
    QToolButton* imgbtnPlay() const { return imgbtnPlay_; }
    QToolButton* imgbtnpause() const { return imgbtnpause_; }
    QLabel* lblPTS() const { return lblPTS_; }
    QLabel* lblLength() const { return lblLength_; }
    QLabel* lblSourceName() const { return lblSourceName_; }
    QSpinBox* spedUp() const { return spedUp_; }
    QSpinBox* spedDown() const { return spedDown_; }
    QSpinBox* spedLeft() const { return spedLeft_; }
    QSpinBox* spedRight() const { return spedRight_; }
    QComboBox* cmbZoom() const { return cmbZoom_; }
    QPushButton* btnReset() const { return btnReset_; }
    QPushButton* btnDefault() const { return btnDefault_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }

    int SourceWidth = 0;
    int SourceHeight = 0;
    std::int64_t SourceDuration = 0;
    bool Paused = true;
    bool Stopped = true;

    void btnResetClick();
    void btnOkClick();
    void imgbtnPlayClick();
    void imgbtnpauseClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // The constructor's parts: the picture with its rectangle, the player controls below it,
    // the source's name and length, the margins group and the connections.
    void NewPictureView();
    QVBoxLayout* NewPlayControls();
    QGridLayout* NewSourceInfo();
    QGroupBox* NewCropGroup();
    void ConnectControls();
    void FormShow();
    void FileOpened(qint64 duration, int frameWidth, int frameHeight);
    void StateChanged(int state);
    void TrackerMouseMove(int x, int y);
    void SpinChanged(QSpinBox* spin, int side, int value);
    void ShowMargins();

    TlvFilesRecord record_;
    bool hasRecord_;
    TEditSource source_;
    bool shown_ = false;
    bool seekSuppressed_ = false;

    TPlayerController* player_ = nullptr;
    QWidget* pnlView_ = nullptr;
    QWidget* imgPreview_ = nullptr;
    TRectTracker* tracker_ = nullptr;
    std::unique_ptr<TCropView> view_;
    TSelectionTrackBar* trcPreview_ = nullptr;
    QToolButton* imgbtnPlay_ = nullptr;
    QToolButton* imgbtnpause_ = nullptr;
    QLabel* lblPTS_ = nullptr;
    QLabel* lblLength_ = nullptr;
    QLabel* lblSourceName_ = nullptr;
    QSpinBox* spedUp_ = nullptr;
    QSpinBox* spedDown_ = nullptr;
    QSpinBox* spedLeft_ = nullptr;
    QSpinBox* spedRight_ = nullptr;
    QComboBox* cmbZoom_ = nullptr;
    QPushButton* btnReset_ = nullptr;
    QPushButton* btnDefault_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace vek
