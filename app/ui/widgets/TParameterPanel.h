#pragma once
// The profile's video and audio parameters: ten lists in the groups "Video Options" and
// "Audio Options". The items come from the profile's section of the format file, the
// choices from the same section of the settings file, and every write goes through the
// core's TProfileParamWriter, so the panel, the settings dialog and `vekrip set-param`
// store the same keys for the same choices.
//
// The frame size and the three rate boxes take typed text: the frame size only digits and
// one "x" once it holds text, the rates only digits ("Please enter numerical." otherwise).
// Leaving the frame size checks it (a refused size, an odd size corrected to even); the
// rates are checked on every change in the main window and on leaving in the dialog.
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

#include "app/core/GlobalObject.h"
#include "app/core/ProfileParamWriter.h"

class QComboBox;
class QGroupBox;

namespace vek {

enum TParameterPanelMode {
    // The main window's panel: every change lands in the settings file at once; a stored
    // text that is an item of its list shows as that item; zoom offers "Full Screen",
    // "Letter Box", "Pan and Scan".
    pmWriteAtOnce,
    // The profile settings dialog's controls: nothing is written before Commit(); a
    // negative stored index shows the stored text; zoom offers "Full screen", "Letterbox",
    // "Pan and Scan".
    pmWriteOnOk,
};

class TParameterPanel : public QWidget {
    Q_OBJECT
public:
    // global: where the settings file and the format file are (their paths are copied).
    // The panel shows nothing until Reload() or LoadProfile().
    explicit TParameterPanel(const TGlobalObject& global, TParameterPanelMode mode = pmWriteAtOnce,
                             QWidget* parent = nullptr);
    ~TParameterPanel() override;

    // The main window's load: the profile of the settings file's "FormatCode". In the
    // dialog: the profile loaded last again.
    void Reload();
    // Fills the lists for profile `code` and shows its stored choices.
    void LoadProfile(int code);
    int Code() const { return code_; }

    // The Default button: each list at the format file's default item and the zoom at its
    // first item; in the main window everything is written at once as well.
    void Default();
    // The dialog's OK: writes "Description" and every parameter the profile has.
    void Commit(const std::string& description);
    // A conversion's start: the frame-size check runs as if the box had been left, so a size
    // typed but not yet confirmed is the one converted to.
    void CheckTypedVideoSize();

    QComboBox* Control(TProfileParam param) const { return controls_[param]; }
    QComboBox* ZoomControl() const { return zoom_; }
    QGroupBox* VideoGroup() const { return videoGroup_; }
    QGroupBox* AudioGroup() const { return audioGroup_; }

signals:
    // A write failed (a volume item that is no number and a percent sign); nothing was
    // written. Unconnected, the panel shows the text itself.
    void writeFailed(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* MakeControl(TProfileParam param, const char* name, bool editable);
    void FillLists();
    void ShowChoices();
    // Every list (onlyUnset: every list the settings hold no choice for) at the format file's
    // default item and the zoom at its first; nothing written.
    void SelectDefaultItems(bool onlyUnset);
    void ApplyGroupStates();
    void SelectIndex(QComboBox* combo, int index);
    void ShowText(QComboBox* combo, const std::string& text);
    // Runs write on a writer for the current profile.
    void Write(const std::function<void(TProfileParamWriter&)>& write);

    void PickChanged(TProfileParam param, int index);
    void ZoomChanged(int index);
    void RateTextChanged(TProfileParam param);
    void VideoSizeChosen(int index);
    void LeftControl(QComboBox* combo);
    void CheckVideoSizeOnExit();
    void CheckRateOnExit(TProfileParam param);
    void RefuseRate(TProfileParam param, const char* message);
    // A refused text: the second item when there are more, and the focus back.
    void ResetToSecondItem(QComboBox* combo);
    bool KeyAllowed(QComboBox* combo, const QString& typed);
    void ShowMessage(const QString& caption, const QString& text);

    std::string settingsPath_;
    std::string formatPath_;
    TParameterPanelMode mode_;
    int code_ = -1;
    bool loading_ = false;
    bool checking_ = false;
    std::array<QComboBox*, ProfileParamCount> controls_{};
    QComboBox* zoom_ = nullptr;
    QGroupBox* videoGroup_ = nullptr;
    QGroupBox* audioGroup_ = nullptr;
};

} // namespace vek
