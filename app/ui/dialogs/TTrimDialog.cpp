/*
 * Lets the user pick the start and end of a trim for one file row, playing the row's source in a
 * preview panel through a TPlayerController. The dialog is built once and reused: Execute sets the
 * row and DVD root, and each showing closes the earlier playback, clears what that row left and
 * opens the new source. The player's signals drive FileOpened, PositionChanged and StateChanged.
 * The Ok buttons take the playing position as start or end, the track bar's selection marks the
 * chosen span, and Ok writes the choice into the row's record and Trim column. Every close goes
 * through done, which closes the player.
 */
#include "app/ui/dialogs/TTrimDialog.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/core/EditDialogTexts.h"
#include "app/core/EditPreviewSource.h"
#include "app/core/TrimChoice.h"
#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/dialogs/EditPreviewParts.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "app/ui/start/ErrorGuard.h"
#include "app/ui/widgets/TSelectionTrackBar.h"
#include "app/ui/widgets/TVideoSurface.h"

namespace vek {

namespace {

// QString::fromStdString reads the text as UTF-8, so the core helpers' std::string results show
// unchanged.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The box is read-only and disabled so times can never be typed or focused. Its width fits the
// longest time text, "00:00:00.000", plus 12 pixels of margin.
QLineEdit* NewTimeBox(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setReadOnly(true);
    box->setEnabled(false);
    box->setMinimumWidth(QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("00:00:00.000")) + 12);
    return box;
}

} // namespace

// The library load here may fail without harm, because FormShow tries it again on every showing.
TTrimDialog::TTrimDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTrim"));
    setWindowTitle(QStringLiteral("Trim"));
    // The dialog is the player's parent, so Qt deletes it with the dialog. The destructor body
    // still runs Close(true) before that happens.
    player_ = new TPlayerController(this);
    if (!player_->AVLibLoaded()) {
        player_->LoadAVLib();
    }

    imgPreview_ = NewVideoPanel(this, QSize(372, 260));
    trcPreview_ = new TSelectionTrackBar(this);
    trcPreview_->setObjectName(QStringLiteral("trcPreview"));
    imgbtnPlay_ = NewPlayButton("imgbtnPlay", "play", this);
    imgbtnpause_ = NewPlayButton("imgbtnpause", "pause", this);
    lblPTS_ = new QLabel(this);
    lblPTS_->setObjectName(QStringLiteral("lblPTS"));
    lblLength_ = new QLabel(this);
    lblLength_->setObjectName(QStringLiteral("lblLength"));
    auto* lbl1 = new QLabel(QStringLiteral("Source Name:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lblSourceName_ = new QLabel(this);
    lblSourceName_->setObjectName(QStringLiteral("lblSourceName"));
    edtStart_ = NewTimeBox("edtStart", this);
    edtEnd_ = NewTimeBox("edtEnd", this);
    edtTrimLength_ = NewTimeBox("edtTrimLength", this);
    btnOk1_ = NewButton("btnOk1", "&Ok", this);
    btnOk2_ = NewButton("btnOk2", "&Ok", this);
    btnOk1_->setMaximumWidth(44);
    btnOk2_->setMaximumWidth(44);
    btnOk1_->setToolTip(QStringLiteral("Take the playing position as the start"));
    btnOk2_->setToolTip(QStringLiteral("Take the playing position as the end"));
    btnReset_ = NewButton("btnReset", "&Reset", this);
    btnDefault_ = NewButton("btnDefault", "&Default", this);
    btnOk_ = NewButton("btnOk", "Ok", this);
    btnCancel_ = NewButton("btnCancel", "Cancel", this);
    // Enter presses Ok, which stores the trim, rather than one of the "&Ok" take buttons.
    btnOk_->setDefault(true);

    // The picture with its player controls on the left, the times on the right.
    auto* playRow = new QHBoxLayout;
    playRow->addWidget(imgbtnPlay_);
    playRow->addWidget(imgbtnpause_);
    playRow->addSpacing(8);
    playRow->addWidget(lblPTS_, 1);
    playRow->addWidget(lblLength_);
    auto* left = new QVBoxLayout;
    left->addWidget(imgPreview_, 1);
    left->addWidget(trcPreview_);
    left->addLayout(playRow);

    auto* times = new QGridLayout;
    int row = 0;
    // Each time takes two grid rows: the caption with its format hint, then the box and its
    // optional take button. row is shared by reference, so Start fills rows 0–1, End 2–3 and
    // Length 4–5. Reset goes on row 6, and the stretch on row 7 keeps all of these at the top.
    auto addTime = [&](const char* caption, QLineEdit* box, QPushButton* take) {
        times->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        times->addWidget(new QLabel(QStringLiteral("(HH:MM:SS)"), this), row++, 1);
        times->addWidget(box, row, 0);
        if (take) {
            times->addWidget(take, row, 1, Qt::AlignLeft);
        }
        ++row;
    };
    addTime("Set Start Time:", edtStart_, btnOk1_);
    addTime("Set End Time:", edtEnd_, btnOk2_);
    addTime("Trim Length:", edtTrimLength_, nullptr);
    times->addWidget(btnReset_, row++, 0, 1, 2, Qt::AlignLeft);
    times->setRowStretch(row, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addSpacing(8);
    top->addLayout(times);

    auto* source = new QHBoxLayout;
    source->addWidget(lbl1);
    source->addWidget(lblSourceName_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault_);
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(source);
    layout->addLayout(buttons);

    // The two trailing ints of fileOpened are ignored; only the duration is used. These three
    // player handlers run without Guarded, while the user's actions below run through it.
    connect(player_, &TPlayerController::fileOpened, this, [this](qint64 duration, int, int) { FileOpened(duration); });
    connect(player_, &TPlayerController::positionChanged, this, [this](qint64 p) { PositionChanged(p); });
    connect(player_, &TPlayerController::stateChanged, this, [this](int s) { StateChanged(s); });
    // The track bar reports a seek only when the left button is released, as a bar position that
    // Seek turns into a time.
    connect(trcPreview_, &TSelectionTrackBar::leftReleased, this, [this](int p) { Guarded([this, p] { Seek(p); })(); });
    connect(imgbtnPlay_, &QToolButton::clicked, this, Guarded(this, &TTrimDialog::imgbtnPlayClick));
    connect(imgbtnpause_, &QToolButton::clicked, this, Guarded(this, &TTrimDialog::imgbtnpauseClick));
    connect(btnOk1_, &QPushButton::clicked, this, Guarded(this, &TTrimDialog::btnOk1Click));
    connect(btnOk2_, &QPushButton::clicked, this, Guarded(this, &TTrimDialog::btnOk2Click));
    connect(btnReset_, &QPushButton::clicked, this, Guarded(this, &TTrimDialog::btnResetClick));
    // Default and Reset share one handler, and both select the whole source.
    connect(btnDefault_, &QPushButton::clicked, this, Guarded(this, &TTrimDialog::btnResetClick));
    connect(btnOk_, &QPushButton::clicked, this, Guarded(this, &TTrimDialog::btnOkClick));
    // Cancel rejects directly, so nothing is stored; done still closes the player.
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

TTrimDialog::~TTrimDialog() { player_->Close(true); }

void TTrimDialog::SetItem(TFileRowItem* row, const std::string& dvdRoot)
{
    row_ = row;
    dvdRoot_ = dvdRoot;
}

// The row must be set before exec, because exec shows the dialog and showEvent reads row_ in
// FormShow.
int TTrimDialog::Execute(TFileRowItem* row, const std::string& dvdRoot)
{
    SetItem(row, dvdRoot);
    return exec();
}

void TTrimDialog::showEvent(QShowEvent* event)
{
    // The base event runs first, then FormShow inside Guarded.
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); })();
}

void TTrimDialog::FormShow()
{
    resize(ShownSize());
    // The computed length box gets a Midlight background and black disabled text, so it reads as a
    // result, not an input.
    QPalette face = edtTrimLength_->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Midlight));
    face.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    edtTrimLength_->setPalette(face);
    // The times cannot be typed, but must be easy to read.
    for (QLineEdit* box : {edtStart_, edtEnd_}) {
        QPalette readable = box->palette();
        readable.setColor(QPalette::Disabled, QPalette::Text, readable.color(QPalette::Active, QPalette::Text));
        box->setPalette(readable);
    }
    // The earlier row's playback ends first: its last reports reach the window while it
    // closes, so they cannot land on this showing after the clear.
    player_->Close(true);
    ClearShowing();
    // If the library cannot load, the dialog stays cleared and opened_ stays false, so Ok leaves
    // the row untouched.
    if (!player_->AVLibLoaded() && !player_->LoadAVLib()) {
        return;
    }
    if (!row_) {
        return;
    }
    // This is a reference into the row, and btnOkClick later writes the chosen trim into the same
    // record.
    const TlvFilesRecord& record = row_->Record;
    const std::string input = EditPreviewInputName(record, dvdRoot_);
    // The requested screen size is set before Open is called with the panel's surface.
    player_->SetRequestedScreenSize(imgPreview_->size());
    // An empty input name or a failed Open returns with opened_ still false.
    if (input.empty() || !player_->Open(input, VideoSurfaceOf(imgPreview_), false)) {
        return;
    }
    opened_ = true;
    const std::string sourceName = EditSourceName(record, dvdRoot_);
    lblSourceName_->setText(Q(ShortSourceName(sourceName)));
    // A shortened name gets a fixed 290-pixel width. ClearShowing lifts that limit again, through
    // the minimum width 0 and the maximum QWIDGETSIZE_MAX.
    if (SourceNameShortened(sourceName)) {
        lblSourceName_->setFixedWidth(290);
    }
    TrimStartTime = ShownTrimStart(record);
    // ClearShowing zeroed SourceDuration, and only FileOpened sets it, so ShownTrimEnd gets a
    // nonzero duration here only if fileOpened was already handled.
    TrimEndTime = ShownTrimEnd(record, SourceDuration);
    // The buttons are set as if the source is playing: Play off, Pause on.
    imgbtnPlay_->setEnabled(false);
    imgbtnpause_->setEnabled(true);
    edtStart_->setText(Q(LongTimeText(TrimStartTime)));
    edtEnd_->setText(Q(LongTimeText(TrimEndTime)));
    edtTrimLength_->setText(Q(LongTimeText(TrimEndTime - TrimStartTime)));
    SetMarks(TrimStartTime, TrimEndTime);
}

void TTrimDialog::ClearShowing()
{
    // The dialog is made once: nothing of an earlier row's showing may stay.
    lblSourceName_->clear();
    lblSourceName_->setMinimumWidth(0);
    lblSourceName_->setMaximumWidth(QWIDGETSIZE_MAX);
    lblPTS_->clear();
    lblLength_->clear();
    edtStart_->clear();
    edtEnd_->clear();
    edtTrimLength_->clear();
    opened_ = false;
    TrimStartTime = 0;
    TrimEndTime = 0;
    SourceDuration = 0;
    trcPreview_->SetSelection(0, 0);
    trcPreview_->setValue(0);
    // The bar is enabled again because StateChanged disables it when playback reaches its end. The
    // slider stays hidden until FileOpened learns of a positive duration.
    trcPreview_->setEnabled(true);
    trcPreview_->SetSliderVisible(false);
    imgbtnPlay_->setEnabled(false);
    imgbtnpause_->setEnabled(false);
    // The panel is cleared only when it really is a TVideoSurface.
    if (auto* surface = qobject_cast<TVideoSurface*>(imgPreview_)) {
        surface->Clear();
    }
}

// Times become bar positions through TrackMark with the bar's current maximum, so the marks only
// line up after FileOpened has set the range.
void TTrimDialog::SetMarks(std::int64_t start, std::int64_t end)
{
    const int max = trcPreview_->maximum();
    trcPreview_->SetSelection(TrackMark(max, start, SourceDuration), TrackMark(max, end, SourceDuration));
}

void TTrimDialog::FileOpened(qint64 duration)
{
    SourceDuration = duration;
    TrimStartTime = 0;
    TrimEndTime = 0;
    edtStart_->setText(QStringLiteral("00:00:00"));
    edtEnd_->setText(QStringLiteral("00:00:00"));
    edtTrimLength_->setText(QStringLiteral("00:00:00"));
    lblLength_->setText(QStringLiteral("Duration:    ") + Q(LongTimeText(duration)));
    lblPTS_->setText(QStringLiteral("0.0"));
    // The bar's range is one step per pixel of its width, e.g. 0..372 for a 372-pixel bar. It is
    // at least 1, so an unlaid-out bar of width 0 never gets the empty range 0..0.
    trcPreview_->setRange(0, std::max(1, trcPreview_->width()));
    trcPreview_->SetSelection(0, 0);
    trcPreview_->SetSliderVisible(duration > 0);
    trcPreview_->setValue(0);
}

void TTrimDialog::PositionChanged(qint64 position)
{
    // The seek bar does not follow the playback.
    lblPTS_->setText(QStringLiteral("Time:    ") + Q(LongTimeText(position)));
}

void TTrimDialog::StateChanged(int state)
{
    // Only the end of playback is handled; every other state change is ignored.
    if (state != psEnd) {
        return;
    }
    // At the end the picture is rewound and paused, Play is offered again and the bar is locked
    // until Play. TrimStartTime and TrimEndTime keep their values although the marks and labels
    // are cleared.
    trcPreview_->setValue(0);
    player_->Seek(4, false, 0);
    player_->Pause();
    imgbtnPlay_->setEnabled(true);
    imgbtnpause_->setEnabled(false);
    trcPreview_->SetSelection(0, 0);
    trcPreview_->setEnabled(false);
    lblPTS_->setText(QStringLiteral("00:00:00"));
    lblLength_->setText(QStringLiteral("00:00:00"));
}

void TTrimDialog::Seek(int position)
{
    // TrackTime reverses TrackMark, mapping the bar position onto the source's duration with the
    // bar's maximum.
    player_->Seek(0, false, TrackTime(position, trcPreview_->maximum(), SourceDuration));
}

void TTrimDialog::imgbtnPlayClick()
{
    player_->Resume();
    imgbtnPlay_->setEnabled(false);
    imgbtnpause_->setEnabled(true);
    // This re-enables the bar that StateChanged locked at the end of playback.
    trcPreview_->setEnabled(true);
}

void TTrimDialog::imgbtnpauseClick()
{
    player_->Pause();
    imgbtnpause_->setEnabled(false);
    imgbtnPlay_->setEnabled(true);
}

void TTrimDialog::btnOk1Click()
{
    const std::int64_t p = player_->CurrentPosition();
    // A position of 0 is ignored, so only Reset or Default can set the start back to 0. The mark
    // takes the bar's value, which is where the bar was last dragged, because the bar does not
    // follow playback.
    if (p > 0) {
        TrimStartTime = p;
        edtStart_->setText(Q(LongTimeText(p)));
        trcPreview_->SetSelection(trcPreview_->value(), trcPreview_->SelEnd());
    }
}

void TTrimDialog::btnOk2Click()
{
    const std::int64_t p = player_->CurrentPosition();
    if (p > 0) {
        TrimEndTime = p;
        edtEnd_->setText(Q(LongTimeText(p)));
        // The length box changes only when the end lies after the start. With start 10 s and a new
        // end of 5 s, the End box shows 5 s while the length keeps its previous text.
        if (TrimEndTime > TrimStartTime) {
            edtTrimLength_->setText(Q(LongTimeText(TrimEndTime - TrimStartTime)));
        }
        trcPreview_->SetSelection(trcPreview_->SelStart(), trcPreview_->value());
    }
}

void TTrimDialog::btnResetClick()
{
    // Reset selects the whole source: from 0 to SourceDuration, with the selection spanning the
    // full bar.
    TrimStartTime = 0;
    TrimEndTime = SourceDuration;
    edtStart_->setText(QStringLiteral("00:00:00"));
    edtEnd_->setText(Q(LongTimeText(SourceDuration)));
    edtTrimLength_->setText(Q(LongTimeText(SourceDuration)));
    trcPreview_->SetSelection(0, trcPreview_->maximum());
}

void TTrimDialog::btnOkClick()
{
    // A source that did not open this time leaves the row as it was.
    if (row_ && opened_) {
        // TrimFromChoice turns the start, end and duration into what gets stored, and the Trim
        // column is rewritten only when that result reports ColumnChanged.
        const TTrimStore store = TrimFromChoice(TrimStartTime, TrimEndTime, SourceDuration);
        StoreTrim(store, row_->Record);
        if (store.ColumnChanged) {
            row_->setText(TrimColumn, Q(ColumnTimeText(store.ColumnLength)));
        }
    }
    // The dialog is accepted even when nothing was stored.
    accept();
}

void TTrimDialog::done(int result)
{
    // Ok's accept, Cancel, Escape and the window's close button all end here. The player is closed
    // with false before the dialog closes; the destructor closes it with true.
    player_->Close(false);
    QDialog::done(result);
}

} // namespace vek
