/*
 * Builds a dialog that shows a row's source video with a watermark preview beside three tabs of
 * controls: text, image and picture effects. The constructor creates the widgets and connects
 * them. The first show loads the record's values into the controls while `loading_` holds back
 * preview updates, then opens the source in the player. From then on, every control change goes
 * through `UpdatePreview` as a full `Controls()` snapshot into `preview_`. The player's hook runs
 * `preview_` over each frame while `hookOn_` is set. OK writes the controls and the preview's
 * positions into `record_`, and `done` closes the player.
 */
#include "app/ui/dialogs/TWaterMarkDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

#include "app/core/EditDialogTexts.h"
#include "app/core/TrimChoice.h"
#include "app/ui/bridge/QtString.h"
#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/bridge/TQtTextRenderer.h"
#include "app/ui/dialogs/EditPreviewParts.h"
#include "app/ui/start/ErrorGuard.h"
#include "app/ui/widgets/SpinBoxTyping.h"
#include "app/ui/widgets/TSelectionTrackBar.h"

namespace vek {

namespace {

// The platform's sixteen standard colours, 0x00BBGGRR, as a colour box lists them.
constexpr std::uint32_t Colours[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                     0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                     0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
// Runs parallel to `Colours`, entry by entry; the text page's colour box takes its item names from
// here.
const char* const ColourNames[] = {"Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal",   "Gray",
                                   "Silver", "Red",   "Lime",  "Yellow", "Blue", "Fuchsia", "Aqua", "White"};

// Unpacks 0x00BBGGRR with red in the low byte. For example, 0x0000FF gives red 255, green 0, blue
// 0, which is the "Red" entry.
QColor ToQColor(std::uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The inverse of `ToQColor`: packs red, green and blue back into 0x00BBGGRR and leaves the top
// byte 0.
std::uint32_t FromQColor(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// Builds a 16×12 colour chip for a combo item. Filling with the colour and then drawing a 15×11
// rect in a 1-pixel pen outlines the chip's outer pixels in gray, so light colours still show an
// edge.
QIcon Swatch(std::uint32_t colour)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(ToQColor(colour));
    QPainter painter(&pixmap);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

// Creates a horizontal slider with the given range. `ConnectControls` and `NewEffectPage` attach
// its signals later.
QSlider* NewSlider(const char* name, int min, int max, QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromUtf8(name));
    slider->setRange(min, max);
    return slider;
}

// Creates a read-only number box that starts at "0". Only slider connections write to it; the user
// cannot type into it.
QLineEdit* NewValueBox(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setReadOnly(true);
    box->setFixedWidth(40);
    return box;
}

// Creates the spin box paired with an effect slider, with the same range. `FormShow` later blocks
// typing into it.
QSpinBox* NewEffectBox(const char* name, int min, int max, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromUtf8(name));
    spin->setRange(min, max);
    return spin;
}

} // namespace

// Hands out the static colour table and writes its entry count through `count`, which must not be
// null.
const std::uint32_t* TWaterMarkDialog::ColourList(int* count)
{
    *count = static_cast<int>(std::size(Colours));
    return Colours;
}

// `hasRecord_` remembers whether a row was given, because `record_` holds a default record
// otherwise. `btnOkClick` and `FormShow` check it before storing or playing.
TWaterMarkDialog::TWaterMarkDialog(std::optional<TlvFilesRecord> record, TEditSource played, QWidget* parent)
    : QDialog(parent), record_(record.value_or(TlvFilesRecord{})), hasRecord_(record.has_value()),
      source_(std::move(played))
{
    setObjectName(QStringLiteral("frmWaterMark"));
    setWindowTitle(QStringLiteral("Water Mark"));
    // The renderer is made first because `preview_` keeps its raw pointer. The header declares
    // `textRenderer_` before `preview_`, so the preview is destroyed first.
    textRenderer_ = std::make_unique<TQtTextRenderer>();
    preview_ = std::make_unique<TWatermarkPreview>(textRenderer_.get());
    // The player is a child QObject of the dialog. It loads the AV library only if that has not
    // been loaded yet.
    player_ = new TPlayerController(this);
    if (!player_->AVLibLoaded()) {
        player_->LoadAVLib();
    }
    // The hook gets each decoded frame. It changes the picture in place only while `hookOn_` is
    // set: from `FileOpened` on, and off again in `ClosePlayer` and during `btnClearImageClick`.
    player_->SetHook([this](TBitmap& picture, qint64) {
        if (hookOn_) {
            preview_->Process(picture);
        }
    });

    QGroupBox* source = NewSourcePreview();
    suiPageControl1_ = new QTabWidget(this);
    suiPageControl1_->setObjectName(QStringLiteral("suiPageControl1"));
    // Tabs are added in the order text, image, effect. The image page is then made the visible
    // tab.
    NewTextPage();
    QWidget* imagePage = NewImagePage();
    NewEffectPage();
    suiPageControl1_->setCurrentWidget(imagePage);

    btnOk_ = NewButton("btnOk", "&Ok", this);
    btnCancel_ = NewButton("btnCancel", "&Cancel", this);
    btnOk_->setDefault(true);
    auto* top = new QHBoxLayout;
    top->addWidget(source, 1);
    top->addWidget(suiPageControl1_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    ConnectControls();
}

// Builds the left group: a 320×240 video panel, the seek bar, and a row holding the play and pause
// buttons and the time and length labels.
QGroupBox* TWaterMarkDialog::NewSourcePreview()
{
    // "Source Preview"
    auto* source = new QGroupBox(QStringLiteral("Source Preview"), this);
    source->setObjectName(QStringLiteral("grpSourcePreview"));
    imgPreview_ = NewVideoPanel(source, QSize(320, 240));
    trcPreview_ = new TSelectionTrackBar(source);
    trcPreview_->setObjectName(QStringLiteral("trcPreview"));
    spdBtnPlay_ = NewPlayButton("spdBtnPlay", "play", source);
    spdBtnPause_ = NewPlayButton("spdBtnPause", "pause", source);
    lblPTS_ = new QLabel(QStringLiteral("Play Time"), source);
    lblPTS_->setObjectName(QStringLiteral("lblPTS"));
    lblLength_ = new QLabel(QStringLiteral("Length"), source);
    lblLength_->setObjectName(QStringLiteral("lblLength"));
    auto* playRow = new QHBoxLayout;
    playRow->addWidget(spdBtnPlay_);
    playRow->addWidget(spdBtnPause_);
    playRow->addSpacing(8);
    playRow->addWidget(lblPTS_, 1);
    playRow->addWidget(lblLength_);
    auto* sourceLayout = new QVBoxLayout(source);
    sourceLayout->addWidget(imgPreview_, 1);
    sourceLayout->addWidget(trcPreview_);
    sourceLayout->addLayout(playRow);
    return source;
}

// Builds the "Add Text" tab. The colour box lists the sixteen `Colours`, each item carrying its
// colour as data, and ends with a data-less "Custom..." item. `SelectColour` and the colour box's
// handler rely on that last item being the only one without data.
void TWaterMarkDialog::NewTextPage()
{
    // "Add Text"
    auto* textPage = new QWidget(suiPageControl1_);
    textPage->setObjectName(QStringLiteral("tsText"));
    edtFont_ = new QLineEdit(textPage);
    edtFont_->setObjectName(QStringLiteral("edtFont"));
    suiFontCmb_ = new QFontComboBox(textPage);
    suiFontCmb_->setObjectName(QStringLiteral("suiFontCmb"));
    suiFontCmb_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    suiFontCmb_->setMinimumContentsLength(8);
    suiFontSizeCmb_ = new QComboBox(textPage);
    suiFontSizeCmb_->setObjectName(QStringLiteral("suiFontSizeCmb"));
    suiColorBoxcmb_ = new QComboBox(textPage);
    suiColorBoxcmb_->setObjectName(QStringLiteral("suiColorBoxcmb"));
    suiColorBoxcmb_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    suiColorBoxcmb_->setMinimumContentsLength(6);
    for (size_t i = 0; i < std::size(Colours); ++i) {
        suiColorBoxcmb_->addItem(Swatch(Colours[i]), QString::fromUtf8(ColourNames[i]), QVariant::fromValue(Colours[i]));
    }
    suiColorBoxcmb_->addItem(QStringLiteral("Custom..."));
    btnFont_ = NewButton("btnFont", "&Font...", textPage);
    suiChkBold_ = NewCheck("suiChkBold", "Bold", textPage);
    suiChkItalic_ = NewCheck("suiChkItalic", "Italic", textPage);
    suiChkUnderline_ = NewCheck("suiChkUnderline", "Underline", textPage);
    suiChkStrikeOut_ = NewCheck("suiChkStrikeOut", "StrikeOut", textPage);
    trcTextHoriz_ = NewSlider("trcTextHoriz", 0, 100, textPage);
    trcTextVert_ = NewSlider("trcTextVert", 0, 100, textPage);
    edtTextHoriz_ = NewValueBox("edtTextHoriz", textPage);
    edtTextVert_ = NewValueBox("edtTextVert", textPage);
    btnClearText_ = NewButton("btnClearText", "Clear Text", textPage);
    auto* textGrid = new QGridLayout(textPage);
    // `r` counts grid rows; each `r++` ends a row, so the stretch row goes below the last control.
    int r = 0;
    textGrid->addWidget(edtFont_, r++, 0, 1, 4);
    textGrid->addWidget(new QLabel(QStringLiteral("Font:"), textPage), r, 0);
    textGrid->addWidget(suiFontCmb_, r, 1, 1, 2);
    textGrid->addWidget(btnFont_, r++, 3);
    textGrid->addWidget(new QLabel(QStringLiteral("Font Size:"), textPage), r, 0);
    textGrid->addWidget(suiFontSizeCmb_, r, 1);
    textGrid->addWidget(new QLabel(QStringLiteral("Font Color:"), textPage), r, 2);
    textGrid->addWidget(suiColorBoxcmb_, r++, 3);
    auto* styles = new QGridLayout;
    styles->addWidget(suiChkBold_, 0, 0);
    styles->addWidget(suiChkItalic_, 0, 1);
    styles->addWidget(suiChkUnderline_, 1, 0);
    styles->addWidget(suiChkStrikeOut_, 1, 1);
    textGrid->addWidget(new QLabel(QStringLiteral("Font Style:"), textPage), r, 0);
    textGrid->addLayout(styles, r++, 1, 1, 3);
    textGrid->addWidget(new QLabel(QStringLiteral("Horizontal Position:"), textPage), r, 0);
    textGrid->addWidget(trcTextHoriz_, r, 1, 1, 2);
    auto* hBox = new QHBoxLayout;
    hBox->addWidget(edtTextHoriz_);
    hBox->addWidget(new QLabel(QStringLiteral("%"), textPage));
    textGrid->addLayout(hBox, r++, 3);
    textGrid->addWidget(new QLabel(QStringLiteral("Vertical Position:"), textPage), r, 0);
    textGrid->addWidget(trcTextVert_, r, 1, 1, 2);
    auto* vBox = new QHBoxLayout;
    vBox->addWidget(edtTextVert_);
    vBox->addWidget(new QLabel(QStringLiteral("%"), textPage));
    textGrid->addLayout(vBox, r++, 3);
    textGrid->addWidget(btnClearText_, r++, 3);
    textGrid->setRowStretch(r, 1);
    suiPageControl1_->addTab(textPage, QStringLiteral("Add Text"));
}

// Builds the "Add Image" tab. Position sliders run 0–100 (shown with a "%" label), and the
// transparency slider runs 0–255 with no unit.
QWidget* TWaterMarkDialog::NewImagePage()
{
    // "Add Image"
    auto* imagePage = new QWidget(suiPageControl1_);
    imagePage->setObjectName(QStringLiteral("tsImage"));
    edtAddImage_ = new QLineEdit(imagePage);
    edtAddImage_->setObjectName(QStringLiteral("edtAddImage"));
    edtAddImage_->setReadOnly(true);
    btnBrows_ = NewButton("btnBrows", "&Browse...", imagePage);
    trcImageHoriz_ = NewSlider("trcImageHoriz", 0, 100, imagePage);
    trcImageVert_ = NewSlider("trcImageVert", 0, 100, imagePage);
    edtImageHoriz_ = NewValueBox("edtImageHoriz", imagePage);
    edtImageVert_ = NewValueBox("edtImageVert", imagePage);
    trcImageAlpha_ = NewSlider("trcImageAlpha", 0, 255, imagePage);
    edtImageAlpha_ = NewValueBox("edtImageAlpha", imagePage);
    rbTransparent1_ = new QRadioButton(QStringLiteral("Transparent style 1"), imagePage);
    rbTransparent1_->setObjectName(QStringLiteral("rbTransparent1"));
    rbTransparent2_ = new QRadioButton(QStringLiteral("Transparent style 2"), imagePage);
    rbTransparent2_->setObjectName(QStringLiteral("rbTransparent2"));
    btnClearImage_ = NewButton("btnClearImage", "Clear Image", imagePage);
    auto* imageGrid = new QGridLayout(imagePage);
    int r = 0;
    imageGrid->addWidget(new QLabel(QStringLiteral("Image:"), imagePage), r, 0);
    imageGrid->addWidget(edtAddImage_, r, 1, 1, 2);
    imageGrid->addWidget(btnBrows_, r++, 3);
    // Lays out one caption/slider/value-box row at grid row `r` and moves `r` on to the next row.
    auto addSlider = [&](const char* caption, QSlider* slider, QLineEdit* box, const char* unit) {
        imageGrid->addWidget(new QLabel(QString::fromUtf8(caption), imagePage), r, 0);
        imageGrid->addWidget(slider, r, 1, 1, 2);
        auto* boxRow = new QHBoxLayout;
        boxRow->addWidget(box);
        boxRow->addWidget(new QLabel(QString::fromUtf8(unit), imagePage));
        imageGrid->addLayout(boxRow, r++, 3);
    };
    addSlider("Horizontal Position:", trcImageHoriz_, edtImageHoriz_, "%");
    addSlider("Vertical Position:", trcImageVert_, edtImageVert_, "%");
    addSlider("Transparence:", trcImageAlpha_, edtImageAlpha_, "");
    imageGrid->addWidget(rbTransparent1_, r++, 1, 1, 3);
    imageGrid->addWidget(rbTransparent2_, r++, 1, 1, 3);
    imageGrid->addWidget(btnClearImage_, r++, 3);
    imageGrid->setRowStretch(r, 1);
    suiPageControl1_->addTab(imagePage, QStringLiteral("Add Image"));
    return imagePage;
}

// Builds the "Effect" tab. Each effect slider is tied to a spin box of equal range: brightness and
// saturation 0–512, contrast −100–100, exposure −255–512.
void TWaterMarkDialog::NewEffectPage()
{
    // "Effect"
    auto* effectPage = new QWidget(suiPageControl1_);
    effectPage->setObjectName(QStringLiteral("tsEffect"));
    trcBrightness_ = NewSlider("trcBrightness", 0, 512, effectPage);
    spedtBrightness_ = NewEffectBox("spedtBrightness", 0, 512, effectPage);
    trcContrast_ = NewSlider("trcContrast", -100, 100, effectPage);
    spedtContrast_ = NewEffectBox("spedtContrast", -100, 100, effectPage);
    trcSaturation_ = NewSlider("trcSaturation", 0, 512, effectPage);
    spedtSaturation_ = NewEffectBox("spedtSaturation", 0, 512, effectPage);
    trcExposure_ = NewSlider("trcExposure", -255, 512, effectPage);
    spedtExposure_ = NewEffectBox("spedtExposure", -255, 512, effectPage);
    chkProcessText_ = NewCheck("chkProcessText", "Process  Added Text", effectPage);
    chkProcessImage_ = NewCheck("chkProcessImage", "Process  Added Image", effectPage);
    btnReset_ = NewButton("btnReset", "Reset", effectPage);
    auto* effectGrid = new QGridLayout(effectPage);
    int r = 0;
    const std::tuple<const char*, QSlider*, QSpinBox*> effects[] = {
        {"Brightness:", trcBrightness_, spedtBrightness_},
        {"Contrast:", trcContrast_, spedtContrast_},
        {"Saturation:", trcSaturation_, spedtSaturation_},
        {"Exposure:", trcExposure_, spedtExposure_},
    };
    for (const auto& [caption, slider, spin] : effects) {
        effectGrid->addWidget(new QLabel(QString::fromUtf8(caption), effectPage), r, 0);
        effectGrid->addWidget(slider, r, 1);
        effectGrid->addWidget(spin, r++, 2);
        // The two-way link does not loop, because Qt's `setValue` emits `valueChanged` only when
        // the value actually changes.
        connect(slider, &QSlider::valueChanged, spin, &QSpinBox::setValue);
        connect(spin, &QSpinBox::valueChanged, slider, &QSlider::setValue);
        // Only the slider triggers the preview. A spin-box edit reaches the preview through the
        // slider it sets, so each change updates the preview once.
        connect(slider, &QSlider::valueChanged, this, [this] { UpdatePreview(); });
    }
    effectGrid->addWidget(chkProcessText_, r, 0, 1, 2);
    effectGrid->addWidget(btnReset_, r++, 2);
    effectGrid->addWidget(chkProcessImage_, r++, 0, 1, 2);
    effectGrid->setRowStretch(r, 1);
    suiPageControl1_->addTab(effectPage, QStringLiteral("Effect"));
}

// Wires the player signals, the seek bar, and every control to its handler. Most control changes
// end in `UpdatePreview`.
void TWaterMarkDialog::ConnectControls()
{
    connect(player_, &TPlayerController::fileOpened, this, [this](qint64 d, int, int) { FileOpened(d); });
    connect(player_, &TPlayerController::positionChanged, this,
            [this](qint64 p) { lblPTS_->setText(QStringLiteral("Time:    ") + Q(LongTimeText(p))); });
    connect(player_, &TPlayerController::stateChanged, this, [this](int s) { StateChanged(s); });
    connect(trcPreview_, &TSelectionTrackBar::leftReleased, this, [this](int position) {
        // `TrackTime` turns the released bar position into a source time, using the bar's maximum
        // and `SourceDuration`. `SourceDuration` stays 0 until `FileOpened` sets it.
        player_->Seek(0, false, TrackTime(position, trcPreview_->maximum(), SourceDuration));
    });
    connect(spdBtnPlay_, &QToolButton::clicked, this, Guarded(this, &TWaterMarkDialog::spdBtnPlayClick));
    connect(spdBtnPause_, &QToolButton::clicked, this, Guarded(this, &TWaterMarkDialog::spdBtnPauseClick));

    connect(edtFont_, &QLineEdit::textChanged, this, [this] { TextChanged(); });
    connect(suiFontCmb_, &QFontComboBox::currentFontChanged, this, [this] { FontChoiceChanged(); });
    connect(suiFontSizeCmb_, &QComboBox::currentIndexChanged, this, [this] { FontChoiceChanged(); });
    // Only the "Custom..." item has null data. The colour dialog opens with the current colour.
    // Cancelling returns an invalid colour, and then colour 0, the first list entry, is selected.
    connect(suiColorBoxcmb_, &QComboBox::activated, this, [this](int index) {
        if (suiColorBoxcmb_->itemData(index).isNull()) { // "Custom...": the platform's colour dialog
            const QColor chosen = QColorDialog::getColor(ToQColor(SelectedColour()), this);
            SelectColour(chosen.isValid() ? FromQColor(chosen) : 0);
        }
        FontChoiceChanged();
    });
    for (QCheckBox* box : {suiChkBold_, suiChkItalic_, suiChkUnderline_, suiChkStrikeOut_}) {
        connect(box, &QCheckBox::toggled, this, [this] { StyleChanged(); });
    }
    connect(btnFont_, &QPushButton::clicked, this, Guarded(this, &TWaterMarkDialog::btnFontClick));
    const std::pair<QSlider*, QLineEdit*> positions[] = {{trcTextHoriz_, edtTextHoriz_},
                                                         {trcTextVert_, edtTextVert_},
                                                         {trcImageHoriz_, edtImageHoriz_},
                                                         {trcImageVert_, edtImageVert_},
                                                         {trcImageAlpha_, edtImageAlpha_}};
    for (const auto& [slider, box] : positions) {
        // Structured bindings cannot be captured by name, so `box` is copied into the lambda. Each
        // slider writes its value into its box before the preview updates.
        connect(slider, &QSlider::valueChanged, this, [this, box = box](int value) {
            box->setText(QString::number(value));
            UpdatePreview();
        });
    }
    connect(btnClearText_, &QPushButton::clicked, this, Guarded(this, &TWaterMarkDialog::btnClearTextClick));
    connect(edtAddImage_, &QLineEdit::textChanged, this, [this] { ImagePathChanged(); });
    connect(btnBrows_, &QPushButton::clicked, this, Guarded(this, &TWaterMarkDialog::btnBrowsClick));
    // Only the first radio button is connected. Both share `imagePage` and are auto-exclusive, so
    // checking either one toggles the first, and that update covers both.
    connect(rbTransparent1_, &QRadioButton::toggled, this, [this] { UpdatePreview(); });
    connect(btnClearImage_, &QPushButton::clicked, this, Guarded(this, &TWaterMarkDialog::btnClearImageClick));
    connect(chkProcessText_, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    connect(chkProcessImage_, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    connect(btnReset_, &QPushButton::clicked, this, Guarded(this, &TWaterMarkDialog::btnResetClick));
    connect(btnOk_, &QPushButton::clicked, this, Guarded(this, &TWaterMarkDialog::btnOkClick));
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

TWaterMarkDialog::~TWaterMarkDialog() { ClosePlayer(); }

// Turns the hook off before closing, so no frame is processed while the player shuts down. It runs
// from both `done` and the destructor.
void TWaterMarkDialog::ClosePlayer()
{
    hookOn_ = false;
    player_->Close(true);
}

void TWaterMarkDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // `shown_` limits `FormShow` to the first show, so later shows do not reload the record over
    // the user's edits.
    if (!shown_) {
        shown_ = true;
        Guarded([this] { FormShow(); })();
    }
}

void TWaterMarkDialog::FormShow()
{
    resize(ShownSize());
    for (QSpinBox* spin : {spedtBrightness_, spedtContrast_, spedtSaturation_, spedtExposure_}) {
        DisableTyping(spin);
    }
    // While `loading_` is set, `UpdatePreview` and the font part of `FontChoiceChanged` do
    // nothing. The many change signals fired while the controls fill therefore never send a
    // half-loaded state to the preview.
    loading_ = true;
    suiFontSizeCmb_->clear();
    // The size box lists 7 through 70, which is 64 items, so index 0 is "7": the same fallback
    // size `Controls` uses.
    for (int size = 7; size <= 70; ++size) {
        suiFontSizeCmb_->addItem(QString::number(size));
    }
    const TlvFilesRecord& record = record_;
    const TWatermarkControls c = ControlsOf(record);
    trcTextHoriz_->setValue(c.TextHorizPos);
    trcTextVert_->setValue(c.TextVertPos);
    trcImageHoriz_->setValue(c.ImageHorizPos);
    trcImageVert_->setValue(c.ImageVertPos);
    trcImageAlpha_->setValue(c.ImageAlpha);
    (c.TransparentStyle == 1 ? rbTransparent1_ : rbTransparent2_)->setChecked(true);
    trcBrightness_->setValue(c.Brightness);
    trcContrast_->setValue(c.Contrast);
    trcSaturation_->setValue(c.Saturation);
    trcExposure_->setValue(c.Exposure);
    chkProcessText_->setChecked(c.ProcessText);
    chkProcessImage_->setChecked(c.ProcessImage);
    if (!c.Text.empty()) {
        edtFont_->setText(Q(c.Text));
        const QFont font = FontOf(c.Font);
        suiFontCmb_->setCurrentFont(font);
        suiFontSizeCmb_->setCurrentText(QString::number(c.Font.Size));
        SelectColour(c.Font.Color);
        suiChkBold_->setChecked((c.Font.Style & fsBold) != 0);
        suiChkItalic_->setChecked((c.Font.Style & fsItalic) != 0);
        suiChkUnderline_->setChecked((c.Font.Style & fsUnderline) != 0);
        suiChkStrikeOut_->setChecked((c.Font.Style & fsStrikeOut) != 0);
    } else {
        suiFontCmb_->setCurrentIndex(0);
        suiFontSizeCmb_->setCurrentIndex(0);
        suiColorBoxcmb_->setCurrentIndex(0);
    }
    if (!c.Image.empty()) {
        edtAddImage_->setText(Q(c.Image));
        trcImageAlpha_->setValue(c.ImageAlpha);
    }
    loading_ = false;
    // These are called directly after `loading_` clears because their signals fired while it was
    // still set. They enable or disable the position sliders and apply the font to the text box.
    TextChanged();
    ImagePathChanged();
    // The crop comes straight from the record, so the preview can outline the row's crop area.
    preview_->SetCrop(record.CropTop, record.CropLeft, record.CropBottom, record.CropRight);
    UpdatePreview();

    // Without a row or the AV library, the dialog still works as an editor but plays nothing.
    if (!hasRecord_ || !player_->AVLibLoaded()) {
        return;
    }
    // If the panel cannot open the source, the title and buttons stay as built.
    if (!OpenInPanel(*player_, imgPreview_, source_.InputName)) {
        return;
    }
    spdBtnPlay_->setEnabled(false);
    spdBtnPause_->setEnabled(true);
    setWindowTitle(Q(WatermarkCaption(source_.SourceName)));
}

void TWaterMarkDialog::FileOpened(qint64 duration)
{
    // Frames get processed only from here on, once a source is open. The duration feeds the
    // seek-bar mapping and the length label.
    hookOn_ = true;
    SourceDuration = duration;
    lblLength_->setText(QStringLiteral("Duration:    ") + Q(LongTimeText(duration)));
    lblPTS_->setText(QStringLiteral("0.0"));
    ResetSeekBar(trcPreview_, duration);
}

void TWaterMarkDialog::StateChanged(int state)
{
    // Only the end-of-playback state is handled. Every other state change is ignored.
    if (state != psEnd) {
        return;
    }
    ShowPlaybackEnd(*player_, spdBtnPlay_, spdBtnPause_, trcPreview_);
}

void TWaterMarkDialog::spdBtnPlayClick()
{
    ResumeFromButtons(*player_, spdBtnPlay_, spdBtnPause_, trcPreview_);
}

void TWaterMarkDialog::spdBtnPauseClick()
{
    PauseFromButtons(*player_, spdBtnPlay_, spdBtnPause_);
}

void TWaterMarkDialog::SelectColour(std::uint32_t colour)
{
    // The colour is found by its data. A colour missing from the list, such as 0x123456, is
    // inserted just before "Custom..." with the name "#563412" from `QColor::name`. Selecting it
    // again finds that item, so it is not added twice.
    int index = suiColorBoxcmb_->findData(QVariant::fromValue(colour));
    if (index < 0) {
        // A colour of its own goes before "Custom...".
        index = suiColorBoxcmb_->count() - 1;
        suiColorBoxcmb_->insertItem(index, Swatch(colour), ToQColor(colour).name(), QVariant::fromValue(colour));
    }
    suiColorBoxcmb_->setCurrentIndex(index);
}

std::uint32_t TWaterMarkDialog::SelectedColour() const
{
    const QVariant data = suiColorBoxcmb_->currentData();
    // Null data means "Custom..." is current or the box is empty, and both read as colour 0.
    return data.isNull() ? 0 : data.value<std::uint32_t>();
}

void TWaterMarkDialog::TextChanged()
{
    // Empty text disables the text position sliders. Non-empty text re-applies the font so the box
    // shows the chosen family, size and colour.
    const bool empty = edtFont_->text().isEmpty();
    trcTextHoriz_->setEnabled(!empty);
    trcTextVert_->setEnabled(!empty);
    if (!empty) {
        FontChoiceChanged();
    }
    UpdatePreview();
}

void TWaterMarkDialog::FontChoiceChanged()
{
    // While loading, or with no text, the box keeps its font, and only the preview is refreshed
    // (and `UpdatePreview` itself skips while loading).
    if (loading_ || edtFont_->text().isEmpty()) {
        UpdatePreview();
        return;
    }
    QFont font = edtFont_->font();
    font.setFamily(suiFontCmb_->currentFont().family());
    bool ok = false;
    const int size = suiFontSizeCmb_->currentText().toInt(&ok);
    // A size that is not a positive integer falls back to 7, the smallest listed size. `Controls`
    // uses the same rule, so the box and the preview agree.
    font.setPointSize(ok && size > 0 ? size : 7);
    edtFont_->setFont(font);
    QPalette text = edtFont_->palette();
    text.setColor(QPalette::Text, ToQColor(SelectedColour()));
    edtFont_->setPalette(text);
    UpdatePreview();
}

// Applies the four style boxes to the text box's font. It is not gated by `loading_`, so it also
// runs while `FormShow` and `btnFontClick` set the boxes.
void TWaterMarkDialog::StyleChanged()
{
    QFont font = edtFont_->font();
    font.setBold(suiChkBold_->isChecked());
    font.setItalic(suiChkItalic_->isChecked());
    font.setUnderline(suiChkUnderline_->isChecked());
    font.setStrikeOut(suiChkStrikeOut_->isChecked());
    edtFont_->setFont(font);
    UpdatePreview();
}

void TWaterMarkDialog::ImagePathChanged()
{
    const bool empty = edtAddImage_->text().isEmpty();
    trcImageHoriz_->setEnabled(!empty);
    trcImageVert_->setEnabled(!empty);
    UpdatePreview();
}

// Takes a full snapshot of every control. The style is a bit mask of the four `fs` flags: Bold
// with Italic gives `fsBold | fsItalic`. The transparency style is 1 when the first radio button
// is checked, 2 otherwise.
TWatermarkControls TWaterMarkDialog::Controls() const
{
    TWatermarkControls c;
    c.Text = edtFont_->text().toStdString();
    bool ok = false;
    const int size = suiFontSizeCmb_->currentText().toInt(&ok);
    c.Font.Name = suiFontCmb_->currentFont().family().toStdString();
    c.Font.Size = ok && size > 0 ? size : 7;
    c.Font.Color = SelectedColour();
    c.Font.Style = static_cast<std::uint8_t>(
        (suiChkBold_->isChecked() ? fsBold : 0) | (suiChkItalic_->isChecked() ? fsItalic : 0) |
        (suiChkUnderline_->isChecked() ? fsUnderline : 0) | (suiChkStrikeOut_->isChecked() ? fsStrikeOut : 0));
    c.TextHorizPos = trcTextHoriz_->value();
    c.TextVertPos = trcTextVert_->value();
    c.Image = edtAddImage_->text().toStdString();
    c.ImageHorizPos = trcImageHoriz_->value();
    c.ImageVertPos = trcImageVert_->value();
    c.ImageAlpha = trcImageAlpha_->value();
    c.TransparentStyle = rbTransparent1_->isChecked() ? 1 : 2;
    c.Brightness = trcBrightness_->value();
    c.Contrast = trcContrast_->value();
    c.Saturation = trcSaturation_->value();
    c.Exposure = trcExposure_->value();
    c.ProcessText = chkProcessText_->isChecked();
    c.ProcessImage = chkProcessImage_->isChecked();
    return c;
}

void TWaterMarkDialog::UpdatePreview()
{
    // The snapshot is sent whole and only after loading ends, so the preview never sees a mix of
    // old and new values.
    if (!loading_) {
        preview_->SetControls(Controls());
    }
}

void TWaterMarkDialog::btnFontClick()
{
    bool chosen = false;
    // The font dialog opens on the font the controls currently describe.
    QFont start = FontOf(Controls().Font);
    const QFont font = QFontDialog::getFont(&chosen, start, this, QStringLiteral("Font"));
    if (!chosen) {
        return;
    }
    // `loading_` holds back the size and family signals while the controls are set. `StyleChanged`
    // and `FontChoiceChanged` at the end then apply the result once.
    loading_ = true;
    suiFontCmb_->setCurrentFont(font);
    // Fonts sized in pixels report a point size of −1, so they fall back to 7. A size outside
    // 7–70, such as 72, is appended to the box so it can be selected.
    const QString size = QString::number(font.pointSize() > 0 ? font.pointSize() : 7);
    if (suiFontSizeCmb_->findText(size) < 0) {
        suiFontSizeCmb_->addItem(size);
    }
    suiFontSizeCmb_->setCurrentText(size);
    suiChkBold_->setChecked(font.bold());
    suiChkItalic_->setChecked(font.italic());
    suiChkUnderline_->setChecked(font.underline());
    suiChkStrikeOut_->setChecked(font.strikeOut());
    loading_ = false;
    StyleChanged();
    FontChoiceChanged();
}

void TWaterMarkDialog::btnBrowsClick()
{
    // A cancelled file dialog returns an empty name, and that leaves the current image unchanged.
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Bitmap files (*.bmp)"));
    if (!file.isEmpty()) {
        edtAddImage_->setText(file);
    }
}

void TWaterMarkDialog::btnClearTextClick()
{
    // Clearing the text fires `TextChanged`, which disables the text sliders. The boxes are set to
    // "0" explicitly because a slider already at 0 emits no change signal.
    edtFont_->clear();
    preview_->ClearTextPosition();
    trcTextHoriz_->setValue(0);
    trcTextVert_->setValue(0);
    edtTextHoriz_->setText(QStringLiteral("0"));
    edtTextVert_->setText(QStringLiteral("0"));
}

void TWaterMarkDialog::btnClearImageClick()
{
    // The hook stays off while the image fields are cleared, so no frame uses a half-cleared image
    // setup. Transparency goes back to 125.
    hookOn_ = false;
    edtAddImage_->clear();
    preview_->ClearImagePosition();
    trcImageHoriz_->setValue(0);
    trcImageVert_->setValue(0);
    trcImageAlpha_->setValue(125);
    hookOn_ = true;
}

void TWaterMarkDialog::btnResetClick()
{
    // Sets brightness and saturation 255 and contrast and exposure 0. The spin boxes follow
    // through their links, and each slider change refreshes the preview.
    trcBrightness_->setValue(255);
    trcContrast_->setValue(0);
    trcSaturation_->setValue(255);
    trcExposure_->setValue(0);
    chkProcessText_->setChecked(false);
    chkProcessImage_->setChecked(false);
}

void TWaterMarkDialog::btnOkClick()
{
    // Without a row there is nothing to store, and OK only closes. Otherwise the control values
    // and the preview's positions are written into `record_`.
    if (hasRecord_) {
        StoreWatermark(Controls(), preview_->Positions(), record_);
    }
    accept();
}

void TWaterMarkDialog::done(int result)
{
    // The player is closed before the dialog ends, so no frame reaches the preview once it has
    // been accepted or rejected.
    ClosePlayer();
    QDialog::done(result);
}

} // namespace vek
