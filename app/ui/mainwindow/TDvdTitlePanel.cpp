/*
 * Builds the group box for one DVD title row: audio and subtitle choosers, and a chapter range
 * with up and down arrows. Bind attaches a title record, which the panel does not own, and fills
 * the choosers from its title info. From then on, the choosers write the user's picks straight
 * into that record. The chapter boxes are read-only; Step changes the range in the record and
 * shows it again.
 */
#include "app/ui/mainwindow/TDvdTitlePanel.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

#include "app/core/DvdSource.h"
#include "app/ui/skin/PaintedIconEngine.h"

namespace vek {

namespace {

// A small solid triangle pointing up or down, in the theme's text colour.
QIcon ArrowIcon(bool up)
{
    return PaintedIcon(
        [up](QPainter& p) {
            QPolygonF triangle;
            if (up) {
                // Both triangles span x 2 to 14 and y 4 to 12, with the apex centred at x 8.
                triangle << QPointF(2, 12) << QPointF(14, 12) << QPointF(8, 4);
            } else {
                triangle << QPointF(2, 4) << QPointF(14, 4) << QPointF(8, 12);
            }
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QApplication::palette().color(QPalette::ButtonText));
            p.drawPolygon(triangle);
        },
        16, {{8, 8}, {12, 12}, {16, 16}});
}

QToolButton* ArrowButton(const char* name, bool up, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(ArrowIcon(up));
    // A 10 by 10 icon sits in a 16 by 12 button; two of these stack beside a chapter box.
    button->setIconSize(QSize(10, 10));
    button->setFixedSize(16, 12);
    // The themes pad tool buttons for the tool bar; these have room only for their arrow.
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
    return button;
}

QLineEdit* ChapterBox(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    // Users cannot type a chapter; only ShowChapters sets the text.
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(36);
    return box;
}

// A chapter box with its up and down arrows stacked to its right.
QHBoxLayout* Spin(QLineEdit* box, QToolButton* up, QToolButton* down)
{
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(box);
    row->addLayout(arrows);
    return row;
}

} // namespace

TDvdTitlePanel::TDvdTitlePanel(QWidget* parent) : QGroupBox(parent)
{
    setObjectName(QStringLiteral("suiGroupBox3"));
    cmbAudioLanguage_ = new QComboBox(this);
    cmbAudioLanguage_->setObjectName(QStringLiteral("cmbAudioLanguage"));
    cmbSubtitle_ = new QComboBox(this);
    cmbSubtitle_->setObjectName(QStringLiteral("cmbSubtitle"));
    for (QComboBox* box : {cmbAudioLanguage_, cmbSubtitle_}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Each chooser keeps room for at least 8 characters, however short its entries are.
        box->setMinimumContentsLength(8);
    }
    edtFrom_ = ChapterBox("edtFrom", this);
    edtTo_ = ChapterBox("edtTo", this);
    btnUp_ = ArrowButton("btnUp", true, this);
    btnDown_ = ArrowButton("btnDown", false, this);
    btnUp1_ = ArrowButton("btnUp1", true, this);
    btnDown1_ = ArrowButton("btnDown1", false, this);

    // Row 0 holds the two label-and-chooser pairs in columns 0 to 3. Row 1 spans all four columns
    // with the chapter range. The chooser columns take any extra width.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("Audio:"), this), 0, 0);
    grid->addWidget(cmbAudioLanguage_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Subtitle:"), this), 0, 2);
    grid->addWidget(cmbSubtitle_, 0, 3);
    auto* chapters = new QHBoxLayout;
    chapters->addWidget(new QLabel(QStringLiteral("Rip Chapter from: "), this));
    chapters->addLayout(Spin(edtFrom_, btnUp_, btnDown_));
    chapters->addSpacing(6);
    chapters->addWidget(new QLabel(QStringLiteral("to"), this));
    chapters->addLayout(Spin(edtTo_, btnUp1_, btnDown1_));
    chapters->addStretch(1);
    grid->addLayout(chapters, 1, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // activated fires only on a user's choice, so the setCurrentIndex calls in Bind write nothing
    // into the record.
    connect(cmbAudioLanguage_, &QComboBox::activated, this, &TDvdTitlePanel::cmbAudioLanguageChange);
    connect(cmbSubtitle_, &QComboBox::activated, this, &TDvdTitlePanel::cmbSubtitleChange);
    connect(btnUp_, &QToolButton::clicked, this, &TDvdTitlePanel::btnUpClick);
    connect(btnDown_, &QToolButton::clicked, this, &TDvdTitlePanel::btnDownClick);
    connect(btnUp1_, &QToolButton::clicked, this, &TDvdTitlePanel::btnUp1Click);
    connect(btnDown1_, &QToolButton::clicked, this, &TDvdTitlePanel::btnDown1Click);
}

void TDvdTitlePanel::Bind(TlvFilesRecord* record, const QString& caption)
{
    record_ = record;
    setTitle(caption);
    // Old entries are cleared before the record is checked, so binding nullptr or a record without
    // chapters leaves an empty, disabled panel.
    cmbAudioLanguage_->clear();
    cmbSubtitle_->clear();
    edtFrom_->clear();
    edtTo_->clear();
    // A record counts as a title only when it has at least one chapter.
    const bool title = record && record->TitleInfo.ChapterCount > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{btnUp_, btnDown_, btnUp1_, btnDown1_}) {
        w->setEnabled(title);
    }
    if (!title) {
        cmbAudioLanguage_->setEnabled(false);
        cmbSubtitle_->setEnabled(false);
        return;
    }
    const TDVDTitleInfo& info = record->TitleInfo;
    // Entries stop at DVD_MAX_AUDIO, so each combo index matches its position in Audio.
    for (int a = 0; a < info.AudioCount && a < DVD_MAX_AUDIO; ++a) {
        cmbAudioLanguage_->addItem(QString::fromStdString(StreamEntryText(info.Audio[a].StreamID, info.Audio[a].Language)));
    }
    cmbAudioLanguage_->setEnabled(info.AudioCount > 0);
    if (info.AudioCount > 0) {
        // Example: an AudioIndex of -1 selects entry 0; an AudioIndex of 7 with 3 entries selects
        // entry 2.
        cmbAudioLanguage_->setCurrentIndex(record->AudioIndex < 0 ? 0 : std::min(record->AudioIndex, cmbAudioLanguage_->count() - 1));
    }
    for (int s = 0; s < info.SubtitleCount && s < DVD_MAX_SUBTITLES; ++s) {
        cmbSubtitle_->addItem(QString::fromStdString(StreamEntryText(info.Subtitle[s].StreamID, info.Subtitle[s].Name)));
    }
    cmbSubtitle_->addItem(QString::fromLatin1(NoSubtitleEntry));
    cmbSubtitle_->setEnabled(true);
    // No subtitle chosen (or an index out of range) shows "None", as the conversion takes it.
    const int none = cmbSubtitle_->count() - 1;
    // Example: with 2 subtitles the entries are 0, 1 and None at 2. A SubtitleIndex of 5 selects
    // None, and so does any record whose SubtitleID is 0.
    cmbSubtitle_->setCurrentIndex(record->SubtitleIndex < 0 || record->SubtitleID == 0 ? none
                                                                                       : std::min(record->SubtitleIndex, none));
    ShowChapters();
}

void TDvdTitlePanel::cmbAudioLanguageChange(int index)
{
    // The index is checked against both the title's audio count and the array bound before Audio
    // is read.
    if (!record_ || record_->TitleInfo.AudioCount <= 0 || index < 0 || index >= record_->TitleInfo.AudioCount ||
        index >= DVD_MAX_AUDIO) {
        return;
    }
    record_->AudioID = record_->TitleInfo.Audio[index].StreamID;
    record_->AudioIndex = index;
}

void TDvdTitlePanel::cmbSubtitleChange(int index)
{
    // When the title has no subtitles, choosing the lone None entry changes nothing in the record.
    if (!record_ || record_->TitleInfo.SubtitleCount <= 0 || index < 0) {
        return;
    }
    record_->SubtitleIndex = index;
    // The last entry, "None", asks for no subtitle stream.
    record_->SubtitleID = index < record_->TitleInfo.SubtitleCount && index < DVD_MAX_SUBTITLES
                              ? record_->TitleInfo.Subtitle[index].StreamID
                              : 0;
}

void TDvdTitlePanel::Step(TChapterStep step)
{
    // Without a bound record, a step does nothing.
    if (record_) {
        StepChapterRange(*record_, step);
        ShowChapters();
    }
}

void TDvdTitlePanel::ShowChapters()
{
    // Expects a bound record: Bind calls this only after its title check, and Step only when
    // record_ is set.
    edtFrom_->setText(QString::number(record_->FromChapter));
    edtTo_->setText(QString::number(record_->ToChapter));
}

} // namespace vek
