// Pictures of the preferences, trim, crop and watermark dialogs over a playing clip, for
// people to look at. Skipped unless VEK_SCREENSHOT_DIR names a folder.
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QTest>

#include "app/ui/dialogs/TCropDialog.h"
#include "app/ui/dialogs/TPreferenceDialog.h"
#include "app/ui/dialogs/TTrimDialog.h"
#include "app/ui/dialogs/TWaterMarkDialog.h"
#include "app/ui/mainwindow/TFileRowItem.h"
#include "tests/ui/EditDialogSupport.h"

namespace vektest {
namespace {

// Skips unless VEK_SCREENSHOT_DIR is set, then creates that folder before the shared setup runs.
class EditDialogScreenshots : public EditDialogTest {
protected:
    void SetUp() override
    {
        folder_ = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
        if (folder_.isEmpty())
            GTEST_SKIP() << "VEK_SCREENSHOT_DIR not set";
        QDir().mkpath(folder_);
        EditDialogTest::SetUp();
    }
    void Save(QWidget& widget, const QString& name)
    {
        // Without this wait the grab can catch the surface before the clip's picture is drawn.
        QTest::qWait(300); // let the picture reach the surface
        // A failed save is reported, but the remaining pictures are still taken.
        EXPECT_TRUE(widget.grab().toImage().save(folder_ + QLatin1Char('/') + name));
    }
    QString folder_;
};

TEST_F(EditDialogScreenshots, EditingDialogs)
{
    TTestSettings settings;
    vek::TPreferenceDialog preference(settings.Path());
    preference.show();
    Save(preference, QStringLiteral("preference.png"));

    // A six-second clip with a 16-row band, so the dialogs show something that moves and a visible
    // band.
    const std::string clip = Clip("shot.mp4", 6.0, 320, 240, 16);
    vek::TFileRowItem row({QString::fromStdString(clip)});
    row.Record.SourceFile = clip;
    row.Record.CropUpView = 12;
    row.Record.CropDownView = 20;
    row.Record.CropLeftView = 30;
    // These are view margins, which place the crop dialog's rectangle.
    row.Record.CropRightView = 8;
    {
        vek::TTrimDialog trim;
        trim.SetRecord(row.Record, vek::EditSourceOf(row.Record, ""));
        trim.show();
        Save(trim, QStringLiteral("trim.png"));
    }
    {
        vek::TCropDialog crop(row.Record, vek::EditSourceOf(row.Record, ""));
        crop.show();
        Save(crop, QStringLiteral("crop.png"));
    }
    // The source-pixel crop is set after the crop dialog closes, so the watermark dialog opens on
    // a cropped record.
    row.Record.CropTop = 12;
    row.Record.CropBottom = 20;
    row.Record.CropLeft = 28;
    row.Record.CropRight = 8;
    {
        vek::TWaterMarkDialog mark(row.Record, vek::EditSourceOf(row.Record, ""));
        mark.show();
        mark.edtFont()->setText(QStringLiteral("Vek"));
        mark.suiFontSizeCmb()->setCurrentText(QStringLiteral("24"));
        mark.SelectColour(0x00FFFF);
        mark.trcTextHoriz()->setValue(8);
        mark.trcTextVert()->setValue(70);
        mark.spedtSaturation()->setValue(400);
        // Page 0 is saved as the text picture and page 2 as the effect picture.
        mark.suiPageControl1()->setCurrentIndex(0);
        Save(mark, QStringLiteral("watermark_text.png"));
        mark.suiPageControl1()->setCurrentIndex(2);
        Save(mark, QStringLiteral("watermark_effect.png"));
    }
}

} // namespace
} // namespace vektest
