#pragma once
// The file information window of the selected row's source: name, duration, container,
// the main video and audio figures, and the probe's full description. Read-only. The file
// is probed on a worker thread, so a slow disc never holds the window.
#include <QDialog>

#include <string>
#include <thread>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vek {

class TConverterController;
struct TFileInformation;

class TFileInfoDialog : public QDialog {
    Q_OBJECT
public:
    TFileInfoDialog(TConverterController& converter, QWidget* parent);
    // Waits for a probe still running.
    ~TFileInfoDialog() override;

    static QSize DialogSize() { return {420, 600}; }

    // Shows the window modally for sourceFile; an empty name (a DVD title) shows nothing.
    int Execute(const std::string& sourceFile);
    // The file the next show describes.
    void SetSourceFile(const std::string& sourceFile) { sourceFile_ = sourceFile; }

    QLabel* lblSourceName() const { return lblSourceName_; }
    QLabel* lblFileLength() const { return lblFileLength_; }
    QLineEdit* edtFormat() const { return edtFormat_; }
    QLineEdit* edtResloution() const { return edtResloution_; }
    QLineEdit* edtBitRate() const { return edtBitRate_; }
    QLineEdit* edtFrameRate() const { return edtFrameRate_; }
    QLineEdit* edtTotalFrame() const { return edtTotalFrame_; }
    QLineEdit* edtAudioForamt() const { return edtAudioForamt_; }
    QLineEdit* edtAudioBitRate() const { return edtAudioBitRate_; }
    QLineEdit* edtSampleRate() const { return edtSampleRate_; }
    QLineEdit* edtChannel() const { return edtChannel_; }
    QPlainTextEdit* mmoDescription() const { return mmoDescription_; }
    QPushButton* btn1() const { return btn1_; }

signals:
    // The probe's answer is on show.
    void informationShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Show(const TFileInformation& info);
    void JoinProbe();

    TConverterController& converter_;
    std::string sourceFile_;
    std::thread probe_;
    int shows_ = 0; // an answer for an earlier show is dropped

    QLabel* lblSourceName_ = nullptr;
    QLabel* lblFileLength_ = nullptr;
    QLineEdit* edtFormat_ = nullptr;
    QLineEdit* edtResloution_ = nullptr;
    QLineEdit* edtBitRate_ = nullptr;
    QLineEdit* edtFrameRate_ = nullptr;
    QLineEdit* edtTotalFrame_ = nullptr;
    QLineEdit* edtAudioForamt_ = nullptr;
    QLineEdit* edtAudioBitRate_ = nullptr;
    QLineEdit* edtSampleRate_ = nullptr;
    QLineEdit* edtChannel_ = nullptr;
    QPlainTextEdit* mmoDescription_ = nullptr;
    QPushButton* btn1_ = nullptr;
};

} // namespace vek
