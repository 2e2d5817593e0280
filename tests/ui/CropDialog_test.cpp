// The crop dialog on a real clip: the rectangle placed over the picture, dragged with the
// mouse, the margins in the spin boxes, what OK stores, and a conversion of the row that has
// the cropped size with the cropped-away band gone.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "app/core/CropGeometry.h"
#include "app/ui/bridge/TPlayerController.h"
#include "app/ui/dialogs/TCropDialog.h"
#include "app/ui/widgets/TRectTracker.h"
#include "tests/ui/EditDialogSupport.h"

namespace vektest {
namespace {

using vek::TCropDialog;

// Drags from one point to another of the tracker's parent in steps, with the tracker's own
// coordinates taken afresh before every step (it moves under the pointer).
void Drag(vek::TRectTracker* tracker, QPoint from, QPoint to)
{
    QWidget* parent = tracker->parentWidget();
    QTest::mousePress(tracker, Qt::LeftButton, {}, tracker->mapFrom(parent, from));
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = from + (to - from) * i / steps;
        QTest::mouseMove(tracker, tracker->mapFrom(parent, at));
    }
    QTest::mouseRelease(tracker, Qt::LeftButton, {}, tracker->mapFrom(parent, to));
}

QPoint HandleCentre(vek::TRectTracker* tracker, vek::TTrackerZone zone)
{
    const vek::TTrackerRect r = tracker->Tracker().HandleRect(zone);
    return tracker->pos() + QPoint(r.Left + 2, r.Top + 2);
}

bool Reddish(const std::array<int, 3>& p) { return p[0] > 170 && p[1] < 90 && p[2] < 90; }

class CropDialogTest : public EditDialogTest {};

TEST_F(CropDialogTest, TheRectangleLiesOverThePictureWithTheStoredMargins)
{
    const std::string clip = Clip("stored.mp4", 1.0, 320, 240);
    vek::TlvFilesRecord row;
    row.SourceFile = clip;
    row.CropUpView = 10;
    row.CropLeftView = 6;
    row.ZoomMode = "orig";
    TCropDialog dialog(row, vek::EditSourceOf(row, ""));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Crop"));
    EXPECT_EQ(dialog.SourceWidth, 320);
    EXPECT_EQ(dialog.SourceHeight, 240);
    // 320 x 240 in 370 x 253 fills the height: 337 wide, 16 either side.
    const vek::TTrackerRect fitted = vek::AspectFit(320, 240, {0, 0, 370, 253});
    EXPECT_EQ(dialog.View().ViewLeft(), fitted.Left);
    EXPECT_EQ(dialog.View().ViewWidth(), fitted.Width());
    EXPECT_EQ(dialog.View().ViewHeight(), 253);
    EXPECT_EQ(dialog.RectTracker()->Bounds(),
              QRect(fitted.Left + 6, 10, fitted.Width() - 6, 253 - 10));
    EXPECT_TRUE(dialog.RectTracker()->isVisible());
    EXPECT_EQ(dialog.spedUp()->value(), 10);
    EXPECT_EQ(dialog.spedLeft()->value(), 6);
    EXPECT_EQ(dialog.cmbZoom()->currentIndex(), -1); // "orig": no choice of the two
    EXPECT_EQ(dialog.lblLength()->text().right(8), QStringLiteral(" Seconds"));
    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    EXPECT_EQ(dialog.Record().ZoomMode, "orig");
    EXPECT_EQ(dialog.Record().CropTop, 2 * (static_cast<int>(std::lround(10 * 240.0 / 253)) / 2));
}

TEST_F(CropDialogTest, DraggingTheHandlesShowsTheMarginsAndTheConversionIsCropped)
{
    // A red band over the bottom 24 rows.
    const std::string clip = Clip("band.mp4", 1.0, 320, 240, 24);
    vek::TlvFilesRecord row;
    row.SourceFile = clip;
    TCropDialog dialog(row, vek::EditSourceOf(row, ""));
    dialog.show();
    ASSERT_EQ(dialog.SourceHeight, 240);
    vek::TRectTracker* tracker = dialog.RectTracker();
    const QRect view(dialog.View().ViewLeft(), dialog.View().ViewTop(), dialog.View().ViewWidth(),
                     dialog.View().ViewHeight());
    EXPECT_EQ(tracker->Bounds(), view);

    // The bottom edge up by 40, the left edge in by 20.
    QPoint bottom = HandleCentre(tracker, vek::tzBottom);
    Drag(tracker, bottom, bottom - QPoint(0, 40));
    EXPECT_EQ(dialog.spedDown()->value(), 40);
    QPoint left = HandleCentre(tracker, vek::tzLeft);
    Drag(tracker, left, left + QPoint(20, 0));
    EXPECT_EQ(dialog.spedLeft()->value(), 20);
    EXPECT_EQ(dialog.spedUp()->value(), 0);
    EXPECT_EQ(dialog.spedRight()->value(), 0);
    EXPECT_EQ(tracker->Bounds(), QRect(view.left() + 20, view.top(), view.width() - 20, view.height() - 40));

    // Moving the whole rectangle past the picture's right edge puts it back.
    const QPoint inside = tracker->pos() + QPoint(tracker->width() / 2, tracker->height() / 2);
    Drag(tracker, inside, inside + QPoint(60, 0));
    EXPECT_EQ(tracker->Bounds().left(), view.left() + 20);
    EXPECT_EQ(dialog.spedLeft()->value(), 20);
    EXPECT_EQ(dialog.spedRight()->value(), 0);

    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    EXPECT_EQ(dialog.Record().CropDownView, 40);
    EXPECT_EQ(dialog.Record().CropLeftView, 20);
    // In source pixels, rounded and even: 40 x 240 / 253 = 37.9 -> 38; 20 x 320 / 337 = 19.0 -> 18.
    const int bottomCrop = 2 * (static_cast<int>(std::lround(40 * 240.0 / view.height())) / 2);
    const int leftCrop = 2 * (static_cast<int>(std::lround(20 * 320.0 / view.width())) / 2);
    EXPECT_EQ(dialog.Record().CropBottom, bottomCrop);
    EXPECT_EQ(dialog.Record().CropLeft, leftCrop);
    EXPECT_EQ(dialog.Record().CropTop, 0);
    EXPECT_EQ(dialog.Record().CropRight, 0);
    EXPECT_EQ(dialog.Record().ZoomMode, "full");

    const int w = 320 - leftCrop;
    const int h = 240 - bottomCrop;
    const std::string output = Convert(dialog.Record(), clip, std::to_string(w) + "x" + std::to_string(h));
    ASSERT_FALSE(output.empty());
    const std::vector<TFixturePicture> out = ReadFixturePictures(output, 3);
    const std::vector<TFixturePicture> in = ReadFixturePictures(clip, 3);
    ASSERT_EQ(out.size(), 3u);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i].Width, w);
        ASSERT_EQ(out[i].Height, h);
        // The band fills the source's bottom rows; the output's bottom rows show the picture
        // above it, as everywhere else: the band was cut away, not squeezed in.
        int bandInSource = 0;
        for (int x = 0; x < 320; ++x)
            bandInSource += Reddish(in[i].Pixel(x, 230)) ? 1 : 0;
        EXPECT_GT(bandInSource, 300);
        long difference = 0;
        long bottomDifference = 0; // the output's bottom rows against the source's same rows
        long bandDifference = 0;   // and against the band
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const auto a = out[i].Pixel(x, y);
                const auto b = in[i].Pixel(x + leftCrop, y);
                for (int c = 0; c < 3; ++c) {
                    difference += std::abs(a[c] - b[c]);
                    if (y >= h - 8) {
                        bottomDifference += std::abs(a[c] - b[c]);
                        bandDifference += std::abs(a[c] - in[i].Pixel(x + leftCrop, 232 + (y - h + 8))[c]);
                    }
                }
            }
        }
        EXPECT_LT(static_cast<double>(bottomDifference) / (w * 8 * 3), 8.0) << "frame " << i;
        EXPECT_GT(static_cast<double>(bandDifference) / (w * 8 * 3), 30.0) << "frame " << i;
        // What is left is the source's picture from (leftCrop, 0) on.
        EXPECT_LT(static_cast<double>(difference) / (w * h * 3), 6.0) << "frame " << i;
    }
}

TEST_F(CropDialogTest, SpinArrowsMoveTheRectangleAndResetClearsEverything)
{
    const std::string clip = Clip("spins.mp4", 1.0, 320, 240);
    vek::TlvFilesRecord row;
    row.SourceFile = clip;
    row.CropUpView = 5;
    TCropDialog dialog(row, vek::EditSourceOf(row, ""));
    dialog.show();
    vek::TRectTracker* tracker = dialog.RectTracker();
    const int top = tracker->Bounds().top();
    dialog.spedUp()->stepBy(3);
    EXPECT_EQ(dialog.spedUp()->value(), 8);
    EXPECT_EQ(tracker->Bounds().top(), top + 3);
    dialog.spedRight()->stepBy(12);
    EXPECT_EQ(tracker->Bounds().right() + 1, dialog.View().ViewLeft() + dialog.View().ViewWidth() - 12);
    // A rectangle 10 high cannot give more room.
    dialog.spedDown()->setValue(253 - 8 - 10);
    EXPECT_EQ(tracker->Bounds().height(), 10);
    dialog.spedUp()->stepBy(1);
    EXPECT_EQ(dialog.spedUp()->value(), 8);
    QTest::mouseClick(dialog.btnReset(), Qt::LeftButton);
    for (QSpinBox* spin : {dialog.spedUp(), dialog.spedDown(), dialog.spedLeft(), dialog.spedRight()})
        EXPECT_EQ(spin->value(), 0);
    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    const vek::TlvFilesRecord& r = dialog.Record();
    EXPECT_EQ(std::vector<int>({r.CropTop, r.CropLeft, r.CropBottom, r.CropRight, r.CropUpView, r.CropLeftView,
                                r.CropDownView, r.CropRightView}),
              std::vector<int>(8, 0));
}

TEST_F(CropDialogTest, CancelStoresNothing)
{
    const std::string clip = Clip("cancel.mp4", 1.0, 320, 240);
    vek::TlvFilesRecord row;
    row.SourceFile = clip;
    TCropDialog dialog(row, vek::EditSourceOf(row, ""));
    dialog.show();
    dialog.spedUp()->stepBy(20);
    QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    EXPECT_EQ(dialog.Record().CropUpView, 0);
    EXPECT_EQ(dialog.Record().CropTop, 0);
}

} // namespace
} // namespace vektest
