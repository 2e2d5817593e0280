// The preferences dialog: what it shows from the settings file, the pairs that keep one box
// checked, the quality controls, Default, OK and Cancel.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "app/core/AppSettings.h"
#include "app/ui/dialogs/TPreferenceDialog.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

using vek::TPreferenceDialog;

struct TShownPrefs {
    QString Folder;
    bool Small, Full, Bmp, Jpg;
    int Quality;
    bool QualityEnabled;
    int Priority;
};

TShownPrefs Shown(const TPreferenceDialog& d)
{
    return {d.edtSnapDirectory()->text(), d.ckSmallSize()->isChecked(), d.ckFullSize()->isChecked(),
            d.ckBmp()->isChecked(),       d.ckJpg()->isChecked(),       d.spedCmp()->value(),
            d.spedCmp()->isEnabled() && d.trcCmp()->isEnabled(),        d.rdGrpPriority()->checkedId()};
}

void Click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

TEST(PreferenceDialog, FreshSettingsShowTheDefaultsAndRanges)
{
    UiApp();
    TTestSettings settings;
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    const TShownPrefs shown = Shown(dialog);
    EXPECT_EQ(shown.Folder, QString::fromStdString(vek::DefaultOutputFolder()));
    EXPECT_TRUE(shown.Small && shown.Full && shown.Bmp && shown.Jpg);
    EXPECT_EQ(shown.Quality, 30);
    EXPECT_EQ(dialog.trcCmp()->value(), 30);
    EXPECT_TRUE(shown.QualityEnabled);
    EXPECT_EQ(shown.Priority, 1);
    EXPECT_EQ(dialog.PriorityButton(1)->text(), QStringLiteral("Normal"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preference"));
    EXPECT_EQ(dialog.size(), TPreferenceDialog::ShownSize());
    EXPECT_EQ(dialog.spedCmp()->minimum(), 1);
    EXPECT_EQ(dialog.spedCmp()->maximum(), 100);
    EXPECT_EQ(dialog.trcCmp()->minimum(), 1);
    EXPECT_EQ(dialog.trcCmp()->maximum(), 100);
    EXPECT_EQ(dialog.trcCmp()->tickInterval(), 10);
    EXPECT_TRUE(dialog.edtSnapDirectory()->isReadOnly());
    EXPECT_TRUE(dialog.spedCmp()->findChild<QLineEdit*>()->isReadOnly()); // arrows only
    dialog.reject();
    // Showing writes nothing.
    EXPECT_EQ(settings.Get("snapBmp"), "<none>");
}

TEST(PreferenceDialog, OkWritesTheChoicesAndTheNextShowingReadsThemBack)
{
    UiApp();
    TTestSettings settings;
    {
        TPreferenceDialog dialog(settings.Path());
        dialog.show();
        Click(dialog.ckSmallSize());
        Click(dialog.ckJpg());
        EXPECT_FALSE(dialog.spedCmp()->isEnabled()); // JPG off: no quality
        Click(dialog.ckJpg());
        EXPECT_TRUE(dialog.spedCmp()->isEnabled());
        dialog.trcCmp()->setValue(75);
        EXPECT_EQ(dialog.spedCmp()->value(), 75);
        dialog.spedCmp()->stepBy(2);
        EXPECT_EQ(dialog.trcCmp()->value(), 77);
        QTest::mouseClick(dialog.PriorityButton(3), Qt::LeftButton, {}, QPoint(6, 6));
        Click(dialog.ckBmp());
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(settings.Get("snapSmallSize"), "0");
    EXPECT_EQ(settings.Get("snapFullSize"), "1");
    EXPECT_EQ(settings.Get("snapBmp"), "0");
    EXPECT_EQ(settings.Get("snapJpg"), "1");
    EXPECT_EQ(settings.Get("jpgCmp"), "77");
    EXPECT_EQ(settings.Get("priority"), "3");
    EXPECT_EQ(settings.Get("SnapOutPutDir"), vek::DefaultOutputFolder());

    TPreferenceDialog again(settings.Path());
    again.show();
    const TShownPrefs shown = Shown(again);
    EXPECT_FALSE(shown.Small);
    EXPECT_TRUE(shown.Full);
    EXPECT_FALSE(shown.Bmp);
    EXPECT_TRUE(shown.Jpg);
    EXPECT_EQ(shown.Quality, 77);
    EXPECT_EQ(again.trcCmp()->value(), 77);
    EXPECT_EQ(shown.Priority, 3);
}

TEST(PreferenceDialog, StoredValuesShowAsTheyAreAndQualityFollowsJpg)
{
    UiApp();
    TTestSettings settings;
    settings.Set("SnapOutPutDir", "/tmp/snaps");
    settings.Set("snapJpg", "0");
    settings.Set("snapSmallSize", "2"); // anything but 1 is unchecked
    settings.Set("jpgCmp", "5");
    settings.Set("priority", "0");
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    const TShownPrefs shown = Shown(dialog);
    EXPECT_EQ(shown.Folder, QStringLiteral("/tmp/snaps"));
    EXPECT_FALSE(shown.Jpg);
    EXPECT_FALSE(shown.Small);
    EXPECT_FALSE(shown.QualityEnabled);
    EXPECT_EQ(shown.Quality, 5);
    EXPECT_EQ(dialog.trcCmp()->value(), 5);
    EXPECT_EQ(shown.Priority, 0);
}

// Each row: which boxes are clicked in turn, and which of the pair ends up checked.
TEST(PreferenceDialog, OneOfEachPairStaysChecked)
{
    UiApp();
    TTestSettings settings;
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    struct TCase {
        QCheckBox* First;
        QCheckBox* Second;
    };
    const TCase cases[] = {{dialog.ckBmp(), dialog.ckJpg()},
                           {dialog.ckJpg(), dialog.ckBmp()},
                           {dialog.ckFullSize(), dialog.ckSmallSize()},
                           {dialog.ckSmallSize(), dialog.ckFullSize()}};
    for (const TCase& c : cases) {
        c.First->setChecked(true);
        c.Second->setChecked(true);
        Click(c.First);
        EXPECT_FALSE(c.First->isChecked()) << c.First->objectName().toStdString();
        Click(c.Second); // the second uncheck is undone at once
        EXPECT_TRUE(c.Second->isChecked()) << c.Second->objectName().toStdString();
        EXPECT_FALSE(c.First->isChecked());
        // The quality controls follow JPG, also when that rule kept it checked.
        EXPECT_EQ(dialog.spedCmp()->isEnabled(), dialog.ckJpg()->isChecked());
    }
}

TEST(PreferenceDialog, CancelWritesNothingAndTheNextShowingShowsTheStoredValues)
{
    UiApp();
    TTestSettings settings;
    settings.Set("jpgCmp", "40");
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    dialog.trcCmp()->setValue(90);
    Click(dialog.ckFullSize());
    QTest::mouseClick(dialog.PriorityButton(0), Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(settings.Get("jpgCmp"), "40");
    EXPECT_EQ(settings.Get("snapFullSize"), "<none>");
    EXPECT_EQ(settings.Get("priority"), "<none>");
    dialog.show(); // the same dialog, shown again
    EXPECT_EQ(dialog.spedCmp()->value(), 40);
    EXPECT_TRUE(dialog.ckFullSize()->isChecked());
    EXPECT_EQ(dialog.rdGrpPriority()->checkedId(), 1);
}

TEST(PreferenceDialog, DefaultShowsTheDefaultsWithoutWritingAndOkStoresThem)
{
    UiApp();
    TTestSettings settings;
    settings.Set("SnapOutPutDir", "/tmp/elsewhere");
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    QTest::mouseClick(dialog.btnDefault(), Qt::LeftButton);
    const TShownPrefs shown = Shown(dialog);
    EXPECT_EQ(shown.Folder, QString::fromStdString(vek::DefaultOutputFolder()));
    EXPECT_TRUE(shown.Bmp);
    EXPECT_FALSE(shown.Jpg);
    EXPECT_TRUE(shown.Full);
    EXPECT_FALSE(shown.Small);
    EXPECT_EQ(shown.Quality, 20);
    EXPECT_EQ(shown.Priority, 1);
    EXPECT_EQ(settings.Get("SnapOutPutDir"), "/tmp/elsewhere");
    EXPECT_EQ(settings.Get("snapJpg"), "<none>");
    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    EXPECT_EQ(settings.Get("SnapOutPutDir"), vek::DefaultOutputFolder());
    EXPECT_EQ(settings.Get("snapJpg"), "0");
    EXPECT_EQ(settings.Get("snapBmp"), "1");
    EXPECT_EQ(settings.Get("snapFullSize"), "1");
    EXPECT_EQ(settings.Get("snapSmallSize"), "0");
    EXPECT_EQ(settings.Get("jpgCmp"), "20");
    EXPECT_EQ(settings.Get("priority"), "1");
}

TEST(PreferenceDialog, OkWithAnEmptyFolderStoresTheDefaultFolder)
{
    UiApp();
    TTestSettings settings;
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    dialog.edtSnapDirectory()->setText(QString());
    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    EXPECT_EQ(settings.Get("SnapOutPutDir"), vek::DefaultOutputFolder());
}

TEST(PreferenceDialog, OpenShowsTheStoredFolderAndNothingWithAnEmptyBox)
{
    UiApp();
    TTestSettings settings;
    settings.Set("SnapOutPutDir", "/tmp/stored-snaps");
    TUrlRecorder files(QStringLiteral("file"));
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    dialog.edtSnapDirectory()->setText(QStringLiteral("ab"));
    QTest::mouseClick(dialog.btnOpen(), Qt::LeftButton);
    EXPECT_TRUE(files.Urls().empty());
    dialog.edtSnapDirectory()->setText(QStringLiteral("/tmp/on-screen"));
    QTest::mouseClick(dialog.btnOpen(), Qt::LeftButton);
    ASSERT_EQ(files.Urls().size(), 1u);
    EXPECT_EQ(files.Urls()[0].toLocalFile(), QStringLiteral("/tmp/stored-snaps"));
}

} // namespace
} // namespace vektest
