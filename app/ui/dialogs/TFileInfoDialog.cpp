/*
 * Builds a read-only form of labels, tinted boxes and a description pane. Each show that the
 * program requests clears the form, loads the converter's AV library and probes the source on a
 * worker thread, whose answer is queued back to the GUI thread. A show counter lets only the
 * latest probe fill the form, and the destructor joins the last thread. informationShown fires
 * once the form holds its final text for that show: blank for no source, the load error, or the
 * probe's answer.
 */
#include "app/ui/dialogs/TFileInfoDialog.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/core/FileInformation.h"
#include "app/ui/bridge/TConverterController.h"

namespace vek {

namespace {

QLineEdit* Box(const char* name, QWidget* parent)
{
    // Click-only focus keeps these boxes out of the Tab order while still allowing their text to
    // be selected and copied.
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    // The info-tip background, as the values are drawn there.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
    box->setPalette(palette);
    return box;
}

// QString::fromStdString reads the bytes as UTF-8.
QString Text(const std::string& text) { return QString::fromStdString(text); }

} // namespace

TFileInfoDialog::TFileInfoDialog(TConverterController& converter, QWidget* parent) : QDialog(parent), converter_(converter)
{
    setObjectName(QStringLiteral("frmFileInfo"));
    setWindowTitle(QStringLiteral("File Information"));
    lblSourceName_ = new QLabel(this);
    lblSourceName_->setObjectName(QStringLiteral("lblSourceName"));
    lblSourceName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFileLength_ = new QLabel(this);
    lblFileLength_->setObjectName(QStringLiteral("lblFileLength"));
    edtFormat_ = Box("edtFormat", this);
    edtResloution_ = Box("edtResloution", this);
    edtBitRate_ = Box("edtBitRate", this);
    edtFrameRate_ = Box("edtFrameRate", this);
    edtTotalFrame_ = Box("edtTotalFrame", this);
    edtAudioForamt_ = Box("edtAudioForamt", this);
    edtAudioBitRate_ = Box("edtAudioBitRate", this);
    edtSampleRate_ = Box("edtSampleRate", this);
    edtChannel_ = Box("edtChannel", this);
    mmoDescription_ = new QPlainTextEdit(this);
    mmoDescription_->setObjectName(QStringLiteral("mmoDescription"));
    mmoDescription_->setReadOnly(true);
    mmoDescription_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mmoDescription_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    btn1_ = new QPushButton(QStringLiteral("&Ok"), this);
    btn1_->setObjectName(QStringLiteral("btn1"));
    btn1_->setDefault(true);
    // Accepting makes exec() in Execute return QDialog::Accepted.
    connect(btn1_, &QPushButton::clicked, this, &QDialog::accept);

    auto* file = new QFormLayout;
    file->addRow(QStringLiteral("File Name:"), lblSourceName_);
    file->addRow(QStringLiteral("Duration:"), lblFileLength_);
    auto* video = new QGroupBox(QStringLiteral("Video "), this);
    video->setObjectName(QStringLiteral("grpbxVideo"));
    auto* videoRows = new QFormLayout(video);
    videoRows->addRow(QStringLiteral("Format:"), edtFormat_);
    videoRows->addRow(QStringLiteral("Resolution:"), edtResloution_);
    videoRows->addRow(QStringLiteral("Bit Rate:"), edtBitRate_);
    videoRows->addRow(QStringLiteral("Frame Rate:"), edtFrameRate_);
    videoRows->addRow(QStringLiteral("Total Frame:"), edtTotalFrame_);
    auto* audio = new QGroupBox(QStringLiteral("Audio"), this);
    audio->setObjectName(QStringLiteral("grpbxAudio"));
    auto* audioRows = new QFormLayout(audio);
    audioRows->addRow(QStringLiteral("Format:"), edtAudioForamt_);
    audioRows->addRow(QStringLiteral("Bit Rate:"), edtAudioBitRate_);
    audioRows->addRow(QStringLiteral("Sample Rate:"), edtSampleRate_);
    audioRows->addRow(QStringLiteral("Channel:"), edtChannel_);
    // The two groups' boxes line up.
    for (QFormLayout* rows : {videoRows, audioRows}) {
        // Each label gets at least 80 pixels, so short labels in either group start their boxes at
        // the same x.
        for (int r = 0; r < rows->rowCount(); ++r) {
            if (QLayoutItem* label = rows->itemAt(r, QFormLayout::LabelRole); label && label->widget()) {
                label->widget()->setMinimumWidth(80);
            }
        }
    }
    auto* details = new QLabel(QStringLiteral("Details:"), this);
    details->setBuddy(mmoDescription_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn1_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addWidget(video);
    layout->addWidget(audio);
    layout->addWidget(details);
    // Stretch factor 1 gives the description pane all spare height when the window grows.
    layout->addWidget(mmoDescription_, 1);
    layout->addLayout(buttons);
}

// A std::thread that is still joinable when destroyed calls std::terminate, so the last probe is
// waited for here.
TFileInfoDialog::~TFileInfoDialog() { JoinProbe(); }

void TFileInfoDialog::JoinProbe()
{
    if (probe_.joinable()) {
        probe_.join();
    }
}

// The file must be set before exec(), because the show event that exec triggers reads sourceFile_.
int TFileInfoDialog::Execute(const std::string& sourceFile)
{
    SetSourceFile(sourceFile);
    return exec();
}

void TFileInfoDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when the window is restored after
    // being minimized. They do not reprobe or clear the form.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFileInfoDialog::FormShow()
{
    resize(DialogSize());
    lblSourceName_->clear();
    lblFileLength_->clear();
    // Blanks every field with a default record, so the previous file's figures never show while a
    // new probe runs.
    Show(TFileInformation{});
    // Numbers this show. An answer tagged with an older number is dropped: if show 1's probe is
    // slow and the window is reopened, shows_ is 2 and the late answer is ignored.
    const int show = ++shows_;
    if (sourceFile_.empty()) {
        emit informationShown();
        return;
    }
    // If the library cannot load, its error text fills the description and no thread is started.
    if (!converter_.LoadAVLib()) {
        mmoDescription_->setPlainText(Text(converter_.LastErrMsg()));
        emit informationShown();
        return;
    }
    // Assigning to a joinable std::thread terminates, so the previous probe is joined first. This
    // may wait for a slow earlier probe.
    JoinProbe();
    // The thread captures a copy of the name, a guarded pointer and the show number, and touches
    // no widget itself.
    probe_ = std::thread([file = sourceFile_, self = QPointer<TFileInfoDialog>(this), show] {
        TFileInformation info = ReadFileInformation(file);
        // Queued to the application object, the lambda runs on the GUI thread's event loop. There
        // the QPointer check and widget updates are made, and a deleted dialog is skipped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [info = std::move(info), self, show] {
                if (TFileInfoDialog* dialog = self.data(); dialog && dialog->shows_ == show) {
                    dialog->Show(info);
                    emit dialog->informationShown();
                }
            },
            Qt::QueuedConnection);
    });
}

void TFileInfoDialog::Show(const TFileInformation& info)
{
    // A file that failed to open shows the probe's error in place of the description.
    mmoDescription_->setPlainText(Text(info.Opened ? info.Description : info.Error));
    lblSourceName_->setText(Text(info.FileName));
    lblFileLength_->setText(Text(info.Duration));
    // Past 45 characters the name is cut and the label keeps its width.
    if (info.FileName.size() >= 46) {
        lblSourceName_->setFixedWidth(270);
    } else {
        // A shorter name lifts the fixed width set by a longer one on an earlier show.
        lblSourceName_->setMinimumWidth(0);
        lblSourceName_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    edtFormat_->setText(Text(info.Format));
    edtResloution_->setText(Text(info.Resolution));
    edtBitRate_->setText(Text(info.BitRate));
    edtFrameRate_->setText(Text(info.FrameRate));
    edtTotalFrame_->setText(Text(info.TotalFrame));
    edtAudioForamt_->setText(Text(info.AudioFormat));
    edtAudioBitRate_->setText(Text(info.AudioBitRate));
    edtSampleRate_->setText(Text(info.SampleRate));
    edtChannel_->setText(Text(info.Channels));
}

} // namespace vek
