/*
 * Shows and edits one profile's video and audio parameters as combo lists in two group boxes.
 * LoadProfile sets the profile code, fills the lists from the format file through
 * TProfileParamWriter, shows the settings file's stored choices and enables each group; loading_
 * keeps the resulting signals from writing anything back. In pmWriteAtOnce each change is written
 * to the settings file at once by its own slot; in pmWriteOnOk nothing is written until Commit.
 * eventFilter filters typed characters in editable lists and checks their text when focus leaves
 * them, through LeftControl. Each write opens both ini files anew through Write.
 */
#include "app/ui/widgets/TParameterPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaMethod>

#include <memory>

#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/core/catalogue/SettingsItemMaps.h"
#include "app/ui/bridge/QtString.h"
#include "app/ui/widgets/TParamListDelegate.h"
#include "platform/ConvertError.h"
#include "platform/IniFile.h"

namespace vek {

namespace {

// Shown when a character other than a digit is typed into a rate list.
constexpr const char* NumbersOnlyText = "Please enter numerical.";

bool IsVideoParam(TProfileParam param)
{
    // These four parameters are placed in the video group; MakeControl puts every other one in the
    // audio group.
    return param == ppVideoSize || param == ppVideoBitRate || param == ppFrameRate || param == ppVideoEncoder;
}

bool IsRate(TProfileParam param)
{
    // The rate lists are editable. The main window writes them on each edit, and the dialog checks
    // them when focus leaves.
    return param == ppVideoBitRate || param == ppSampleRate || param == ppAudioBitRate;
}

// The stored text a box shows, and its default where the key is missing.
struct TStoredText {
    const char* Key;
    // PanelDefault applies in pmWriteAtOnce and DialogDefault otherwise. They differ only for the
    // video bit rate: 768 against 800.
    const char* PanelDefault;
    const char* DialogDefault;
};

TStoredText StoredText(TProfileParam param)
{
    switch (param) {
    case ppVideoSize:
        return {"paraVideoSize", "320x240", "320x240"};
    case ppVideoBitRate:
        return {"paraVideoBitRate", "768", "800"};
    case ppFrameRate:
        return {"paraFrameRate", "25", "25"};
    case ppSampleRate:
        return {"paraSampleRate", "44100", "44100"};
    case ppAudioBitRate:
        return {"paraAudioBitRate", "96", "96"};
    default:
        // The other parameters are shown by index, so no text key is read for them.
        return {"", "", ""};
    }
}

} // namespace

TParameterPanel::TParameterPanel(const TGlobalObject& global, TParameterPanelMode mode, QWidget* parent)
    : QWidget(parent), settingsPath_(global.SettingsIniPath()), formatPath_(global.FormatIniPath()), mode_(mode)
{
    // release() hands the group to its Qt parent, which deletes it with the panel.
    videoGroup_ = std::make_unique<QGroupBox>(QStringLiteral("Video Options"), this).release();
    videoGroup_->setObjectName("grpbxVideo");
    audioGroup_ = std::make_unique<QGroupBox>(QStringLiteral("Audio Options"), this).release();
    audioGroup_->setObjectName("grpbxAudio");

    // The groups must already exist, because MakeControl parents each list to one of them; place
    // below reads the controls_ entries filled here.
    MakeControl(ppVideoSize, "cmbVideoSize", true);
    MakeControl(ppVideoBitRate, "cmbVideoBitRate", true);
    MakeControl(ppFrameRate, "cmbFrameRate", false);
    MakeControl(ppVideoEncoder, "cmbVideoEncoder", false);
    MakeControl(ppSampleRate, "cmbSamplerate", true);
    MakeControl(ppAudioBitRate, "cmbAudioBitRate", true);
    MakeControl(ppAudioEncoder, "cmbAudioEncoder", false);
    MakeControl(ppChannel, "cmbChannel", false);
    MakeControl(ppVolume, "cmbVolume", false);
    zoom_ = std::make_unique<QComboBox>(videoGroup_).release();
    zoom_->setObjectName("cmbZoom");
    zoom_->setItemDelegate(std::make_unique<TParamListDelegate>(zoom_).release());
    // Only the Active and Inactive groups get black text, so the Disabled group keeps the
    // palette's colours.
    QPalette black = zoom_->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        black.setColor(group, QPalette::Text, Qt::black);
        black.setColor(group, QPalette::ButtonText, Qt::black);
    }
    zoom_->setPalette(black);
    // Only the dialog adds zoom items here. The main window clears and refills the zoom list in
    // ShowChoices on each load.
    if (mode_ == pmWriteOnOk) {
        zoom_->addItems({QStringLiteral("Full screen"), QStringLiteral("Letterbox"), QStringLiteral("Pan and Scan")});
    }
    // ZoomChanged writes only in pmWriteAtOnce, and only when no load is running.
    connect(zoom_, &QComboBox::currentIndexChanged, this, &TParameterPanel::ZoomChanged);

    // The main window's wide groups take two label-and-list pairs a row, the last list
    // (the one with the longest items) alone on its row; the dialog's narrow groups one pair
    // a row.
    const bool wide = mode_ == pmWriteAtOnce;
    auto place = [wide](QGroupBox* group, std::initializer_list<std::pair<const char*, QComboBox*>> pairs) {
        auto grid = std::make_unique<QGridLayout>();
        grid->setContentsMargins(6, 8, 6, 8);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(5);
        const int pairsPerRow = wide ? 2 : 1;
        const int count = static_cast<int>(pairs.size());
        int i = 0;
        for (const auto& [caption, combo] : pairs) {
            auto label = std::make_unique<QLabel>(QString::fromUtf8(caption), group);
            label->setBuddy(combo);
            // Worked example in the wide layout: i = 3 gives row 1 and column 2, so the label goes
            // in column 2 and its list in column 3; the last pair, i = 4, goes to row 2, column 0,
            // and its list spans columns 1 to 3. In the narrow layout, pair i takes row i, columns
            // 0 and 1.
            const int row = i / pairsPerRow;
            const int column = (i % pairsPerRow) * 2;
            grid->addWidget(label.release(), row, column);
            if (wide && i == count - 1) {
                combo->setMinimumContentsLength(16);
                grid->addWidget(combo, row, column + 1, 1, 3, Qt::AlignLeft);
            } else {
                grid->addWidget(combo, row, column + 1);
            }
            ++i;
        }
        // The first column holds the longer values (frame size, "as source"): it takes most
        // of the room the window gives.
        grid->setColumnStretch(1, 3);
        if (wide) {
            grid->setColumnStretch(3, 1);
        }
        // An empty stretching row under the last pair keeps the pairs at the top of the group.
        grid->setRowStretch(grid->rowCount(), 1);
        group->setLayout(grid.release());
    };
    place(videoGroup_, {{"Frame Size:", controls_[ppVideoSize]},
                        {"BitRate (Kbps):", controls_[ppVideoBitRate]},
                        {"FrameRate (Fps):", controls_[ppFrameRate]},
                        {"Encoder:", controls_[ppVideoEncoder]},
                        {"Zoom:", zoom_}});
    // In the wide layout the channel list comes last, so it is the one that spans the row; the
    // dialog lists the volume last.
    if (wide) {
        place(audioGroup_, {{"SampleRate (Hz):", controls_[ppSampleRate]},
                            {"BitRate (Kbps):", controls_[ppAudioBitRate]},
                            {"Encoder:", controls_[ppAudioEncoder]},
                            {"Volume:", controls_[ppVolume]},
                            {"Channel:", controls_[ppChannel]}});
    } else {
        place(audioGroup_, {{"SampleRate (Hz):", controls_[ppSampleRate]},
                            {"BitRate (Kbps):", controls_[ppAudioBitRate]},
                            {"Encoder:", controls_[ppAudioEncoder]},
                            {"Channel:", controls_[ppChannel]},
                            {"Volume:", controls_[ppVolume]}});
    }
    auto layout = std::make_unique<QHBoxLayout>();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Both groups get an equal share of the width.
    layout->addWidget(videoGroup_, 1);
    layout->addWidget(audioGroup_, 1);
    setLayout(layout.release());
}

TParameterPanel::~TParameterPanel()
{
    // The lists outlive this part of the object; their focus changes must not reach it.
    for (QComboBox* combo : controls_) {
        // Only editable lists had the filter installed, on the list and on its line edit, so only
        // those are undone.
        if (combo->isEditable()) {
            combo->removeEventFilter(this);
            combo->lineEdit()->removeEventFilter(this);
        }
    }
}

// Creates one list, registers it in controls_ and connects it by kind. A rate goes to
// RateTextChanged on every edit, and only in the main window. The frame size goes to
// VideoSizeChosen on a list pick, and only in the main window. Every other parameter goes to
// PickChanged, which itself ignores the dialog.
QComboBox* TParameterPanel::MakeControl(TProfileParam param, const char* name, bool editable)
{
    QWidget* group = IsVideoParam(param) ? videoGroup_ : audioGroup_;
    auto combo = std::make_unique<QComboBox>(group);
    combo->setObjectName(name);
    combo->setEditable(editable);
    combo->setItemDelegate(std::make_unique<TParamListDelegate>(combo.get()).release());
    // Four characters is the least width the list keeps, whatever its items are.
    combo->setMinimumContentsLength(4);
    // The lists have no icons: no room is kept for one, so the main window's panel fits its
    // 786-pixel width.
    combo->setIconSize(QSize(0, 0));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QPalette black = combo->palette();
    for (QPalette::ColorGroup colourGroup : {QPalette::Active, QPalette::Inactive}) {
        black.setColor(colourGroup, QPalette::Text, Qt::black);
        black.setColor(colourGroup, QPalette::ButtonText, Qt::black);
    }
    combo->setPalette(black);
    QComboBox* control = combo.release();
    controls_[param] = control;
    if (editable) {
        // Typed text stays typed text: no completion, no new items.
        control->setCompleter(nullptr);
        control->setInsertPolicy(QComboBox::NoInsert);
        // Key presses go to the line edit rather than to the list, so both are watched;
        // eventFilter maps the line edit back to its parent list.
        control->installEventFilter(this);
        control->lineEdit()->installEventFilter(this);
    }
    if (IsRate(param)) {
        if (mode_ == pmWriteAtOnce) {
            connect(control, &QComboBox::editTextChanged, this, [this, param] { RateTextChanged(param); });
        }
    } else if (param == ppVideoSize) {
        if (mode_ == pmWriteAtOnce) {
            connect(control, &QComboBox::activated, this, &TParameterPanel::VideoSizeChosen);
        }
    } else {
        connect(control, &QComboBox::currentIndexChanged, this, [this, param](int index) { PickChanged(param, index); });
    }
    return control;
}

// Opens the settings file for writing and the format file for reading, and gives write a writer
// for the current code. Exceptions from write reach the caller.
void TParameterPanel::Write(const std::function<void(TProfileParamWriter&)>& write)
{
    TIniFile settings(settingsPath_);
    const TIniFile format(formatPath_);
    TProfileParamWriter writer(settings, format, code_);
    write(writer);
}

void TParameterPanel::Reload()
{
    // The main window always loads the format code stored in the settings; the dialog keeps its
    // own code once it has one.
    if (mode_ == pmWriteAtOnce || code_ < 0) {
        LoadProfile(TAppSettings(settingsPath_).FormatCode());
        return;
    }
    LoadProfile(code_);
}

void TParameterPanel::LoadProfile(int code)
{
    code_ = code;
    // Filling and selecting fire currentIndexChanged and editTextChanged; while loading_ is set,
    // every slot returns without writing.
    loading_ = true;
    FillLists();
    // A profile shown for the first time shows (and, on the main window, stores) the format
    // file's defaults: what a conversion reads is then what the panel shows.
    QString failure;
    if (mode_ == pmWriteAtOnce) {
        TIniFile settings(settingsPath_);
        const TIniFile format(formatPath_);
        // Only a std::exception is held here, and its message is shown after loading_ is cleared,
        // over a filled panel. Other exceptions leave the function with loading_ still set.
        try {
            TProfileParamWriter(settings, format, code_).WriteDefaultsIfUnset();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    ShowChoices();
    if (mode_ != pmWriteAtOnce) {
        // The dialog gives defaults only to parameters with no stored choice.
        SelectDefaultItems(true);
    }
    ApplyGroupStates();
    loading_ = false;
    if (!failure.isEmpty()) {
        ShowMessage(QString(), failure);
    }
}

// With onlyUnset false, every list and the zoom list go back to their defaults; with true, stored
// choices are kept. The zoom default is its first item.
void TParameterPanel::SelectDefaultItems(bool onlyUnset)
{
    TIniFile settings(settingsPath_);
    const TIniFile format(formatPath_);
    const TProfileParamWriter writer(settings, format, code_);
    for (int i = 0; i < ProfileParamCount; ++i) {
        const auto param = static_cast<TProfileParam>(i);
        if (!(onlyUnset && writer.HasStoredChoice(param))) {
            SelectIndex(controls_[param], writer.DefaultIndex(param));
        }
    }
    if (!(onlyUnset && writer.HasStoredZoom())) {
        SelectIndex(zoom_, 0);
    }
}

// Refills every parameter list from the writer's items for the current code. An empty list is
// disabled, and the visible row count equals the item count, at least 1, so the whole list opens
// without scrolling.
void TParameterPanel::FillLists()
{
    TIniFile settings(settingsPath_);
    const TIniFile format(formatPath_);
    const TProfileParamWriter writer(settings, format, code_);
    for (int i = 0; i < ProfileParamCount; ++i) {
        const auto param = static_cast<TProfileParam>(i);
        QComboBox* combo = controls_[param];
        combo->clear();
        const std::vector<std::string> items = writer.Items(param);
        for (const std::string& item : items) {
            combo->addItem(Q(item));
        }
        combo->setEnabled(!items.empty());
        combo->setMaxVisibleItems(std::max(1, combo->count()));
    }
}

void TParameterPanel::SelectIndex(QComboBox* combo, int index)
{
    // Any index outside the list, such as 5 in a three-item list or −1, clears the selection. An
    // editable list then has its text cleared as well.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    if (combo->isEditable() && combo->currentIndex() < 0) {
        combo->setEditText(QString());
    }
}

void TParameterPanel::ShowText(QComboBox* combo, const std::string& text)
{
    // A stored text that matches an item exactly, case included, selects that item. Otherwise
    // nothing is selected, and an editable list shows the text as typed, for example "720x480"
    // when it is no item.
    const int index = combo->findText(Q(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        combo->setCurrentIndex(index);
        return;
    }
    combo->setCurrentIndex(-1);
    if (combo->isEditable()) {
        combo->setEditText(Q(text));
    }
}

void TParameterPanel::ShowChoices()
{
    const TIniFile settings(settingsPath_);
    const std::string section = ProfileSection(code_);
    // The index key is "i" followed by the parameter's key, and 0 is used when the key is missing.
    auto storedIndex = [&](TProfileParam param) {
        return settings.ReadInteger(section, std::string("i") + ProfileParamKey(param), 0);
    };
    auto storedText = [&](TProfileParam param) {
        const TStoredText stored = StoredText(param);
        return settings.ReadString(section, stored.Key,
                                   mode_ == pmWriteAtOnce ? stored.PanelDefault : stored.DialogDefault);
    };

    // In the main window a stored zoom of "null" or an empty string leaves the zoom list empty and
    // disabled.
    const std::string zoom = settings.ReadString(section, "paraZoom", "full");
    if (mode_ == pmWriteAtOnce) {
        zoom_->clear();
        if (zoom != "null" && !zoom.empty()) {
            zoom_->addItems({QStringLiteral("Full Screen"), QStringLiteral("Letter Box"), QStringLiteral("Pan and Scan")});
            zoom_->setEnabled(true);
            SelectIndex(zoom_, ZoomIndex(zoom));
        } else {
            zoom_->setEnabled(false);
        }
        // The main window shows the size and the rates from their stored text, and every other
        // list from its stored index.
        for (TProfileParam param : {ppVideoSize, ppVideoBitRate, ppSampleRate, ppAudioBitRate}) {
            ShowText(controls_[param], storedText(param));
        }
        for (TProfileParam param : {ppFrameRate, ppVideoEncoder, ppChannel, ppVolume, ppAudioEncoder}) {
            SelectIndex(controls_[param], storedIndex(param));
        }
    } else {
        SelectIndex(zoom_, ZoomIndex(zoom));
        for (TProfileParam param : {ppVideoSize, ppVideoBitRate, ppFrameRate, ppSampleRate, ppAudioBitRate}) {
            const int index = storedIndex(param);
            // In the dialog, a negative stored index means a typed value, which is shown from the
            // parameter's text key.
            if (index < 0) {
                controls_[param]->setCurrentIndex(-1);
                if (controls_[param]->isEditable()) {
                    controls_[param]->setEditText(Q(storedText(param)));
                }
            } else {
                SelectIndex(controls_[param], index);
            }
        }
        for (TProfileParam param : {ppVideoEncoder, ppChannel, ppVolume, ppAudioEncoder}) {
            SelectIndex(controls_[param], storedIndex(param));
        }
    }
    zoom_->setMaxVisibleItems(std::max(1, zoom_->count()));
}

void TParameterPanel::ApplyGroupStates()
{
    // A group's lists, zoom included, are enabled only when its encoder list has items. This
    // overrides the per-list enabling in FillLists, and Commit reads it back to decide which
    // groups to write.
    const bool video = controls_[ppVideoEncoder]->count() > 0;
    for (QComboBox* combo : {controls_[ppVideoSize], controls_[ppVideoBitRate], controls_[ppFrameRate],
                             controls_[ppVideoEncoder], zoom_}) {
        combo->setEnabled(video);
    }
    const bool audio = controls_[ppAudioEncoder]->count() > 0;
    for (QComboBox* combo : {controls_[ppSampleRate], controls_[ppAudioBitRate], controls_[ppAudioEncoder],
                             controls_[ppChannel], controls_[ppVolume]}) {
        combo->setEnabled(audio);
    }
}

void TParameterPanel::Default()
{
    // A negative code means no profile is loaded yet.
    if (code_ < 0) {
        return;
    }
    if (mode_ == pmWriteAtOnce) {
        try {
            // Only EConvertError is caught here; any other exception reaches the caller without a
            // reload.
            Write([](TProfileParamWriter& writer) { writer.WriteDefaults(); });
        } catch (const EConvertError& e) {
            // Whatever was written before the failing volume item stays; the panel shows it.
            LoadProfile(code_);
            ShowMessage(QString(), QString::fromUtf8(e.what()));
            return;
        }
        LoadProfile(code_);
        return;
    }
    // In the dialog, defaults only change the lists; nothing is stored until Commit.
    loading_ = true;
    SelectDefaultItems(false);
    loading_ = false;
}

// Writes the description, then the current choices of each enabled group. The keys of a disabled
// group are left as they are. The size and the rates are written as their list text, and the other
// parameters by index.
void TParameterPanel::Commit(const std::string& description)
{
    if (code_ < 0) {
        return;
    }
    auto text = [this](TProfileParam param) { return controls_[param]->currentText().toStdString(); };
    auto index = [this](TProfileParam param) { return controls_[param]->currentIndex(); };
    Write([&](TProfileParamWriter& writer) {
        TIniFile(settingsPath_).WriteString(writer.Section(), "Description", description);
        if (controls_[ppVideoEncoder]->isEnabled()) {
            writer.SelectVideoEncoder(index(ppVideoEncoder));
            writer.SetVideoSize(text(ppVideoSize));
            writer.SetVideoBitRate(text(ppVideoBitRate));
            writer.SelectFrameRate(index(ppFrameRate));
            writer.SelectZoom(zoom_->currentIndex());
        }
        if (controls_[ppAudioEncoder]->isEnabled()) {
            writer.SelectAudioEncoder(index(ppAudioEncoder));
            writer.SetSampleRate(text(ppSampleRate));
            writer.SetAudioBitRate(text(ppAudioBitRate));
            writer.SelectChannel(index(ppChannel));
            // A failing volume is swallowed, so the rest of the commit still counts.
            try {
                writer.SelectVolume(index(ppVolume));
            } catch (const EConvertError&) {
                // A volume item that is no number: the volume keys stay as they were.
            }
        }
    });
}

void TParameterPanel::PickChanged(TProfileParam param, int index)
{
    // A negative index comes from clearing a list, and the dialog only writes at Commit.
    if (loading_ || mode_ != pmWriteAtOnce || index < 0) {
        return;
    }
    try {
        Write([param, index](TProfileParamWriter& writer) {
            switch (param) {
            case ppFrameRate:
                writer.SelectFrameRate(index);
                break;
            case ppVideoEncoder:
                writer.SelectVideoEncoder(index);
                break;
            case ppAudioEncoder:
                writer.SelectAudioEncoder(index);
                break;
            case ppChannel:
                writer.SelectChannel(index);
                break;
            case ppVolume:
                writer.SelectVolume(index);
                break;
            default:
                break;
            }
        });
    } catch (const EConvertError& e) {
        const QString message = QString::fromUtf8(e.what());
        // A connected listener takes the failure through writeFailed; with none, the panel shows
        // its own box.
        if (isSignalConnected(QMetaMethod::fromSignal(&TParameterPanel::writeFailed))) {
            emit writeFailed(message);
        } else {
            ShowMessage(QString(), message);
        }
    }
}

void TParameterPanel::ZoomChanged(int index)
{
    if (loading_ || mode_ != pmWriteAtOnce || index < 0) {
        return;
    }
    // Exceptions from the write are not caught here and reach the caller.
    Write([index](TProfileParamWriter& writer) { writer.SelectZoom(index); });
}

void TParameterPanel::RateTextChanged(TProfileParam param)
{
    // This slot is connected only in the main window, and runs on every edit, typing included.
    if (loading_) {
        return;
    }
    const std::string text = controls_[param]->currentText().toStdString();
    TParamWriteResult result;
    Write([&](TProfileParamWriter& writer) {
        if (param == ppVideoBitRate) {
            result = writer.SetVideoBitRate(text);
        } else if (param == ppSampleRate) {
            result = writer.SetSampleRate(text);
        } else {
            result = writer.SetAudioBitRate(text);
        }
    });
    // When the writer does not write the text, the user is told and the list goes back to its
    // second item.
    if (!result.Written) {
        RefuseRate(param, ParamRateInvalidText(param));
    }
}

void TParameterPanel::VideoSizeChosen(int index)
{
    if (loading_ || index < 0) {
        return;
    }
    // Only a pick from the list arrives here; typed text is checked when focus leaves, in
    // CheckVideoSizeOnExit.
    const std::string text = controls_[ppVideoSize]->itemText(index).toStdString();
    Write([&](TProfileParamWriter& writer) { writer.SetVideoSize(text); });
}

void TParameterPanel::RefuseRate(TProfileParam param, const char* message)
{
    ShowMessage(QString(), QString::fromUtf8(message));
    // In the main window the second item is written by its own change.
    ResetToSecondItem(controls_[param]);
}

void TParameterPanel::ResetToSecondItem(QComboBox* combo)
{
    // Index 1, not 0, is restored. With fewer than two items, only the focus moves back.
    if (combo->count() > 1) {
        combo->setCurrentIndex(1);
        combo->setEditText(combo->itemText(1));
    }
    // Focus returns to the list, so the user stays on the refused value.
    combo->setFocus(Qt::OtherFocusReason);
}

void TParameterPanel::CheckVideoSizeOnExit()
{
    QComboBox* combo = controls_[ppVideoSize];
    const std::string text = combo->currentText().toStdString();
    const TVideoSizeCheck check = CheckVideoSize(text);
    // Kept changes nothing. Accepted writes the text in the main window. Corrected writes the
    // corrected value, tells the user and shows it. Refused tells the user and goes back to the
    // second item.
    switch (check.Outcome) {
    case TVideoSizeCheck::vsKept:
        return;
    case TVideoSizeCheck::vsAccepted:
        if (mode_ == pmWriteAtOnce) {
            Write([&](TProfileParamWriter& writer) { writer.SetVideoSize(text); });
        }
        return;
    case TVideoSizeCheck::vsCorrected:
        if (mode_ == pmWriteAtOnce) {
            Write([&](TProfileParamWriter& writer) { writer.SetVideoSize(check.Value); });
        }
        ShowMessage(Q(check.Caption), Q(check.Message));
        combo->setEditText(Q(check.Value));
        combo->setFocus(Qt::OtherFocusReason);
        return;
    case TVideoSizeCheck::vsRefused:
        ShowMessage(QString(), Q(check.Message));
        ResetToSecondItem(combo);
        // The second item is written here explicitly, because VideoSizeChosen follows activated,
        // which Qt emits only on a user's pick, not on setCurrentIndex.
        if (mode_ == pmWriteAtOnce && combo->count() > 1) {
            const std::string item = combo->itemText(1).toStdString();
            Write([&](TProfileParamWriter& writer) { writer.SetVideoSize(item); });
        }
        return;
    }
}

void TParameterPanel::CheckRateOnExit(TProfileParam param)
{
    // Reached only from the dialog; in the main window, RateTextChanged checks each edit.
    if (!ParamRateTextValid(controls_[param]->currentText().toStdString(), param == ppAudioBitRate)) {
        RefuseRate(param, ParamRateInvalidText(param));
    }
}

void TParameterPanel::CheckTypedVideoSize()
{
    // Runs the same check as leaving the size list, and only when a profile is loaded.
    if (code_ >= 0) {
        LeftControl(controls_[ppVideoSize]);
    }
}

void TParameterPanel::LeftControl(QComboBox* combo)
{
    // checking_ stops a nested check: the modal message box takes the focus, which sends another
    // FocusOut while the first check is still running. A disabled list is never checked.
    if (checking_ || !combo->isEnabled()) {
        return;
    }
    checking_ = true;
    if (combo == controls_[ppVideoSize]) {
        CheckVideoSizeOnExit();
    } else if (mode_ == pmWriteOnOk) {
        for (TProfileParam param : {ppVideoBitRate, ppSampleRate, ppAudioBitRate}) {
            if (combo == controls_[param]) {
                CheckRateOnExit(param);
            }
        }
    }
    checking_ = false;
}

bool TParameterPanel::KeyAllowed(QComboBox* combo, const QString& typed)
{
    // The caller only passes non-empty text, so at(0) always exists.
    const QChar c = typed.at(0);
    // ASCII digits are allowed in every list.
    if (c.isDigit() && c.unicode() < 128) {
        return true;
    }
    if (combo == controls_[ppVideoSize]) {
        const QString text = combo->currentText();
        // currentText is the text before the key applies. The size list allows any character while
        // empty, and one 'x' after that: "640" followed by 'x' passes, while "640x480" followed by
        // 'x' beeps.
        if (text.isEmpty()) {
            return true;
        }
        if (c == QLatin1Char('x') && !text.contains(QLatin1Char('x'))) {
            return true;
        }
        QApplication::beep();
        return false;
    }
    ShowMessage(QString(), QString::fromLatin1(NumbersOnlyText));
    QApplication::beep();
    return false;
}

bool TParameterPanel::eventFilter(QObject* watched, QEvent* event)
{
    QComboBox* combo = qobject_cast<QComboBox*>(watched);
    // The watched object may be a list's line edit, whose parent is the list.
    if (!combo && watched->parent()) {
        combo = qobject_cast<QComboBox*>(watched->parent());
    }
    if (!combo) {
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString typed = key->text();
        // Keys pressed with Ctrl, Alt or Meta are not checked.
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Only typed characters are checked; editing and moving keys pass.
        if (!command && !typed.isEmpty() && typed.at(0).isPrint() && !KeyAllowed(combo, typed)) {
            // Returning true swallows the refused key.
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* now = QApplication::focusWidget();
        // Focus that moves to the list's own line edit or popup does not count as leaving the
        // list.
        const bool stillInside = now && (now == combo || combo->isAncestorOf(now));
        // Focus lost to a pop-up, another window or a closing window is no leaving.
        if (!stillInside && combo->isVisible() && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason) {
            LeftControl(combo);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TParameterPanel::ShowMessage(const QString& caption, const QString& text)
{
    // An empty caption falls back to the application's display name.
    QMessageBox box(QMessageBox::Warning, caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption,
                    text, QMessageBox::Ok, this);
    box.exec();
}

} // namespace vek
