/*
 * The caller builds the dialog with an optional copy of the row's record and the source to play,
 * shows it, and reads `Record()` after OK. The constructor and its four builder methods only
 * create and wire the widgets. `FormShow`, on the first show, fills them from the record. After
 * that, every control handler ends in `UpdatePreview`, which passes a `Controls()` snapshot to
 * `preview_`. The player's hook applies that preview to frames while `hookOn_` is set.
 */
#pragma once
// The watermark and picture dialog: plays a row's source and runs every shown frame through
// the picture chain with the dialog's current values (text, image, brightness, contrast,
// saturation, exposure), outlining the row's crop area; OK stores the values in its copy of
// the row's record. A new dialog for every showing.
#include <QDialog>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/EditPreviewSource.h"
#include "app/core/LvFilesRecord.h"
#include "app/core/WatermarkPreview.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace vek {

class TPlayerController;
class TQtTextRenderer;
class TSelectionTrackBar;

class TWaterMarkDialog : public QDialog {
    Q_OBJECT
public:
    // record: the row's record to edit (none: OK stores nothing); played: what it plays.
    TWaterMarkDialog(std::optional<TlvFilesRecord> record, TEditSource played, QWidget* parent = nullptr);
    // Closes the player a second time if `done` already closed it.
    ~TWaterMarkDialog() override;

    // The record as OK left it (as given before OK; empty without a row).
    const TlvFilesRecord& Record() const { return record_; }

    // The size `FormShow` sets on the first show.
    static QSize ShownSize() { return {786, 415}; }
    // The colours of the colour box, 0x00BBGGRR.
    static const std::uint32_t* ColourList(int* count);

    TPlayerController& Player() const { return *player_; }
    // The preview state the hook applies to frames. `btnOkClick` reads its positions when storing.
    const TWatermarkPreview& Preview() const { return *preview_; }
    // The control values as the preview uses them.
    TWatermarkControls Controls() const;

    QWidget* imgPreview() const { return imgPreview_; }
    TSelectionTrackBar* trcPreview() const { return trcPreview_; }
    QToolButton* spdBtnPlay() const { return spdBtnPlay_; }
    QToolButton* spdBtnPause() const { return spdBtnPause_; }
    QLabel* lblPTS() const { return lblPTS_; }
    QLabel* lblLength() const { return lblLength_; }
    QTabWidget* suiPageControl1() const { return suiPageControl1_; }
    QLineEdit* edtFont() const { return edtFont_; }
    QFontComboBox* suiFontCmb() const { return suiFontCmb_; }
    QComboBox* suiFontSizeCmb() const { return suiFontSizeCmb_; }
    QComboBox* suiColorBoxcmb() const { return suiColorBoxcmb_; }
    QPushButton* btnFont() const { return btnFont_; }
    QCheckBox* suiChkBold() const { return suiChkBold_; }
    QCheckBox* suiChkItalic() const { return suiChkItalic_; }
    QCheckBox* suiChkUnderline() const { return suiChkUnderline_; }
    QCheckBox* suiChkStrikeOut() const { return suiChkStrikeOut_; }
    QSlider* trcTextHoriz() const { return trcTextHoriz_; }
    QSlider* trcTextVert() const { return trcTextVert_; }
    QLineEdit* edtTextHoriz() const { return edtTextHoriz_; }
    QLineEdit* edtTextVert() const { return edtTextVert_; }
    QPushButton* btnClearText() const { return btnClearText_; }
    QLineEdit* edtAddImage() const { return edtAddImage_; }
    QPushButton* btnBrows() const { return btnBrows_; }
    QSlider* trcImageHoriz() const { return trcImageHoriz_; }
    QSlider* trcImageVert() const { return trcImageVert_; }
    QLineEdit* edtImageHoriz() const { return edtImageHoriz_; }
    QLineEdit* edtImageVert() const { return edtImageVert_; }
    QSlider* trcImageAlpha() const { return trcImageAlpha_; }
    QLineEdit* edtImageAlpha() const { return edtImageAlpha_; }
    QRadioButton* rbTransparent1() const { return rbTransparent1_; }
    QRadioButton* rbTransparent2() const { return rbTransparent2_; }
    QPushButton* btnClearImage() const { return btnClearImage_; }
    QSlider* trcBrightness() const { return trcBrightness_; }
    QSpinBox* spedtBrightness() const { return spedtBrightness_; }
    QSlider* trcContrast() const { return trcContrast_; }
    QSpinBox* spedtContrast() const { return spedtContrast_; }
    QSlider* trcSaturation() const { return trcSaturation_; }
    QSpinBox* spedtSaturation() const { return spedtSaturation_; }
    QSlider* trcExposure() const { return trcExposure_; }
    QSpinBox* spedtExposure() const { return spedtExposure_; }
    QCheckBox* chkProcessText() const { return chkProcessText_; }
    QCheckBox* chkProcessImage() const { return chkProcessImage_; }
    QPushButton* btnReset() const { return btnReset_; }
    QPushButton* btnOk() const { return btnOk_; }
    QPushButton* btnCancel() const { return btnCancel_; }

    // The opened source's length, set in `FileOpened`. The seek bar maps its positions against it,
    // and it stays 0 until a file opens.
    std::int64_t SourceDuration = 0;

    void btnFontClick();
    void btnBrowsClick();
    void btnClearTextClick();
    void btnClearImageClick();
    void btnResetClick();
    void btnOkClick();
    void spdBtnPlayClick();
    void spdBtnPauseClick();
    // Selects a colour in the colour box (added when the list lacks it).
    void SelectColour(std::uint32_t colour);
    // Colour 0 when the current item has no colour data.
    std::uint32_t SelectedColour() const;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // The constructor's parts: the preview group, the three pages and the connections.
    QGroupBox* NewSourcePreview();
    void NewTextPage();
    QWidget* NewImagePage();
    void NewEffectPage();
    void ConnectControls();
    void FormShow();
    void FileOpened(qint64 duration);
    void StateChanged(int state);
    void TextChanged();
    void ImagePathChanged();
    void FontChoiceChanged();
    void StyleChanged();
    // Hands the current values to the picture thread.
    void UpdatePreview();
    // Clears `hookOn_`, then closes the player.
    void ClosePlayer();

    // A copy of the row's record. OK changes only this copy, and the caller reads it back through
    // `Record()`.
    TlvFilesRecord record_;
    // False when the dialog was built without a row. Then OK stores nothing and no source is
    // opened.
    bool hasRecord_;
    TEditSource source_;
    // Set on the first show so `FormShow` runs once per dialog.
    bool shown_ = false;
    // True while controls are being filled. It keeps the preview and the font application from
    // reacting to intermediate values.
    bool loading_ = false;

    // Declared before `preview_`, so it is destroyed after the preview that keeps a pointer to it.
    std::unique_ptr<TQtTextRenderer> textRenderer_;
    std::unique_ptr<TWatermarkPreview> preview_;
    // Atomic because the player's frame hook reads it as well as the dialog's own handlers.
    std::atomic<bool> hookOn_{false};
    // A child of the dialog. The hook holds `this`, so the player is closed in `done` and in the
    // destructor.
    TPlayerController* player_ = nullptr;

    QWidget* imgPreview_ = nullptr;
    TSelectionTrackBar* trcPreview_ = nullptr;
    QToolButton* spdBtnPlay_ = nullptr;
    QToolButton* spdBtnPause_ = nullptr;
    QLabel* lblPTS_ = nullptr;
    QLabel* lblLength_ = nullptr;
    QTabWidget* suiPageControl1_ = nullptr;
    QLineEdit* edtFont_ = nullptr;
    QFontComboBox* suiFontCmb_ = nullptr;
    QComboBox* suiFontSizeCmb_ = nullptr;
    QComboBox* suiColorBoxcmb_ = nullptr;
    QPushButton* btnFont_ = nullptr;
    QCheckBox* suiChkBold_ = nullptr;
    QCheckBox* suiChkItalic_ = nullptr;
    QCheckBox* suiChkUnderline_ = nullptr;
    QCheckBox* suiChkStrikeOut_ = nullptr;
    QSlider* trcTextHoriz_ = nullptr;
    QSlider* trcTextVert_ = nullptr;
    QLineEdit* edtTextHoriz_ = nullptr;
    QLineEdit* edtTextVert_ = nullptr;
    QPushButton* btnClearText_ = nullptr;
    QLineEdit* edtAddImage_ = nullptr;
    QPushButton* btnBrows_ = nullptr;
    QSlider* trcImageHoriz_ = nullptr;
    QSlider* trcImageVert_ = nullptr;
    QLineEdit* edtImageHoriz_ = nullptr;
    QLineEdit* edtImageVert_ = nullptr;
    QSlider* trcImageAlpha_ = nullptr;
    QLineEdit* edtImageAlpha_ = nullptr;
    QRadioButton* rbTransparent1_ = nullptr;
    QRadioButton* rbTransparent2_ = nullptr;
    QPushButton* btnClearImage_ = nullptr;
    QSlider* trcBrightness_ = nullptr;
    QSpinBox* spedtBrightness_ = nullptr;
    QSlider* trcContrast_ = nullptr;
    QSpinBox* spedtContrast_ = nullptr;
    QSlider* trcSaturation_ = nullptr;
    QSpinBox* spedtSaturation_ = nullptr;
    QSlider* trcExposure_ = nullptr;
    QSpinBox* spedtExposure_ = nullptr;
    QCheckBox* chkProcessText_ = nullptr;
    QCheckBox* chkProcessImage_ = nullptr;
    QPushButton* btnReset_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace vek
