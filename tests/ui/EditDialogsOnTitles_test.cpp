// The window's Trim, Crop and "Video Effect & Water Mark" on DVD title rows of a disc whose
// sound is never stream 128: each dialog shows the title's own picture, times and name, and
// what OK stores reaches the output of a conversion started from the window. The watermark
// text and image also reach the output of a file row.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>
#include <mutex>

#include "app/core/EditDialogTexts.h"
#include "app/core/picture/BitmapFile.h"
#include "app/core/picture/RoundHalfEven.h"
#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/dialogs/TCropDialog.h"
#include "app/ui/dialogs/TTrimDialog.h"
#include "app/ui/dialogs/TWaterMarkDialog.h"
#include "app/ui/mainwindow/TMainMenus.h"
#include "app/core/CropGeometry.h"
#include "app/ui/widgets/TRectTracker.h"
#include "app/ui/widgets/TSelectionTrackBar.h"
#include "app/ui/widgets/TVideoSurface.h"
#include "tests/fixtures/DvdFixture.h"
#include "tests/fixtures/FixtureFrames.h"
#include "tests/fixtures/FixtureProbe.h"
#include "tests/fixtures/MediaFixture.h"
#include "tests/fixtures/TempDir.h"
#include "tests/ui/VideoPictureSupport.h"
#include "tests/ui/WindowBatchSupport.h"

namespace vektest {
namespace {

namespace fs = std::filesystem;

constexpr int TitleWidth = 352;
constexpr int TitleHeight = 288;
constexpr int TitleBand = 48; // the red band over the bottom of title 2

// Title 1 (title set 1): 2 s of the plain pattern. Title 2 (title set 2): 3 s with a red band
// over its bottom rows, so no other picture is taken for it. Both sound tracks of either set
// are MPEG audio, streams 192 and 193: none is 128.
struct TEditDisc {
    fs::path Folder;
    std::vector<TFixturePicture> Title2; // title 2's pictures as the disc holds them
};

const TEditDisc& EditDisc()
{
    static std::mutex lock;
    static std::unique_ptr<TTempDir> folder;
    static TEditDisc disc;
    std::lock_guard<std::mutex> guard(lock);
    if (!folder) {
        auto made = std::make_unique<TTempDir>("vekeditdvd");
        TDvdFixture dvd;
        TDvdTitleSetFixture first;
        first.Width = TitleWidth;
        first.Height = TitleHeight;
        first.Audio = {TDvdAudioTrack{"en", 2, 440.0, "mp2"}, TDvdAudioTrack{"de", 1, 660.0, "mp2"}};
        first.Titles = {TDvdTitleFixture{2.0, {}, false}};
        TDvdTitleSetFixture second = first;
        second.RedBandHeight = TitleBand;
        second.Titles = {TDvdTitleFixture{3.0, {0.0, 1.0, 2.0}, false}};
        dvd.TitleSets = {first, second};
        disc.Folder = made->Path() / "EDITDISC";
        AuthorDvd(dvd, disc.Folder, made->Path() / "work");
        disc.Title2 = ReadFixturePictures(disc.Folder / "VIDEO_TS" / "VTS_02_1.VOB");
        folder = std::move(made);
    }
    return disc;
}

QImage ToImage(const TFixturePicture& p)
{
    QImage image(p.Width, p.Height, QImage::Format_RGB32);
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            const auto c = p.Pixel(x, y);
            image.setPixel(x, y, qRgb(c[0], c[1], c[2]));
        }
    return image;
}

bool Red(QRgb c) { return qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90; }

// The share of reddish pixels in rows [top, bottom) of a picture.
double RedShare(const QImage& image, int top, int bottom)
{
    int red = 0;
    int all = 0;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
        for (int x = 4; x < image.width() - 4; ++x, ++all)
            red += Red(image.pixel(x, y)) ? 1 : 0;
    return all ? static_cast<double>(red) / all : 0.0;
}

// The picture a dialog shows is title 2's own: its code band names one of the title's
// pictures, it matches that picture (scaled to the shown size; the edges, where the watermark
// dialog outlines the crop, left out), and the title's red band lies over its bottom.
void ExpectTitlePicture(const QImage& shown)
{
    const std::vector<TFixturePicture>& title = EditDisc().Title2;
    ASSERT_FALSE(shown.isNull()) << "no picture";
    const int n = FrameNumberOf(shown);
    ASSERT_GE(n, 0) << "no frame number in the picture";
    ASSERT_LT(n, static_cast<int>(title.size()));
    const QImage own = ToImage(title[static_cast<size_t>(n)])
                           .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect inner = shown.rect().adjusted(4, 4, -4, -4);
    EXPECT_LT(MeanDifference(shown.copy(inner), own.copy(inner)), 10.0) << "frame " << n;
    const int band = shown.height() * TitleBand / TitleHeight;
    EXPECT_GT(RedShare(shown, shown.height() - band + 3, shown.height() - 4), 0.9);
    EXPECT_LT(RedShare(shown, 4, shown.height() - band - 3), 0.05);
}

QImage ShownPicture(QWidget* panel)
{
    auto* surface = qobject_cast<vek::TVideoSurface*>(panel);
    if (!surface)
        return {};
    const int shown = surface->PicturesShown();
    // A picture taken in after the dialog opened (the surface is shared by no one else).
    if (!TWindowRig::RunLoopUntil([&] { return surface->PicturesShown() > shown && surface->HasPicture(); }, 10000))
        return {};
    return surface->Picture();
}

class EditDialogsOnTitlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string missing = MissingDvdTools();
        if (!missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_FALSE(EditDisc().Title2.empty());
        ASSERT_EQ(EditDisc().Title2[0].Width, TitleWidth);
        // The profile's pictures fill its 320 x 240 frame, as many a picture as the source has.
        rig_.Settings().Ini().WriteString("formatInfo0", "paraZoom", "full");
        rig_.Settings().Ini().WriteString("formatInfo0", "paraVideoBitRate", "2500");
    }

    vek::TMainWindow& ShowWithDisc()
    {
        vek::TMainWindow& w = rig_.Show();
        OpenDisc(w);
        return w;
    }
    void OpenDisc(vek::TMainWindow& w)
    {
        w.Sources().OpenDvdPath(QString::fromStdString(EditDisc().Folder.string()));
        ASSERT_TRUE(rig_.WaitSources());
        ASSERT_EQ(w.lvFiles().RowCount(), 2);
        // Title 2 alone.
        w.lvFiles().Row(0)->SetChecked(false);
        w.lvFiles().SelectRow(1);
        ASSERT_EQ(w.lvFiles().Row(1)->Record.AudioID, 192);
    }
    // Starts the checked rows from File > Start; the one output file.
    fs::path Convert(vek::TMainWindow& w)
    {
        w.Menus().Start1->trigger();
        EXPECT_TRUE(rig_.WaitBatch());
        EXPECT_EQ(w.Batch().OutputNames().size(), 1u);
        return w.Batch().OutputNames().empty() ? fs::path() : fs::path(w.Batch().OutputNames()[0]);
    }

    TWindowRig rig_;
};

// Seeks a trim dialog's player to time and waits until it plays there.
void PlayFrom(vek::TTrimDialog& dialog, std::int64_t time)
{
    vek::TSelectionTrackBar* bar = dialog.trcPreview();
    const int position = static_cast<int>(time * bar->maximum() / dialog.SourceDuration);
    bar->setValue(position);
    emit bar->leftReleased(position);
    ASSERT_TRUE(TWindowRig::RunLoopUntil(
        [&] {
            const std::int64_t p = dialog.Player().CurrentPosition();
            return p >= time && p < time + 400000;
        },
        20000))
        << "position " << dialog.Player().CurrentPosition();
}

// Trim on a file row first, then on a title: the title's picture, name and times, never the
// file's; the chosen part is what the conversion writes.
TEST_F(EditDialogsOnTitlesTest, TrimShowsTheTitleAfterAFileRowAndTheOutputHasTheTrimmedPart)
{
    TMediaFixture media;
    media.Video.Codec = "mpeg4";
    media.Video.Width = 320;
    media.Video.Height = 240;
    media.Audio.Codec = "aac";
    media.Duration = 4.0;
    const fs::path clip = rig_.Dir() / "file.mp4";
    WriteMediaFixture(clip, media);
    vek::TMainWindow& w = rig_.Show({QString::fromStdString(clip.string())});
    ASSERT_TRUE(rig_.WaitSources());
    ASSERT_EQ(w.lvFiles().RowCount(), 1);
    w.lvFiles().SelectRow(0);
    TOnNextModal onFile([&](QWidget* modal) {
        auto* dialog = qobject_cast<vek::TTrimDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_FALSE(ShownPicture(dialog->imgPreview()).isNull());
        ASSERT_GT(dialog->SourceDuration, 3900000);
        PlayFrom(*dialog, 3000000);
        QTest::mouseClick(dialog->imgbtnpause(), Qt::LeftButton);
        QTest::mouseClick(dialog->btnOk2(), Qt::LeftButton);
        QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    });
    w.Menus().Trim1->trigger();
    ASSERT_EQ(onFile.Seen(), 1);
    ASSERT_GT(w.lvFiles().Row(0)->Record.TrimLength, 2900000);

    w.btnClearClick();
    OpenDisc(w);
    std::int64_t start = 0;
    std::int64_t end = 0;
    TOnNextModal onTitle([&](QWidget* modal) {
        auto* dialog = qobject_cast<vek::TTrimDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_FALSE(dialog->lblLength()->text().isEmpty()) << "the title did not open";
        ExpectTitlePicture(ShownPicture(dialog->imgPreview()));
        // The title's own length and name, and no trim yet.
        EXPECT_NEAR(dialog->SourceDuration, 3000000, 100000);
        EXPECT_EQ(dialog->lblLength()->text(),
                  QStringLiteral("Duration:    ") + QString::fromStdString(vek::LongTimeText(dialog->SourceDuration)));
        EXPECT_EQ(dialog->lblSourceName()->text(), QStringLiteral("DVD Title 2 (EDITDISC)"));
        EXPECT_EQ(dialog->edtStart()->text(), QStringLiteral("00:00:00.000"));
        EXPECT_EQ(dialog->edtEnd()->text(), QString::fromStdString(vek::LongTimeText(dialog->SourceDuration)));
        EXPECT_EQ(dialog->trcPreview()->SelEnd(), dialog->trcPreview()->maximum());

        PlayFrom(*dialog, 1000000);
        QTest::mouseClick(dialog->imgbtnpause(), Qt::LeftButton);
        QTest::mouseClick(dialog->btnOk1(), Qt::LeftButton);
        start = dialog->TrimStartTime;
        // Played on to the end point, and paused there.
        QTest::mouseClick(dialog->imgbtnPlay(), Qt::LeftButton);
        ASSERT_TRUE(TWindowRig::RunLoopUntil([&] { return dialog->Player().CurrentPosition() >= 2200000; }, 10000))
            << "position " << dialog->Player().CurrentPosition();
        QTest::mouseClick(dialog->imgbtnpause(), Qt::LeftButton);
        QTest::mouseClick(dialog->btnOk2(), Qt::LeftButton);
        end = dialog->TrimEndTime;
        QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    });
    w.Menus().Trim1->trigger();
    ASSERT_EQ(onTitle.Seen(), 1);
    const vek::TlvFilesRecord& record = w.lvFiles().Row(1)->Record;
    ASSERT_GE(start, 1000000);
    ASSERT_GT(end, start);
    EXPECT_EQ(record.TrimStart, start);
    EXPECT_EQ(record.TrimLength, end - start);

    const fs::path output = Convert(w);
    ASSERT_TRUE(fs::exists(output)) << output;
    const std::vector<TFixtureFrame> frames = ReadFixtureFrames(output);
    ASSERT_FALSE(frames.empty());
    // The chosen length (25 pictures a second) of the title's pictures.
    for (const TFixtureFrame& frame : frames) {
        EXPECT_GE(frame.Number, 0);
        EXPECT_LT(frame.Number, static_cast<int>(EditDisc().Title2.size()));
    }
    EXPECT_NEAR(static_cast<double>(frames.size()), (end - start) * 25.0 / 1e6, 1.5);
    EXPECT_NEAR(ProbeMediaFixture(output).Duration, (end - start) / 1e6, 0.1);
}

// The crop dialog on a title: the title's picture with the rectangle over it and working
// play buttons; the margins cut the band away and leave a 320 x 240 part, which the
// conversion writes unscaled into the profile's 320 x 240 frame.
TEST_F(EditDialogsOnTitlesTest, CropShowsTheTitleAndTheOutputIsTheCroppedPart)
{
    vek::TMainWindow& w = ShowWithDisc();
    // Source margins: top 0, bottom 48 (the band), left 16, right 16.
    struct TSide {
        QSpinBox* (vek::TCropDialog::*Spin)() const;
        int Source;
        bool Vertical;
    };
    const TSide sides[] = {{&vek::TCropDialog::spedUp, 0, true},
                           {&vek::TCropDialog::spedDown, TitleBand, true},
                           {&vek::TCropDialog::spedLeft, 16, false},
                           {&vek::TCropDialog::spedRight, 16, false}};
    TOnNextModal onTitle([&](QWidget* modal) {
        auto* dialog = qobject_cast<vek::TCropDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_GT(dialog->SourceDuration, 0) << "the title did not open";
        ExpectTitlePicture(ShownPicture(dialog->imgPreview()));
        EXPECT_EQ(dialog->SourceWidth, TitleWidth);
        EXPECT_EQ(dialog->SourceHeight, TitleHeight);
        EXPECT_EQ(dialog->lblSourceName()->text(), QStringLiteral("DVD Title 2 (EDITDISC)"));
        EXPECT_FALSE(dialog->lblLength()->text().isEmpty());
        EXPECT_TRUE(dialog->RectTracker()->isVisible());
        EXPECT_EQ(dialog->RectTracker()->Bounds(), QRect(dialog->View().ViewLeft(), dialog->View().ViewTop(),
                                                         dialog->View().ViewWidth(), dialog->View().ViewHeight()));
        EXPECT_TRUE(dialog->imgbtnpause()->isEnabled());
        QTest::mouseClick(dialog->imgbtnpause(), Qt::LeftButton);
        EXPECT_TRUE(dialog->imgbtnPlay()->isEnabled());
        QTest::mouseClick(dialog->imgbtnPlay(), Qt::LeftButton);
        EXPECT_TRUE(dialog->imgbtnpause()->isEnabled());
        // The spin values (picture pixels of the view) that give the wanted source margins.
        for (const TSide& side : sides) {
            const double scale = side.Vertical ? static_cast<double>(TitleHeight) / dialog->View().ViewHeight()
                                               : static_cast<double>(TitleWidth) / dialog->View().ViewWidth();
            int v = 0;
            while (2 * (vek::RoundHalfEven(v * scale) / 2) < side.Source)
                ++v;
            ASSERT_EQ(2 * (vek::RoundHalfEven(v * scale) / 2), side.Source);
            (dialog->*side.Spin)()->setValue(v);
        }
        QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    });
    w.Menus().Crop1->trigger();
    ASSERT_EQ(onTitle.Seen(), 1);
    const vek::TlvFilesRecord& record = w.lvFiles().Row(1)->Record;
    EXPECT_EQ(std::vector<int>({record.CropTop, record.CropBottom, record.CropLeft, record.CropRight}),
              std::vector<int>({0, TitleBand, 16, 16}));

    const fs::path output = Convert(w);
    ASSERT_TRUE(fs::exists(output)) << output;
    const std::vector<TFixturePicture> out = ReadFixturePictures(output, 5);
    ASSERT_EQ(out.size(), 5u);
    const std::vector<TFixturePicture>& title = EditDisc().Title2;
    for (const TFixturePicture& picture : out) {
        ASSERT_EQ(picture.Width, 320);
        ASSERT_EQ(picture.Height, 240);
        const QImage shown = ToImage(picture);
        // The title's picture from (16, 0), pixel for pixel (the code band is cut, so the
        // picture is found by likeness), and none of its band.
        double best = 1e9;
        int n = -1;
        for (size_t t = 0; t < title.size(); ++t) {
            const double d = MeanDifference(shown, ToImage(title[t]).copy(16, 0, 320, 240));
            if (d < best) {
                best = d;
                n = static_cast<int>(t);
            }
        }
        EXPECT_LT(best, 8.0) << "frame " << n;
        EXPECT_LT(RedShare(shown, 200, 240), 0.02) << "frame " << n;
    }
}

// A solid blue image file of 40 x 30.
std::string BlueImage(const fs::path& folder)
{
    vek::TBitmap image(40, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            std::uint8_t* p = image.ScanLine(y) + x * 3;
            p[0] = 255;
            p[1] = 0;
            p[2] = 0;
        }
    const std::string path = (folder / "logo.bmp").string();
    EXPECT_TRUE(vek::SaveBitmapFile(image, path));
    return path;
}

bool Yellow(QRgb c) { return qRed(c) > 190 && qGreen(c) > 190 && qBlue(c) < 110; }
bool Blue(QRgb c) { return qBlue(c) > 190 && qRed(c) < 70 && qGreen(c) < 70; }

// The watermark dialog's Add Text (size 40, yellow) and Add Image as a user sets them; OK;
// then the output's pictures hold the text's strokes and the image where the dialog placed
// them (scaled from the source's frame to the output's), and nowhere else.
void MarkAndCheck(vek::TMainWindow& w, TWindowRig& rig, bool title, const std::vector<TFixturePicture>& source)
{
    const std::string image = BlueImage(rig.Dir());
    int frameWidth = 0;
    int frameHeight = 0;
    TOnNextModal onRow([&](QWidget* modal) {
        auto* dialog = qobject_cast<vek::TWaterMarkDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_GT(dialog->SourceDuration, 0) << "the row did not open";
        const QImage first = ShownPicture(dialog->imgPreview());
        if (title) {
            ExpectTitlePicture(first);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Water Mark  DVD Title 2 (EDITDISC)"));
        }
        ASSERT_TRUE(TWindowRig::RunLoopUntil([&] { return dialog->Preview().FramesProcessed() > 0; }, 20000));
        dialog->suiPageControl1()->setCurrentIndex(0);
        QTest::keyClicks(dialog->edtFont(), QStringLiteral("VEK"));
        dialog->suiFontSizeCmb()->setCurrentText(QStringLiteral("40"));
        dialog->SelectColour(0x00FFFF); // yellow
        dialog->trcTextHoriz()->setValue(10);
        dialog->trcTextVert()->setValue(35);
        dialog->suiPageControl1()->setCurrentIndex(1);
        dialog->edtAddImage()->setText(QString::fromStdString(image));
        dialog->trcImageHoriz()->setValue(60);
        dialog->trcImageVert()->setValue(50);
        dialog->trcImageAlpha()->setValue(255);
        dialog->rbTransparent1()->setChecked(true);
        const std::int64_t seen = dialog->Preview().FramesProcessed();
        ASSERT_TRUE(TWindowRig::RunLoopUntil([&] { return dialog->Preview().FramesProcessed() >= seen + 2; }, 20000));
        QTest::mouseClick(dialog->btnOk(), Qt::LeftButton);
    });
    w.Menus().WaterMark1->trigger();
    ASSERT_EQ(onRow.Seen(), 1);
    const vek::TlvFilesRecord& r = w.lvFiles().Row(title ? 1 : 0)->Record;
    ASSERT_EQ(r.WatermarkText, "VEK");
    ASSERT_EQ(r.WatermarkFont.Size, 40);
    ASSERT_EQ(r.WatermarkFont.Color, 0x00FFFFu);
    frameWidth = source[0].Width;
    frameHeight = source[0].Height;
    // The positions are pixels of the frames the dialog previewed: the source's.
    EXPECT_EQ(r.TextX, frameWidth * 10 / 100);
    EXPECT_EQ(r.TextY, frameHeight * 35 / 100);
    EXPECT_EQ(r.ImageX, frameWidth * 60 / 100);
    EXPECT_EQ(r.ImageY, frameHeight * 50 / 100);

    w.Menus().Start1->trigger();
    ASSERT_TRUE(rig.WaitBatch());
    ASSERT_EQ(w.Batch().OutputNames().size(), 1u);
    const std::vector<TFixturePicture> out = ReadFixturePictures(w.Batch().OutputNames()[0], 4);
    ASSERT_EQ(out.size(), 4u);
    for (const TFixturePicture& picture : out) {
        const QImage shown = ToImage(picture);
        const double sx = static_cast<double>(shown.width()) / frameWidth;
        const double sy = static_cast<double>(shown.height()) / frameHeight;
        const int n = FrameNumberOf(shown);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, static_cast<int>(source.size()));
        const QImage own = ToImage(source[static_cast<size_t>(n)])
                               .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The text: yellow strokes that the source's picture does not have, in the box right of
        // and below its place, and none left of or above it.
        const QRect text(static_cast<int>(r.TextX * sx), static_cast<int>(r.TextY * sy), static_cast<int>(90 * sx),
                         static_cast<int>(50 * sy));
        auto stroke = [&](int x, int y) { return Yellow(shown.pixel(x, y)) && !Yellow(own.pixel(x, y)); };
        int strokes = 0;
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = text.left(); x <= text.right(); ++x)
                strokes += stroke(x, y) ? 1 : 0;
        EXPECT_GT(strokes, 150) << "frame " << n;
        int elsewhere = 0;
        for (int y = 0; y < text.top() - 2; ++y)
            for (int x = 0; x < shown.width(); ++x)
                elsewhere += stroke(x, y) ? 1 : 0;
        EXPECT_LT(elsewhere, 10) << "frame " << n;
        // The image: blue over its scaled 40 x 30, not left of it.
        const QRect logo(static_cast<int>(std::ceil(r.ImageX * sx)) + 2, static_cast<int>(std::ceil(r.ImageY * sy)) + 2,
                         static_cast<int>(40 * sx) - 4, static_cast<int>(30 * sy) - 4);
        int blue = 0;
        for (int y = logo.top(); y <= logo.bottom(); ++y)
            for (int x = logo.left(); x <= logo.right(); ++x)
                blue += Blue(shown.pixel(x, y)) ? 1 : 0;
        EXPECT_GT(blue, logo.width() * logo.height() * 9 / 10) << "frame " << n;
        EXPECT_FALSE(Blue(shown.pixel(logo.left() - 8, logo.center().y()))) << "frame " << n;
    }
}

TEST_F(EditDialogsOnTitlesTest, WatermarkTextAndImageOfATitleRowAreInTheOutput)
{
    vek::TMainWindow& w = ShowWithDisc();
    MarkAndCheck(w, rig_, true, EditDisc().Title2);
}

TEST_F(EditDialogsOnTitlesTest, WatermarkTextAndImageOfAMovFileRowAreInTheOutput)
{
    TMediaFixture media;
    media.Container = "mov";
    media.Video.Codec = "mpeg4";
    media.Video.Width = 320;
    media.Video.Height = 240;
    media.Video.BitRate = 2000000;
    media.Audio.Codec = "aac";
    media.Duration = 3.0;
    const fs::path clip = rig_.Dir() / "file.mov";
    WriteMediaFixture(clip, media);
    vek::TMainWindow& w = rig_.Show({QString::fromStdString(clip.string())});
    ASSERT_TRUE(rig_.WaitSources());
    ASSERT_EQ(w.lvFiles().RowCount(), 1);
    w.lvFiles().SelectRow(0);
    MarkAndCheck(w, rig_, false, ReadFixturePictures(clip));
}

} // namespace
} // namespace vektest
