// The watermark dialog on a real clip: the controls it shows for a row, the preview frames it
// runs through the picture chain, what OK stores, and conversions of the row: the text and
// the image where they were placed, neutral settings leaving the pictures alone, and a
// brighter picture for a higher brightness.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "app/core/picture/BitmapFile.h"
#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/dialogs/TWaterMarkDialog.h"
#include "app/ui/widgets/TVideoSurface.h"
#include "tests/ui/EditDialogSupport.h"

namespace vektest {
namespace {

using vek::TWaterMarkDialog;

// Averages luma over every pixel with the 0.299, 0.587 and 0.114 weights on red, green and blue;
// for example, an all-white picture gives 255.
double MeanLuma(const TFixturePicture& p)
{
    double sum = 0;
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            const auto c = p.Pixel(x, y);
            sum += 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
        }
    return sum / (p.Width * p.Height);
}

class WaterMarkDialogTest : public EditDialogTest {
protected:
    // A solid blue image file of 40 x 30.
    std::string BlueImage()
    {
        // Builds the logo in memory as 3 bytes per pixel, blue first in each pixel (the order
        // these writes use), then saves it; each call writes the same path in the test directory.
        vek::TBitmap image(40, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                std::uint8_t* p = image.ScanLine(y) + x * 3;
                p[0] = 255; // blue
                p[1] = 0;
                p[2] = 0;
            }
        const std::string path = (dir_ / "logo.bmp").string();
        // EXPECT rather than ASSERT: a failed save is recorded, but the path is still returned so
        // the caller goes on and fails on its own checks.
        EXPECT_TRUE(vek::SaveBitmapFile(image, path));
        return path;
    }
    // Waits until the preview has run the chain on two more frames (the current values).
    void WaitForFrames(const TWaterMarkDialog& dialog)
    {
        // Takes the count first and waits for two more frames: the first may have started before
        // the latest control change, so only the second is sure to use the current values. The
        // ASSERT inside this helper stops only the helper, not the calling test.
        const std::int64_t seen = dialog.Preview().FramesProcessed();
        ASSERT_TRUE(RunUntil([&] { return dialog.Preview().FramesProcessed() >= seen + 2; }));
    }
};

// Checks the controls a row maps to, the fixed ranges of the sliders, and then what Reset and OK
// store.
TEST_F(WaterMarkDialogTest, ShowsTheRowsValuesAndTheRangesOfItsControls)
{
    const std::string clip = Clip("values.mp4", 1.0);
    vek::TlvFilesRecord row;
    row.SourceFile = clip;
    row.WatermarkText = "Hello";
    row.WatermarkFont = {"DejaVu Sans", 14, 0x0000FF, vek::fsBold | vek::fsUnderline};
    row.TextHorizPos = 30;
    // A negative image position appears as 0 on the slider (checked below), not as -4.
    row.ImageVertPos = -4;
    row.ImageAlpha = 90;
    row.TransparentStyle = 2;
    row.Brightness = 300;
    row.Exposure = -20;
    row.ProcessImage = true;
    TWaterMarkDialog dialog(row, vek::EditSourceOf(row, ""));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Water Mark  ") + QString::fromStdString(clip));
    // The dialog opens at its fixed size, whatever size the window manager would choose.
    EXPECT_EQ(dialog.size(), TWaterMarkDialog::ShownSize());
    EXPECT_EQ(dialog.suiPageControl1()->tabText(dialog.suiPageControl1()->currentIndex()), QStringLiteral("Add Image"));
    EXPECT_EQ(dialog.edtFont()->text(), QStringLiteral("Hello"));
    EXPECT_EQ(dialog.suiFontSizeCmb()->currentText(), QStringLiteral("14"));
    // The size list runs from 7 to 70 points; the first entry is what an empty selection falls
    // back to (see below).
    EXPECT_EQ(dialog.suiFontSizeCmb()->itemText(0), QStringLiteral("7"));
    EXPECT_EQ(dialog.suiFontSizeCmb()->itemText(dialog.suiFontSizeCmb()->count() - 1), QStringLiteral("70"));
    EXPECT_EQ(dialog.SelectedColour(), 0x0000FFu);
    EXPECT_TRUE(dialog.suiChkBold()->isChecked());
    EXPECT_FALSE(dialog.suiChkItalic()->isChecked());
    EXPECT_TRUE(dialog.suiChkUnderline()->isChecked());
    EXPECT_EQ(dialog.edtFont()->font().pointSize(), 14);
    EXPECT_TRUE(dialog.edtFont()->font().bold());
    EXPECT_EQ(dialog.trcTextHoriz()->value(), 30);
    EXPECT_EQ(dialog.edtTextHoriz()->text(), QStringLiteral("30"));
    EXPECT_EQ(dialog.trcImageVert()->value(), 0);
    EXPECT_EQ(dialog.trcImageAlpha()->value(), 90);
    EXPECT_TRUE(dialog.rbTransparent2()->isChecked());
    EXPECT_EQ(dialog.spedtBrightness()->value(), 300);
    EXPECT_EQ(dialog.trcExposure()->value(), -20);
    EXPECT_TRUE(dialog.chkProcessImage()->isChecked());
    // The image sliders stay disabled while the row has no image file; the text sliders are
    // enabled because the row has text.
    EXPECT_FALSE(dialog.trcImageHoriz()->isEnabled()); // no image yet
    EXPECT_TRUE(dialog.trcTextHoriz()->isEnabled());
    struct TRange {
        QSlider* Slider;
        int Min, Max;
    };
    // Each slider's range is checked by object name, so a failure names the control.
    for (const TRange& r : {TRange{dialog.trcTextHoriz(), 0, 100}, TRange{dialog.trcImageAlpha(), 0, 255},
                            TRange{dialog.trcBrightness(), 0, 512}, TRange{dialog.trcContrast(), -100, 100},
                            TRange{dialog.trcSaturation(), 0, 512}, TRange{dialog.trcExposure(), -255, 512}}) {
        EXPECT_EQ(r.Slider->minimum(), r.Min) << r.Slider->objectName().toStdString();
        EXPECT_EQ(r.Slider->maximum(), r.Max) << r.Slider->objectName().toStdString();
    }
    // The contrast spin box's line edit is read-only, so its value changes only through the
    // arrows.
    EXPECT_TRUE(dialog.spedtContrast()->findChild<QLineEdit*>()->isReadOnly()); // arrows only

    // Reset, then OK: the neutral values.
    dialog.suiPageControl1()->setCurrentIndex(2);
    // Reset sets brightness and saturation to 255, contrast and exposure to 0, and unticks process
    // image, as the checks after OK confirm. The transparency style keeps the row's 2.
    QTest::mouseClick(dialog.btnReset(), Qt::LeftButton);
    EXPECT_EQ(dialog.spedtBrightness()->value(), 255);
    EXPECT_EQ(dialog.spedtSaturation()->value(), 255);
    EXPECT_FALSE(dialog.chkProcessImage()->isChecked());
    // An empty size list gives size 7.
    dialog.suiFontSizeCmb()->setCurrentIndex(-1);
    // With no size selected (index -1), OK stores 7, the list's first entry.
    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    EXPECT_EQ(dialog.Record().Brightness, 255);
    EXPECT_EQ(dialog.Record().Contrast, 0);
    EXPECT_EQ(dialog.Record().Saturation, 255);
    EXPECT_EQ(dialog.Record().Exposure, 0);
    EXPECT_EQ(dialog.Record().WatermarkFont.Size, 7);
    EXPECT_EQ(dialog.Record().TransparentStyle, 2);
}

// Clearing the image or the text resets its own controls and disables its position sliders; Cancel
// then leaves the record as it was.
TEST_F(WaterMarkDialogTest, ClearImageAndClearText)
{
    const std::string clip = Clip("clear.mp4", 1.0);
    vek::TlvFilesRecord row;
    row.SourceFile = clip;
    row.WatermarkText = "x";
    row.WatermarkImage = BlueImage();
    row.ImageHorizPos = 40;
    row.ImageAlpha = 200;
    TWaterMarkDialog dialog(row, vek::EditSourceOf(row, ""));
    dialog.show();
    EXPECT_TRUE(dialog.trcImageHoriz()->isEnabled());
    QTest::mouseClick(dialog.btnClearImage(), Qt::LeftButton);
    EXPECT_TRUE(dialog.edtAddImage()->text().isEmpty());
    // Clearing sets the image alpha back to 125, not to the row's 200.
    EXPECT_EQ(dialog.trcImageAlpha()->value(), 125);
    EXPECT_EQ(dialog.trcImageHoriz()->value(), 0);
    EXPECT_FALSE(dialog.trcImageHoriz()->isEnabled());
    dialog.suiPageControl1()->setCurrentIndex(0);
    QTest::mouseClick(dialog.btnClearText(), Qt::LeftButton);
    EXPECT_TRUE(dialog.edtFont()->text().isEmpty());
    EXPECT_EQ(dialog.edtTextHoriz()->text(), QStringLiteral("0"));
    EXPECT_FALSE(dialog.trcTextHoriz()->isEnabled());
    QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    EXPECT_EQ(dialog.Record().WatermarkText, "x"); // Cancel stores nothing
}

// Nothing to play here: the row has no source file, yet the font controls still follow the font
// dialog.
TEST_F(WaterMarkDialogTest, TheFontDialogSetsFontSizeAndStyle)
{
    vek::TlvFilesRecord row;
    TWaterMarkDialog dialog(row, vek::EditSourceOf(row, "")); // nothing to play: the controls work all the same
    dialog.show();
    dialog.suiPageControl1()->setCurrentIndex(0);
    dialog.edtFont()->setText(QStringLiteral("Abc"));
    // The handler runs on the next modal window, which the Font button opens. It sets a 33-point
    // italic font and accepts, so the dialog reads the choice back as if the user had made it.
    TOnNextModal choose([&](QWidget* modal) {
        auto* fonts = qobject_cast<QFontDialog*>(modal);
        ASSERT_NE(fonts, nullptr);
        QFont font(QStringLiteral("DejaVu Sans"), 33);
        font.setItalic(true);
        fonts->setCurrentFont(font);
        QMetaObject::invokeMethod(fonts, "accept");
    });
    QTest::mouseClick(dialog.btnFont(), Qt::LeftButton);
    ASSERT_EQ(choose.Seen(), 1);
    EXPECT_EQ(dialog.suiFontSizeCmb()->currentText(), QStringLiteral("33"));
    EXPECT_TRUE(dialog.suiChkItalic()->isChecked());
    // The chosen font is not bold, so the bold box is cleared even though it was never touched.
    EXPECT_FALSE(dialog.suiChkBold()->isChecked());
    EXPECT_EQ(dialog.edtFont()->font().pointSize(), 33);
    EXPECT_TRUE(dialog.edtFont()->font().italic());
    const vek::TWatermarkControls c = dialog.Controls();
    EXPECT_EQ(c.Font.Name, "DejaVu Sans");
    EXPECT_EQ(c.Font.Size, 33);
    EXPECT_EQ(c.Font.Style, vek::fsItalic);
    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    EXPECT_EQ(dialog.Record().WatermarkText, "Abc");
    EXPECT_EQ(dialog.Record().WatermarkFont.Size, 33);
}

TEST_F(WaterMarkDialogTest, TextAndImagePlacedInTheDialogAppearThereInTheConversion)
{
    // A 3-second clip, so the preview is still playing after all the control changes below.
    const std::string clip = Clip("marked.mp4", 3.0); // long enough to still play after the changes
    const std::string image = BlueImage();
    vek::TlvFilesRecord row;
    row.SourceFile = clip;
    TWaterMarkDialog dialog(row, vek::EditSourceOf(row, ""));
    dialog.show();
    // Waits for the first preview frame before changing anything, so the later frame counts
    // measure changes made while playing.
    ASSERT_TRUE(RunUntil([&] { return dialog.Preview().FramesProcessed() > 0; }));

    // The text: typed, lime, 28 points, bold, at 10 % and 10 %.
    dialog.suiPageControl1()->setCurrentIndex(0);
    QTest::keyClicks(dialog.edtFont(), QStringLiteral("VEK"));
    dialog.suiFontSizeCmb()->setCurrentText(QStringLiteral("28"));
    // Colour values are written 0xRRGGBB here: 0x00FF00 is the lime the conversion is checked for.
    dialog.SelectColour(0x00FF00);
    dialog.suiChkBold()->setChecked(true);
    dialog.trcTextHoriz()->setValue(10);
    dialog.trcTextVert()->setValue(10);
    EXPECT_EQ(dialog.edtTextVert()->text(), QStringLiteral("10"));
    // The image through the file dialog, at 60 % and 50 %, opaque.
    TOnNextModal pick([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(files, nullptr);
        EXPECT_TRUE(files->nameFilters().join(QString()).contains(QStringLiteral("*.bmp")));
        files->selectFile(QString::fromStdString(image));
        QMetaObject::invokeMethod(files, "accept");
    });
    QTest::mouseClick(dialog.btnBrows(), Qt::LeftButton);
    ASSERT_EQ(pick.Seen(), 1);
    EXPECT_EQ(dialog.edtAddImage()->text(), QString::fromStdString(image));
    dialog.trcImageHoriz()->setValue(60);
    dialog.trcImageVert()->setValue(50);
    dialog.trcImageAlpha()->setValue(255);
    dialog.rbTransparent1()->setChecked(true);
    WaitForFrames(dialog);
    // The surface shows the chain's result: the image is in the picture on screen.
    auto* surface = qobject_cast<vek::TVideoSurface*>(dialog.imgPreview());
    ASSERT_NE(surface, nullptr);
    // Pictures hooked before the last change may still be on their way to the surface: one
    // in the player's queue, one being presented, one handed over and not yet taken.
    const int shown = surface->PicturesShown();
    ASSERT_TRUE(RunUntil([&] { return surface->PicturesShown() >= shown + 4; }));
    const QImage onScreen = surface->Picture();
    ASSERT_EQ(onScreen.size(), QSize(320, 240));
    // (212, 135) lies inside the 40 x 30 image placed at (192, 120), so it must be blue on screen.
    EXPECT_EQ(QColor(onScreen.pixel(212, 135)).blue() > 200 && QColor(onScreen.pixel(212, 135)).red() < 60, true);
    // (150, 135) lies left of the image: blue minus red stays under 200 there.
    EXPECT_LT(QColor(onScreen.pixel(150, 135)).blue() - QColor(onScreen.pixel(150, 135)).red(), 200);
    // The positions are percentages of the 320 x 240 preview. Text: 10 % of 320 = 32 and 10 % of
    // 240 = 24. Image: 60 % of 320 = 192 and 50 % of 240 = 120.
    const vek::TPreviewPositions p = dialog.Preview().Positions();
    EXPECT_EQ(p.TextX, 32);
    EXPECT_EQ(p.TextY, 24);
    EXPECT_EQ(p.ImageX, 192);
    EXPECT_EQ(p.ImageY, 120);

    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    const vek::TlvFilesRecord& r = dialog.Record();
    EXPECT_EQ(r.WatermarkText, "VEK");
    EXPECT_EQ(r.WatermarkFont.Size, 28);
    EXPECT_EQ(r.WatermarkFont.Color, 0x00FF00u);
    EXPECT_EQ(r.WatermarkFont.Style, vek::fsBold);
    EXPECT_EQ(r.TextX, 32);
    EXPECT_EQ(r.TextY, 24);
    // Both pixel positions and slider percentages are stored; the checks above use the pixel
    // values.
    EXPECT_EQ(r.TextHorizPos, 10);
    EXPECT_EQ(r.ImageX, 192);
    EXPECT_EQ(r.ImageY, 120);
    EXPECT_EQ(r.ImageHorizPos, 60);
    EXPECT_EQ(r.ImageVertPos, 50);
    EXPECT_EQ(r.ImageAlpha, 255);
    EXPECT_EQ(r.TransparentStyle, 1);
    EXPECT_EQ(r.WatermarkImage, image);

    // Converting at 320x240, the preview's size, means the stored pixel positions line up with the
    // output frames one to one.
    const std::string output = Convert(r, clip, "320x240");
    ASSERT_FALSE(output.empty());
    const std::vector<TFixturePicture> out = ReadFixturePictures(output, 4);
    const std::vector<TFixturePicture> in = ReadFixturePictures(clip, 4);
    ASSERT_EQ(out.size(), 4u);
    // Lime means green above 190 while red and blue stay under 110, with some room for colour loss
    // in encoding.
    auto lime = [](const std::array<int, 3>& c) { return c[1] > 190 && c[0] < 110 && c[2] < 110; };
    for (size_t i = 0; i < out.size(); ++i) {
        // The image: blue over its 40 x 30 at (192, 120), and not just left or above it.
        long blue = 0;
        // The box spans x 196..227 and y 124..145, inset 4 pixels from the image's edges
        // (192..231, 120..149), so blended edges don't count. It holds 32 x 22 = 704 pixels, and
        // more than 633 of them must be blue.
        for (int y = 124; y < 146; ++y)
            for (int x = 196; x < 228; ++x) {
                const auto c = out[i].Pixel(x, y);
                blue += (c[2] > 200 && c[0] < 60 && c[1] < 60) ? 1 : 0;
            }
        EXPECT_GT(blue, 32 * 22 * 9 / 10) << "frame " << i;
        // (186, 130) is 6 pixels left of the image and on its rows, so blue there would mean the
        // image was placed too far left.
        const auto outside = out[i].Pixel(186, 130);
        EXPECT_FALSE(outside[2] > 200 && outside[0] < 60 && outside[1] < 60) << "frame " << i;
        // The text: lime strokes that the source does not have, in the box below and right of
        // (32, 24), and none above it.
        auto stroke = [&](int x, int y) { return lime(out[i].Pixel(x, y)) && !lime(in[i].Pixel(x, y)); };
        int strokes = 0;
        // The 70 x 40 box starts at (32, 24), the stored text position, and must hold more than 60
        // stroke pixels.
        for (int y = 24; y < 24 + 40; ++y)
            for (int x = 32; x < 32 + 70; ++x)
                strokes += stroke(x, y) ? 1 : 0;
        EXPECT_GT(strokes, 60) << "frame " << i;
        int outsideText = 0;
        // Rows 0..19 lie wholly above the text's top at y 24, so any stroke found there means the
        // text was drawn too high.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 120; ++x)
                outsideText += stroke(x, y) ? 1 : 0;
        EXPECT_EQ(outsideText, 0) << "frame " << i;
    }
}

TEST_F(WaterMarkDialogTest, NeutralSettingsLeaveThePicturesAndBrightnessRaisesTheLuma)
{
    const std::string clip = Clip("effect.mp4", 1.0);
    vek::TlvFilesRecord neutral;
    neutral.SourceFile = clip;
    // A non-neutral brightness that the dialog's Reset below must undo.
    neutral.Brightness = 100; // changed before, reset in the dialog
    {
        TWaterMarkDialog dialog(neutral, vek::EditSourceOf(neutral, ""));
        dialog.show();
        dialog.suiPageControl1()->setCurrentIndex(2);
        QTest::mouseClick(dialog.btnReset(), Qt::LeftButton);
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
        neutral = dialog.Record();
    }
    vek::TlvFilesRecord brighter;
    brighter.SourceFile = clip;
    {
        TWaterMarkDialog dialog(brighter, vek::EditSourceOf(brighter, ""));
        dialog.show();
        dialog.suiPageControl1()->setCurrentIndex(2);
        // Fifty arrow steps on the spin box give 305, and the slider follows the spin box.
        dialog.spedtBrightness()->stepBy(50);
        EXPECT_EQ(dialog.trcBrightness()->value(), 305);
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
        brighter = dialog.Record();
    }
    EXPECT_EQ(brighter.Brightness, 305);

    // A default-constructed record serves as the reference conversion of the same clip.
    vek::TlvFilesRecord untouched;
    const std::vector<TFixturePicture> plain = ReadFixturePictures(Convert(untouched, clip, "320x240", "full", "plain"), 5);
    const std::vector<TFixturePicture> same = ReadFixturePictures(Convert(neutral, clip, "320x240", "full", "neutral"), 5);
    const std::vector<TFixturePicture> bright = ReadFixturePictures(Convert(brighter, clip, "320x240", "full", "bright"), 5);
    ASSERT_EQ(plain.size(), 5u);
    ASSERT_EQ(same.size(), 5u);
    ASSERT_EQ(bright.size(), 5u);
    for (size_t i = 0; i < plain.size(); ++i) {
        // Exact RGB equality: a neutral chain must leave every byte of every frame unchanged, not
        // merely come close.
        EXPECT_EQ(same[i].Rgb, plain[i].Rgb) << "frame " << i; // the chain left them alone
        // A brightness of 305 must raise mean luma by more than 8 levels on every frame.
        EXPECT_GT(MeanLuma(bright[i]), MeanLuma(plain[i]) + 8) << "frame " << i;
    }
}

} // namespace
} // namespace vektest
