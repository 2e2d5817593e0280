/*
 * Builds the preferences dialog and moves its values between the controls and the settings file.
 * The constructor builds the snapshot, priority, speed and film groups and the button row, stacks
 * them in a vertical layout, then wires the signals. Each show event runs FormShow, which reads a
 * fresh TAppSettings and fills every control. OK writes every control back and accepts, Default
 * changes only the controls, and Cancel rejects; Browse is the one action that stores at once. The
 * quality slider and spin box mirror each other, and the size pair and the format pair each resist
 * losing their last tick.
 */
#include "app/ui/dialogs/TPreferenceDialog.h"

#include "app/ui/dialogs/EditPreviewParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include "app/core/AppSettings.h"
#include "app/ui/bridge/DesktopOpener.h"
#include "app/ui/dialogs/TDirectoryPicker.h"
#include "app/ui/start/ErrorGuard.h"
#include "app/ui/widgets/SpinBoxTyping.h"

namespace vek {

namespace {

constexpr int DefaultQuality = 20; // what "&Default" shows (a fresh file reads 30)
// The order matches the radio button ids 0..3 given in NewPriorityGroup, so a stored priority is
// an index into this table; for example 1 is "Normal", the value btnDefaultClick picks.
const char* const PriorityNames[] = {"Idle", "Normal", "Lower", "Lowest"};
// 0 is the spin box's minimum, which the special value text shows as "Automatic".
constexpr int DefaultCodecThreads = 0; // automatic: every core
constexpr int DefaultJobs = 1;

} // namespace

TPreferenceDialog::TPreferenceDialog(std::string settingsPath, QWidget* parent, std::string mountsFile)
    : QDialog(parent), settingsPath_(std::move(settingsPath)), mountsFile_(std::move(mountsFile))
{
    setObjectName(QStringLiteral("frmPreference"));
    setWindowTitle(QStringLiteral("Preference"));

    // Each builder also sets the member pointers that ConnectControls and FormShow use, so all of
    // them run before the connections are made.
    QGroupBox* snapshot = NewSnapshotGroup();
    QGroupBox* priority = NewPriorityGroup();
    QGroupBox* speed = NewSpeedGroup();
    QGroupBox* film = NewFilmGroup();
    QHBoxLayout* buttons = NewButtonRow();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(snapshot);
    layout->addWidget(priority);
    layout->addWidget(speed);
    layout->addWidget(film);
    layout->addStretch(1);
    layout->addLayout(buttons);

    ConnectControls();
}

QGroupBox* TPreferenceDialog::NewSnapshotGroup()
{
    auto* snapshot = new QGroupBox(QStringLiteral("Snapshot"), this);
    edtSnapDirectory_ = new QLineEdit(snapshot);
    edtSnapDirectory_->setObjectName(QStringLiteral("edtSnapDirectory"));
    // Read-only, so only Browse and Default change the folder; FormShow also tints the background
    // to show this.
    edtSnapDirectory_->setReadOnly(true);
    btnBrows_ = NewButton("btnBrows", "&Browse...", snapshot);
    btnOpen_ = NewButton("btnOpen", "&Open", snapshot);
    ckSmallSize_ = NewCheck("ckSmallSize", "Small Size", snapshot);
    ckFullSize_ = NewCheck("ckFullSize", "Full Size", snapshot);
    ckBmp_ = NewCheck("ckBmp", "BMP", snapshot);
    ckJpg_ = NewCheck("ckJpg", "JPG", snapshot);
    spedCmp_ = new QSpinBox(snapshot);
    spedCmp_->setObjectName(QStringLiteral("spedCmp"));
    // Same 1..100 range as the slider, so mirroring a value between them never clamps it.
    spedCmp_->setRange(1, 100);
    spedCmp_->setToolTip(QString::fromUtf8(JpgQualityHint));
    DisableTyping(spedCmp_);
    trcCmp_ = new QSlider(Qt::Horizontal, snapshot);
    trcCmp_->setObjectName(QStringLiteral("trcCmp"));
    trcCmp_->setRange(1, 100);
    trcCmp_->setTickInterval(10);
    trcCmp_->setTickPosition(QSlider::TicksBelow);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edtSnapDirectory_, 1);
    folderRow->addWidget(btnBrows_);
    folderRow->addWidget(btnOpen_);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(ckSmallSize_);
    sizeRow->addWidget(ckFullSize_);
    sizeRow->addStretch(1);
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(ckBmp_);
    formatRow->addWidget(ckJpg_);
    formatRow->addStretch(1);
    auto* qualityRow = new QHBoxLayout;
    qualityRow->addWidget(trcCmp_, 1);
    qualityRow->addWidget(spedCmp_);
    auto* snapLayout = new QVBoxLayout(snapshot);
    snapLayout->addWidget(new QLabel(QStringLiteral("Snapshot folder:"), snapshot));
    snapLayout->addLayout(folderRow);
    snapLayout->addWidget(new QLabel(QStringLiteral("Snapshot size:"), snapshot));
    snapLayout->addLayout(sizeRow);
    snapLayout->addWidget(new QLabel(QStringLiteral("Snapshot format:"), snapshot));
    snapLayout->addLayout(formatRow);
    snapLayout->addWidget(new QLabel(QStringLiteral("Jpg Compression Quality:"), snapshot));
    snapLayout->addLayout(qualityRow);
    auto* qualityNote = new QLabel(QStringLiteral("(The higher the value, the better the image quality.)"), snapshot);
    snapLayout->addWidget(qualityNote);
    return snapshot;
}

QGroupBox* TPreferenceDialog::NewPriorityGroup()
{
    auto* priority = new QGroupBox(QStringLiteral("Work priority"), this);
    priority->setObjectName(QStringLiteral("grpPriority"));
    rdGrpPriority_ = new QButtonGroup(this);
    auto* priorityRow = new QHBoxLayout(priority);
    // Each button's id is the loop index, so ids run 0..3 and match both PriorityNames and the
    // stored priority value.
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(PriorityNames[i]), priority);
        button->setObjectName(QStringLiteral("rdPriority%1").arg(i));
        rdGrpPriority_->addButton(button, i);
        priorityRow->addWidget(button, 1);
    }
    return priority;
}

QGroupBox* TPreferenceDialog::NewSpeedGroup()
{
    auto* speed = new QGroupBox(QStringLiteral("Speed"), this);
    speed->setObjectName(QStringLiteral("grpSpeed"));
    spedCodecThreads_ = new QSpinBox(speed);
    spedCodecThreads_->setObjectName(QStringLiteral("spedCodecThreads"));
    // The minimum 0 is shown as "Automatic" through the special value text, and
    // DefaultCodecThreads uses it.
    spedCodecThreads_->setRange(0, MaxCodecThreads);
    spedCodecThreads_->setSpecialValueText(QStringLiteral("Automatic"));
    spedCodecThreads_->setToolTip(QStringLiteral("Threads of each conversion's codecs; Automatic: every processor core"));
    spedJobs_ = new QSpinBox(speed);
    spedJobs_->setObjectName(QStringLiteral("spedJobs"));
    spedJobs_->setRange(1, MaxSimultaneousJobs);
    spedJobs_->setToolTip(QStringLiteral("How many files or titles are converted at the same time"));
    auto* speedGrid = new QGridLayout(speed);
    auto* threadsLabel = new QLabel(QStringLiteral("Codec threads:"), speed);
    threadsLabel->setBuddy(spedCodecThreads_);
    auto* jobsLabel = new QLabel(QStringLiteral("Conversions at once:"), speed);
    jobsLabel->setBuddy(spedJobs_);
    speedGrid->addWidget(threadsLabel, 0, 0);
    speedGrid->addWidget(spedCodecThreads_, 0, 1);
    speedGrid->addWidget(jobsLabel, 1, 0);
    speedGrid->addWidget(spedJobs_, 1, 1);
    speedGrid->setColumnStretch(2, 1);
    return speed;
}

QGroupBox* TPreferenceDialog::NewFilmGroup()
{
    auto* film = new QGroupBox(QStringLiteral("Film"), this);
    film->setObjectName(QStringLiteral("grpFilm"));
    cmbFilmDetection_ = new QComboBox(film);
    cmbFilmDetection_->setObjectName(QStringLiteral("cmbFilmDetection"));
    // Index 0 ("Automatic") stands for a stored FilmDetection of 1 and index 1 ("Off") for 0, both
    // in FormShow and in btnOkClick.
    cmbFilmDetection_->addItems({QStringLiteral("Automatic"), QStringLiteral("Off")});
    cmbFilmDetection_->setToolTip(
        QStringLiteral("Automatic: film woven into the video's fields (3:2) is turned back into its own frames"));
    auto* filmRow = new QHBoxLayout(film);
    auto* filmLabel = new QLabel(QStringLiteral("Film detection:"), film);
    filmLabel->setBuddy(cmbFilmDetection_);
    filmRow->addWidget(filmLabel);
    filmRow->addWidget(cmbFilmDetection_);
    filmRow->addStretch(1);
    return film;
}

QHBoxLayout* TPreferenceDialog::NewButtonRow()
{
    btnDefault_ = NewButton("btnDefault", "&Default", this);
    btnOk_ = NewButton("btnOk", "&Ok", this);
    btnCancel_ = NewButton("btnCancel", "&Cancel", this);
    // As the default button, OK is the one that Enter presses.
    btnOk_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault_);
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    return buttons;
}

void TPreferenceDialog::ConnectControls()
{
    // QAbstractButton::clicked fires on user clicks, not on setChecked, so stored values and
    // Default are never corrected by KeepOneChecked; only the user's own clicks are.
    connect(ckFullSize_, &QCheckBox::clicked, this, [this] { KeepOneChecked(ckFullSize_, ckSmallSize_); });
    connect(ckSmallSize_, &QCheckBox::clicked, this, [this] { KeepOneChecked(ckSmallSize_, ckFullSize_); });
    connect(ckBmp_, &QCheckBox::clicked, this, [this] { KeepOneChecked(ckBmp_, ckJpg_); });
    connect(ckJpg_, &QCheckBox::clicked, this, [this] { KeepOneChecked(ckJpg_, ckBmp_); });
    // However "JPG" changes (a click, the stored value, "&Default"), the quality follows it.
    connect(ckJpg_, &QCheckBox::toggled, this, &TPreferenceDialog::ckJpgClick);
    // The slider and the spin box set each other, and setValue with an unchanged value emits
    // nothing, so each change echoes once and then stops.
    connect(trcCmp_, &QSlider::valueChanged, this, [this](int value) {
        if (value >= 1 && value <= 100) {
            spedCmp_->setValue(value);
        }
    });
    connect(spedCmp_, &QSpinBox::valueChanged, this, [this](int value) {
        if (value >= 1 && value <= 100) {
            trcCmp_->setValue(value);
        }
    });
    connect(btnBrows_, &QPushButton::clicked, this, Guarded(this, &TPreferenceDialog::btnBrowsClick));
    connect(btnOpen_, &QPushButton::clicked, this, Guarded(this, &TPreferenceDialog::btnOpenClick));
    connect(btnDefault_, &QPushButton::clicked, this, Guarded(this, &TPreferenceDialog::btnDefaultClick));
    connect(btnOk_, &QPushButton::clicked, this, Guarded(this, &TPreferenceDialog::btnOkClick));
    // Cancel writes nothing; any folder chosen with Browse is already stored.
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

QRadioButton* TPreferenceDialog::PriorityButton(int index) const
{
    // QButtonGroup::button gives null for an id it lacks, so PriorityButton(4) returns null.
    return qobject_cast<QRadioButton*>(rdGrpPriority_->button(index));
}

void TPreferenceDialog::showEvent(QShowEvent* event)
{
    // Runs on every show event, spontaneous ones included, and before the base class, so the
    // controls already hold the stored values when the dialog first paints.
    Guarded([this] { FormShow(); })();
    QDialog::showEvent(event);
}

void TPreferenceDialog::FormShow()
{
    // Resized to ShownSize (480 by 530) on every show, whatever size the user left it at.
    resize(ShownSize());
    // A new TAppSettings is read on each show, so values stored elsewhere since the last showing
    // appear here.
    const TAppSettings settings(settingsPath_);
    edtSnapDirectory_->setText(QString::fromStdString(settings.SnapOutPutDir()));
    QPalette face = edtSnapDirectory_->palette();
    // The read-only edit's Base colour is set to the palette's Midlight.
    face.setColor(QPalette::Base, face.color(QPalette::Midlight));
    edtSnapDirectory_->setPalette(face);
    // Only a stored 1 ticks a box; any other value clears it, and if both of a pair are stored as
    // 0 both show unticked.
    ckFullSize_->setChecked(settings.SnapFullSize() == 1);
    ckSmallSize_->setChecked(settings.SnapSmallSize() == 1);
    ckBmp_->setChecked(settings.SnapBmp() == 1);
    ckJpg_->setChecked(settings.SnapJpg() == 1);
    // toggled fires only when the state changes, so if ckJpg already held the stored state no
    // signal came; this call still matches the quality controls' enabled state to the box.
    ckJpgClick();
    const int quality = settings.JpgCmp();
    spedCmp_->setValue(quality);
    trcCmp_->setValue(quality);
    SetPriority(settings.Priority());
    spedCodecThreads_->setValue(settings.CodecThreads());
    spedJobs_->setValue(settings.SimultaneousJobs());
    // A stored 1 selects index 0 ("Automatic"); any other value selects "Off".
    cmbFilmDetection_->setCurrentIndex(settings.FilmDetection() == 1 ? 0 : 1);
}

void TPreferenceDialog::KeepOneChecked(QCheckBox* clicked, QCheckBox* other)
{
    // With only Full ticked, unticking it leaves both clear, so Full is ticked again; with both
    // ticked, unticking Full leaves Small ticked and Full stays clear.
    if (!clicked->isChecked() && !other->isChecked()) {
        clicked->setChecked(true);
    }
}

void TPreferenceDialog::ckJpgClick()
{
    spedCmp_->setEnabled(ckJpg_->isChecked());
    trcCmp_->setEnabled(ckJpg_->isChecked());
}

void TPreferenceDialog::SetPriority(int index)
{
    // A stored value outside 0..3 leaves no choice marked, as the group shows it.
    rdGrpPriority_->setExclusive(false);
    // An exclusive group will not uncheck its checked button, so exclusivity is turned off while
    // each button takes its state and turned back on afterwards.
    for (QAbstractButton* button : rdGrpPriority_->buttons()) {
        button->setChecked(rdGrpPriority_->id(button) == index);
    }
    rdGrpPriority_->setExclusive(true);
}

void TPreferenceDialog::btnBrowsClick()
{
    const QString chosen = TDirectoryPicker::Execute(this, edtSnapDirectory_->text(), mountsFile_);
    // An empty result or the same folder as before writes nothing.
    if (!chosen.isEmpty() && chosen != edtSnapDirectory_->text()) {
        // Stored at once, whatever OK or Cancel do later.
        TAppSettings(settingsPath_).SetSnapOutPutDir(chosen.toStdString());
        edtSnapDirectory_->setText(chosen);
    }
}

void TPreferenceDialog::btnOpenClick()
{
    // The edit must hold more than two characters; the folder opened is the one read from the
    // settings file, not the edit's text.
    if (edtSnapDirectory_->text().size() > 2) {
        const std::string folder = TAppSettings(settingsPath_).SnapOutPutDir();
        OpenOnDesktop(this, QUrl::fromLocalFile(QString::fromStdString(folder)));
    }
}

void TPreferenceDialog::btnDefaultClick()
{
    // Only the controls change; nothing is stored until OK.
    edtSnapDirectory_->setText(QString::fromStdString(DefaultOutputFolder()));
    ckBmp_->setChecked(true);
    // If JPG was ticked, unticking it fires toggled, and ckJpgClick then disables the quality
    // controls.
    ckJpg_->setChecked(false);
    ckFullSize_->setChecked(true);
    ckSmallSize_->setChecked(false);
    SetPriority(1);
    spedCodecThreads_->setValue(DefaultCodecThreads);
    spedJobs_->setValue(DefaultJobs);
    cmbFilmDetection_->setCurrentIndex(0);
    // DefaultQuality is 20, set on both controls.
    spedCmp_->setValue(DefaultQuality);
    trcCmp_->setValue(DefaultQuality);
}

void TPreferenceDialog::btnOkClick()
{
    TAppSettings settings(settingsPath_);
    const QString folder = edtSnapDirectory_->text();
    // An empty folder text is stored as DefaultOutputFolder.
    settings.SetSnapOutPutDir(folder.isEmpty() ? DefaultOutputFolder() : folder.toStdString());
    settings.SetSnapBmp(ckBmp_->isChecked() ? 1 : 0);
    settings.SetSnapJpg(ckJpg_->isChecked() ? 1 : 0);
    settings.SetSnapFullSize(ckFullSize_->isChecked() ? 1 : 0);
    settings.SetSnapSmallSize(ckSmallSize_->isChecked() ? 1 : 0);
    if (spedCmp_->value() > 0) {
        settings.SetJpgCmp(spedCmp_->value());
    }
    // checkedId is -1 when no button is checked, for example after a stored priority outside 0..3;
    // the stored priority is then left as it is.
    if (rdGrpPriority_->checkedId() >= 0) {
        settings.SetPriority(rdGrpPriority_->checkedId());
    }
    settings.SetCodecThreads(spedCodecThreads_->value());
    settings.SetSimultaneousJobs(spedJobs_->value());
    // Index 0 ("Automatic") goes back to 1 and "Off" to 0, the inverse of FormShow.
    settings.SetFilmDetection(cmbFilmDetection_->currentIndex() == 0 ? 1 : 0);
    accept();
}

} // namespace vek
