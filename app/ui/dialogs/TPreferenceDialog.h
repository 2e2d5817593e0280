#pragma once
// The preferences: the snapshot folder, sizes, formats and JPEG quality, the work priority,
// and the speed (codec threads, conversions at once), all kept in the settings file. Made once and shown modally; every showing reads
// the stored values again.
#include <QDialog>

#include <string>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QComboBox;

namespace vek {

inline constexpr const char* JpgQualityHint =
    "Use Compression Quality to set the compression quality of the \n"
    "JPEG image when writing out a snapshot jpeg image. Higher compression \n"
    "results in a poorer picture quality, but a smaller file size. \n"
    "\n"
    " The higher the Compression Quality value (up to a maximum of 100), \n"
    "the better the image quality, but the larger the file size. \n"
    "The lower the Compression Quality value (to a minimum of 1),\n"
    " the smaller the resulting file size, but at the expense of picture quality.";

class TPreferenceDialog : public QDialog {
    Q_OBJECT
public:
    // settingsPath: the settings file; mountsFile: the mount table the folder picker reads.
    explicit TPreferenceDialog(std::string settingsPath, QWidget* parent = nullptr,
                               std::string mountsFile = "/proc/mounts");

    static QSize ShownSize() { return {480, 530}; }

    QLineEdit* edtSnapDirectory() const { return edtSnapDirectory_; }
    QPushButton* btnBrows() const { return btnBrows_; }
    QPushButton* btnOpen() const { return btnOpen_; }
    QCheckBox* ckSmallSize() const { return ckSmallSize_; }
    QCheckBox* ckFullSize() const { return ckFullSize_; }
    QCheckBox* ckBmp() const { return ckBmp_; }
    QCheckBox* ckJpg() const { return ckJpg_; }
    QSpinBox* spedCmp() const { return spedCmp_; }
    QSlider* trcCmp() const { return trcCmp_; }
    QButtonGroup* rdGrpPriority() const { return rdGrpPriority_; }
    QRadioButton* PriorityButton(int index) const;
    QSpinBox* spedCodecThreads() const { return spedCodecThreads_; }
    QSpinBox* spedJobs() const { return spedJobs_; }
    // "Film detection:": "Automatic" (index 0) or "Off" (1).
    QComboBox* cmbFilmDetection() const { return cmbFilmDetection_; }
    QPushButton* btnDefault() const { return btnDefault_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }

    void btnBrowsClick();
    void btnOpenClick();
    void btnDefaultClick();
    void btnOkClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The constructor's parts: the three groups, the button row and the connections.
    QGroupBox* NewSnapshotGroup();
    QGroupBox* NewPriorityGroup();
    QGroupBox* NewSpeedGroup();
    QGroupBox* NewFilmGroup();
    QHBoxLayout* NewButtonRow();
    void ConnectControls();
    void FormShow();
    // Keeps one of a pair checked: unchecking the second one is undone.
    static void KeepOneChecked(QCheckBox* clicked, QCheckBox* other);
    void ckJpgClick();
    void SetPriority(int index);

    std::string settingsPath_;
    std::string mountsFile_;
    QLineEdit* edtSnapDirectory_ = nullptr;
    QPushButton* btnBrows_ = nullptr;
    QPushButton* btnOpen_ = nullptr;
    QCheckBox* ckSmallSize_ = nullptr;
    QCheckBox* ckFullSize_ = nullptr;
    QCheckBox* ckBmp_ = nullptr;
    QCheckBox* ckJpg_ = nullptr;
    QSpinBox* spedCmp_ = nullptr;
    QSlider* trcCmp_ = nullptr;
    QButtonGroup* rdGrpPriority_ = nullptr;
    QSpinBox* spedCodecThreads_ = nullptr;
    QSpinBox* spedJobs_ = nullptr;
    QComboBox* cmbFilmDetection_ = nullptr;
    QPushButton* btnDefault_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace vek
