#pragma once
// The trim dialog: plays the selected row, takes the playing position as start and as end,
// and on OK stores the start and the trimmed length in the row's record and the trimmed
// length in its list column. Made once; every showing opens the row again.
#include <QDialog>

#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace vek {

class TFileRowItem;
class TPlayerController;
class TSelectionTrackBar;

class TTrimDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTrimDialog(QWidget* parent = nullptr);
    ~TTrimDialog() override;

    static QSize ShownSize() { return {615, 435}; }
    // The list column that shows a row's trimmed length.
    static constexpr int TrimColumn = 2;

    // The row the next showing works on (nullptr: none) and the open disc its title rows read.
    // The row must outlive the showing.
    void SetItem(TFileRowItem* row, const std::string& dvdRoot);
    // SetItem, then shown modally.
    int Execute(TFileRowItem* row, const std::string& dvdRoot);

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

    TFileRowItem* row_ = nullptr;
    std::string dvdRoot_;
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
