// The preferences dialog: what it shows from the settings file, the pairs that keep one box
// checked, the quality controls, the speed group, film detection, Default, OK and Cancel.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "app/core/AppSettings.h"
#include "app/ui/dialogs/TPreferenceDialog.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {
namespace {

using vek::TPreferenceDialog;

// A snapshot of what the dialog shows, so one test can compare the values after OK, Default or
// Cancel.
struct TShownPrefs {
    QString Folder;
    bool Small, Full, Bmp, Jpg;
    int Quality;
    bool QualityEnabled;
    int Priority;
    int Threads;
    QString ThreadsText;
    int Jobs;
};

TShownPrefs Shown(const TPreferenceDialog& d)
{
    // QualityEnabled is true only when both the spin box and the slider are enabled. Threads holds
    // the number and ThreadsText the text shown, which reads "Automatic" for 0.
    return {d.edtSnapDirectory()->text(), d.ckSmallSize()->isChecked(), d.ckFullSize()->isChecked(),
            d.ckBmp()->isChecked(),       d.ckJpg()->isChecked(),       d.spedCmp()->value(),
            d.spedCmp()->isEnabled() && d.trcCmp()->isEnabled(),        d.rdGrpPriority()->checkedId(),
            d.spedCodecThreads()->value(), d.spedCodecThreads()->text(), d.spedJobs()->value()};
}

// Steps a spin box with the arrow keys, as a user does.
void Step(QSpinBox* spin, int steps)
{
    // Focus is given first, then one Up or Down key press per step: positive counts step up,
    // negative ones down, and 0 does nothing.
    spin->setFocus();
    for (int i = 0; i < std::abs(steps); ++i) {
        QTest::keyClick(spin, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
}

// Clicks at x = 6 on the vertical middle of the box, as a user would, so the clicked signal is
// emitted; setChecked does not emit it.
void Click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

TEST(PreferenceDialog, FreshSettingsShowTheDefaultsAndRanges)
{
    UiApp();
    TTestSettings settings;
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    const TShownPrefs shown = Shown(dialog);
    // A new settings file shows all four snapshot boxes checked and quality 30. The Default button
    // instead gives JPG and small size unchecked and quality 20.
    EXPECT_EQ(shown.Folder, QString::fromStdString(vek::DefaultOutputFolder()));
    EXPECT_TRUE(shown.Small && shown.Full && shown.Bmp && shown.Jpg);
    EXPECT_EQ(shown.Quality, 30);
    EXPECT_EQ(dialog.trcCmp()->value(), 30);
    EXPECT_TRUE(shown.QualityEnabled);
    EXPECT_EQ(shown.Priority, 1);
    EXPECT_EQ(shown.Threads, 0);
    // Zero threads is shown as the text "Automatic" instead of a number.
    EXPECT_EQ(shown.ThreadsText, QStringLiteral("Automatic"));
    EXPECT_EQ(shown.Jobs, 1);
    EXPECT_EQ(dialog.spedCodecThreads()->objectName(), QStringLiteral("spedCodecThreads"));
    EXPECT_EQ(dialog.spedJobs()->objectName(), QStringLiteral("spedJobs"));
    EXPECT_EQ(dialog.spedCodecThreads()->minimum(), 0);
    EXPECT_EQ(dialog.spedCodecThreads()->maximum(), 64);
    EXPECT_EQ(dialog.spedJobs()->minimum(), 1);
    EXPECT_EQ(dialog.spedJobs()->maximum(), 16);
    EXPECT_EQ(dialog.PriorityButton(1)->text(), QStringLiteral("Normal"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preference"));
    EXPECT_EQ(dialog.size(), TPreferenceDialog::ShownSize());
    EXPECT_EQ(dialog.spedCmp()->minimum(), 1);
    EXPECT_EQ(dialog.spedCmp()->maximum(), 100);
    EXPECT_EQ(dialog.trcCmp()->minimum(), 1);
    EXPECT_EQ(dialog.trcCmp()->maximum(), 100);
    EXPECT_EQ(dialog.trcCmp()->tickInterval(), 10);
    EXPECT_TRUE(dialog.edtSnapDirectory()->isReadOnly());
    // The quality box's text field is read-only, so its value changes only through the arrows or
    // the slider.
    EXPECT_TRUE(dialog.spedCmp()->findChild<QLineEdit*>()->isReadOnly()); // arrows only
    dialog.reject();
    // Showing writes nothing.
    EXPECT_EQ(settings.Get("snapBmp"), "<none>");
    EXPECT_EQ(settings.Get("codecThreads"), "<none>");
    EXPECT_EQ(settings.Get("simultaneousJobs"), "<none>");
}

TEST(PreferenceDialog, OkWritesTheChoicesAndTheNextShowingReadsThemBack)
{
    UiApp();
    TTestSettings settings;
    {
        TPreferenceDialog dialog(settings.Path());
        dialog.show();
        // Traced from the defaults: small size off gives "0"; JPG goes off and back on; the slider
        // is set to 75 and two steps give 77; priority 3; BMP off gives "0"; threads 0 plus 4 give
        // 4; jobs 1 plus 2 give 3.
        Click(dialog.ckSmallSize());
        Click(dialog.ckJpg());
        // BMP is still checked at this point, so JPG may go off, and that disables the quality
        // controls.
        EXPECT_FALSE(dialog.spedCmp()->isEnabled()); // JPG off: no quality
        Click(dialog.ckJpg());
        EXPECT_TRUE(dialog.spedCmp()->isEnabled());
        dialog.trcCmp()->setValue(75);
        // The slider and the spin box follow each other in both directions, as the next two steps
        // show.
        EXPECT_EQ(dialog.spedCmp()->value(), 75);
        dialog.spedCmp()->stepBy(2);
        EXPECT_EQ(dialog.trcCmp()->value(), 77);
        QTest::mouseClick(dialog.PriorityButton(3), Qt::LeftButton, {}, QPoint(6, 6));
        Click(dialog.ckBmp());
        Step(dialog.spedCodecThreads(), 4);
        Step(dialog.spedJobs(), 2);
        EXPECT_EQ(dialog.spedCodecThreads()->text(), QStringLiteral("4"));
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(settings.Get("snapSmallSize"), "0");
    EXPECT_EQ(settings.Get("snapFullSize"), "1");
    EXPECT_EQ(settings.Get("snapBmp"), "0");
    EXPECT_EQ(settings.Get("snapJpg"), "1");
    EXPECT_EQ(settings.Get("jpgCmp"), "77");
    EXPECT_EQ(settings.Get("priority"), "3");
    EXPECT_EQ(settings.Get("codecThreads"), "4");
    EXPECT_EQ(settings.Get("simultaneousJobs"), "3");
    // The folder was never touched, yet OK writes the default folder that the box showed.
    EXPECT_EQ(settings.Get("SnapOutPutDir"), vek::DefaultOutputFolder());

    // A new dialog on the same file must show exactly what OK wrote.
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
    EXPECT_EQ(shown.Threads, 4);
    EXPECT_EQ(shown.Jobs, 3);
}

// Each row: the texts stored for the two speed keys, and what the spin boxes show.
TEST(PreferenceDialog, StoredSpeedValuesShowWithinTheirRanges)
{
    UiApp();
    struct TCase {
        const char* Threads;
        const char* Jobs;
        int ShownThreads;
        const char* ThreadsText;
        int ShownJobs;
    };
    // Only stored texts inside the ranges are shown. Out-of-range values fall back to the defaults
    // rather than being clamped: "65" and "17" show 0 ("Automatic") and 1, not 64 and 16. So do
    // "-2", "0" and text that is not a number.
    const TCase cases[] = {
        {"64", "16", 64, "64", 16},     {"1", "2", 1, "1", 2},           {"0", "1", 0, "Automatic", 1},
        {"65", "17", 0, "Automatic", 1}, {"-2", "0", 0, "Automatic", 1}, {"many", "2x", 0, "Automatic", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Threads) + " / " + c.Jobs);
        TTestSettings settings;
        settings.Set("codecThreads", c.Threads);
        settings.Set("simultaneousJobs", c.Jobs);
        TPreferenceDialog dialog(settings.Path());
        dialog.show();
        const TShownPrefs shown = Shown(dialog);
        EXPECT_EQ(shown.Threads, c.ShownThreads);
        EXPECT_EQ(shown.ThreadsText, QLatin1String(c.ThreadsText));
        EXPECT_EQ(shown.Jobs, c.ShownJobs);
        // The arrows stop at the ends of the ranges.
        Step(dialog.spedCodecThreads(), 70);
        Step(dialog.spedJobs(), 20);
        EXPECT_EQ(dialog.spedCodecThreads()->value(), 64);
        EXPECT_EQ(dialog.spedJobs()->value(), 16);
        Step(dialog.spedCodecThreads(), -70);
        Step(dialog.spedJobs(), -20);
        EXPECT_EQ(dialog.spedCodecThreads()->text(), QStringLiteral("Automatic"));
        EXPECT_EQ(dialog.spedJobs()->value(), 1);
        // Rejecting leaves the stored texts exactly as they were, malformed ones included.
        dialog.reject();
        EXPECT_EQ(settings.Get("codecThreads"), c.Threads);
        EXPECT_EQ(settings.Get("simultaneousJobs"), c.Jobs);
    }
}

// The speed group under the priority group, whole and unobstructed in the dialog's picture
// at its shown size.
TEST(PreferenceDialog, TheSpeedGroupShowsWholeBelowThePriority)
{
    UiApp();
    TTestSettings settings;
    // Stored values are used so the spin boxes show numbers instead of "Automatic"; the last
    // checks confirm "12" and "3".
    settings.Set("codecThreads", "12");
    settings.Set("simultaneousJobs", "3");
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* priority = dialog.findChild<QGroupBox*>(QStringLiteral("grpPriority"));
    auto* speed = dialog.findChild<QGroupBox*>(QStringLiteral("grpSpeed"));
    ASSERT_NE(priority, nullptr);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->title(), QStringLiteral("Speed"));
    EXPECT_EQ(dialog.size(), TPreferenceDialog::ShownSize());
    // The group must start at or below the priority group's bottom, end above the OK button, and
    // lie wholly inside the dialog.
    EXPECT_GE(speed->geometry().top(), priority->geometry().bottom());
    EXPECT_LT(speed->geometry().bottom(), dialog.btnOk()->geometry().top());
    EXPECT_TRUE(dialog.rect().contains(speed->geometry()));
    EXPECT_GE(speed->height(), speed->minimumSizeHint().height());

    QStringList captions;
    // Each label's buddy must be one of the two spin boxes; the captions are compared in the order
    // findChildren returns them.
    for (const QLabel* label : speed->findChildren<QLabel*>()) {
        captions << label->text();
        EXPECT_TRUE(label->buddy() == dialog.spedCodecThreads() || label->buddy() == dialog.spedJobs())
            << label->text().toStdString();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Codec threads:"), QStringLiteral("Conversions at once:")}));

    // Each part of the group is drawn in the dialog's picture (more than a plain background)
    // and no other widget lies over it.
    const QImage whole = dialog.grab().toImage();
    const QString shots = qEnvironmentVariable("VEK_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        whole.save(shots + QStringLiteral("/preference-speed.png"));
    }
    // The two spin boxes and the group's first two labels. value() returns null for a missing
    // label, which the ASSERT then catches.
    for (QWidget* part : {static_cast<QWidget*>(dialog.spedCodecThreads()), static_cast<QWidget*>(dialog.spedJobs()),
                          static_cast<QWidget*>(speed->findChildren<QLabel*>().value(0)),
                          static_cast<QWidget*>(speed->findChildren<QLabel*>().value(1))}) {
        ASSERT_NE(part, nullptr);
        SCOPED_TRACE(part->objectName().toStdString());
        const QRect at(part->mapTo(&dialog, QPoint(0, 0)), part->size());
        ASSERT_TRUE(dialog.rect().contains(at));
        // More than 8 distinct colours in a widget's area shows that text or a frame was drawn
        // there, not just background.
        QSet<QRgb> colours;
        const QImage region = whole.copy(at).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < region.height(); ++y)
            for (int x = 0; x < region.width(); ++x)
                colours.insert(region.pixel(x, y));
        EXPECT_GT(colours.size(), 8);
        for (const QWidget* other : dialog.findChildren<QWidget*>()) {
            // Hidden widgets, the part itself, and its ancestors and descendants overlap it by
            // nature, so only other widgets are checked for overlap.
            if (!other->isVisible() || other == part || other->isAncestorOf(part) || part->isAncestorOf(other))
                continue;
            const QRect otherAt(other->mapTo(&dialog, QPoint(0, 0)), other->size());
            EXPECT_FALSE(otherAt.intersects(at)) << other->metaObject()->className() << " "
                                                 << other->objectName().toStdString();
        }
        EXPECT_GE(part->width(), part->sizeHint().width());
    }
    EXPECT_EQ(dialog.spedCodecThreads()->text(), QStringLiteral("12"));
    EXPECT_EQ(dialog.spedJobs()->text(), QStringLiteral("3"));
}

// "Film detection:" starts at Automatic, shows what is stored (a malformed value as
// Automatic), is drawn whole below the speed group, and OK writes the choice; Default shows
// Automatic again.
TEST(PreferenceDialog, FilmDetectionShowsTheStoredChoiceAndOkWritesIt)
{
    UiApp();
    TTestSettings settings;
    {
        TPreferenceDialog dialog(settings.Path());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QComboBox* combo = dialog.cmbFilmDetection();
        EXPECT_EQ(combo->currentText(), QStringLiteral("Automatic"));
        // Two items: "Automatic" first and "Off" second, so a single Down key press selects "Off".
        EXPECT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(1), QStringLiteral("Off"));
        auto* film = dialog.findChild<QGroupBox*>(QStringLiteral("grpFilm"));
        auto* speed = dialog.findChild<QGroupBox*>(QStringLiteral("grpSpeed"));
        ASSERT_NE(film, nullptr);
        ASSERT_NE(speed, nullptr);
        EXPECT_GE(film->geometry().top(), speed->geometry().bottom());
        EXPECT_LT(film->geometry().bottom(), dialog.btnOk()->geometry().top());
        const QRect at(combo->mapTo(&dialog, QPoint(0, 0)), combo->size());
        ASSERT_TRUE(dialog.rect().contains(at));
        EXPECT_GE(combo->width(), combo->sizeHint().width());
        // The label is looked up among the combo box's siblings and must name the combo box as its
        // buddy.
        auto* label = qobject_cast<QLabel*>(combo->parentWidget()->findChildren<QLabel*>().value(0));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Film detection:"));
        EXPECT_EQ(label->buddy(), combo);
        // Drawn: the box's text is more than a plain background.
        const QImage region = dialog.grab().toImage().copy(at).convertToFormat(QImage::Format_RGB32);
        QSet<QRgb> colours;
        for (int y = 0; y < region.height(); ++y)
            for (int x = 0; x < region.width(); ++x)
                colours.insert(region.pixel(x, y));
        EXPECT_GT(colours.size(), 8);

        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), QStringLiteral("Off"));
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
    // "Off" is stored as "0", and "Automatic" as "1" after Default and OK below.
    EXPECT_EQ(settings.Get("filmDetection"), "0");
    {
        TPreferenceDialog dialog(settings.Path());
        dialog.show();
        EXPECT_EQ(dialog.cmbFilmDetection()->currentText(), QStringLiteral("Off"));
        QTest::mouseClick(dialog.btnDefault(), Qt::LeftButton);
        EXPECT_EQ(dialog.cmbFilmDetection()->currentText(), QStringLiteral("Automatic"));
        // Default changes only what is shown; the key still holds "0" until OK writes it.
        EXPECT_EQ(settings.Get("filmDetection"), "0"); // written only by OK
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    }
    EXPECT_EQ(settings.Get("filmDetection"), "1");
    // A value other than "0" or "1" is shown as Automatic.
    settings.Set("filmDetection", "yes");
    TPreferenceDialog malformed(settings.Path());
    malformed.show();
    EXPECT_EQ(malformed.cmbFilmDetection()->currentText(), QStringLiteral("Automatic"));
}

TEST(PreferenceDialog, StoredValuesShowAsTheyAreAndQualityFollowsJpg)
{
    UiApp();
    TTestSettings settings;
    settings.Set("SnapOutPutDir", "/tmp/snaps");
    settings.Set("snapJpg", "0");
    // Only snapJpg is written as "0" for the format pair; snapBmp is left absent.
    settings.Set("snapSmallSize", "2"); // anything but 1 is unchecked
    settings.Set("jpgCmp", "5");
    settings.Set("priority", "0");
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    const TShownPrefs shown = Shown(dialog);
    EXPECT_EQ(shown.Folder, QStringLiteral("/tmp/snaps"));
    EXPECT_FALSE(shown.Jpg);
    EXPECT_FALSE(shown.Small);
    // JPG is off, so the quality controls are disabled, yet they still show the stored quality of
    // 5.
    EXPECT_FALSE(shown.QualityEnabled);
    EXPECT_EQ(shown.Quality, 5);
    EXPECT_EQ(dialog.trcCmp()->value(), 5);
    // A stored priority of 0 checks the button with id 0.
    EXPECT_EQ(shown.Priority, 0);
}

// However JPG changes, the quality controls follow it: shown from the settings, a click,
// "&Default", and a change made by the program.
TEST(PreferenceDialog, QualityControlsFollowJpgHoweverItChanges)
{
    UiApp();
    TTestSettings settings; // fresh: JPG checked
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    const auto enabled = [&] {
        EXPECT_EQ(dialog.spedCmp()->isEnabled(), dialog.trcCmp()->isEnabled());
        return dialog.spedCmp()->isEnabled();
    };
    ASSERT_TRUE(dialog.ckJpg()->isChecked());
    EXPECT_TRUE(enabled());
    // The defaults have JPG unchecked, so Default must also disable the quality controls.
    QTest::mouseClick(dialog.btnDefault(), Qt::LeftButton);
    EXPECT_FALSE(dialog.ckJpg()->isChecked());
    EXPECT_FALSE(enabled());
    Click(dialog.ckJpg());
    EXPECT_TRUE(enabled());
    QTest::mouseClick(dialog.btnDefault(), Qt::LeftButton);
    EXPECT_FALSE(enabled());
    // A programmatic setChecked, which emits no clicked signal, must still enable the quality
    // controls.
    dialog.ckJpg()->setChecked(true);
    EXPECT_TRUE(enabled());
    // What the disabled controls look like: drawn greyed, unlike the enabled ones.
    const QImage on = dialog.trcCmp()->grab().toImage();
    dialog.ckJpg()->setChecked(false);
    // The slider is grabbed once enabled and once disabled; the two images must differ, showing
    // the disabled state is drawn differently.
    const QImage off = dialog.trcCmp()->grab().toImage();
    EXPECT_FALSE(enabled());
    EXPECT_NE(on, off);
}

TEST(PreferenceDialog, BrowseStartsAtTheSnapshotFolderAndAsksForAFolder)
{
    UiApp();
    TTestSettings settings;
    const std::string snaps = (settings.Dir().Path() / "snaps").string();
    // The folder is created first so the picker can open in it, and its path can be compared with
    // the stored one.
    QDir().mkpath(QString::fromStdString(snaps));
    settings.Set("SnapOutPutDir", snaps);
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    QString start, prompt;
    TOnNextModal cancel([&](QWidget* modal) {
        auto* picker = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(picker, nullptr);
        start = picker->directory().absolutePath();
        prompt = picker->labelText(QFileDialog::LookIn);
        picker->reject();
    });
    QTest::mouseClick(dialog.btnBrows(), Qt::LeftButton);
    EXPECT_EQ(cancel.Seen(), 1);
    EXPECT_EQ(start.toStdString(), snaps);
    EXPECT_EQ(prompt, QStringLiteral("Please select an output directory:"));
    EXPECT_EQ(dialog.btnBrows()->text(), QStringLiteral("&Browse..."));
    // Cancelling the picker leaves the stored folder as it was.
    EXPECT_EQ(settings.Get("SnapOutPutDir"), snaps);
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
        // Both boxes are set checked first so every case starts from the same state. Example for
        // the first row: clicking BMP unchecks it; clicking JPG would leave neither checked, so
        // JPG stays checked and the quality controls stay enabled.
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

// Changes five values, then cancels. Nothing is written, and showing the same dialog again reloads
// the stored values: 40, full size checked, priority 1, "Automatic" threads and 1 job.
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
    Step(dialog.spedCodecThreads(), 3);
    Step(dialog.spedJobs(), 2);
    QTest::mouseClick(dialog.btnCancel(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(settings.Get("jpgCmp"), "40");
    EXPECT_EQ(settings.Get("snapFullSize"), "<none>");
    EXPECT_EQ(settings.Get("priority"), "<none>");
    EXPECT_EQ(settings.Get("codecThreads"), "<none>");
    EXPECT_EQ(settings.Get("simultaneousJobs"), "<none>");
    dialog.show(); // the same dialog, shown again
    EXPECT_EQ(dialog.spedCmp()->value(), 40);
    EXPECT_TRUE(dialog.ckFullSize()->isChecked());
    EXPECT_EQ(dialog.rdGrpPriority()->checkedId(), 1);
    EXPECT_EQ(dialog.spedCodecThreads()->text(), QStringLiteral("Automatic"));
    EXPECT_EQ(dialog.spedJobs()->value(), 1);
}

// Default replaces every shown value but writes nothing; OK then stores all of them, the default
// folder included.
TEST(PreferenceDialog, DefaultShowsTheDefaultsWithoutWritingAndOkStoresThem)
{
    UiApp();
    TTestSettings settings;
    settings.Set("SnapOutPutDir", "/tmp/elsewhere");
    settings.Set("codecThreads", "8");
    settings.Set("simultaneousJobs", "4");
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    EXPECT_EQ(dialog.spedCodecThreads()->value(), 8);
    EXPECT_EQ(dialog.spedJobs()->value(), 4);
    QTest::mouseClick(dialog.btnDefault(), Qt::LeftButton);
    const TShownPrefs shown = Shown(dialog);
    EXPECT_EQ(shown.Folder, QString::fromStdString(vek::DefaultOutputFolder()));
    EXPECT_TRUE(shown.Bmp);
    EXPECT_FALSE(shown.Jpg);
    EXPECT_TRUE(shown.Full);
    EXPECT_FALSE(shown.Small);
    EXPECT_EQ(shown.Quality, 20);
    EXPECT_EQ(shown.Priority, 1);
    EXPECT_EQ(shown.ThreadsText, QStringLiteral("Automatic"));
    EXPECT_EQ(shown.Jobs, 1);
    // The stored values, including the folder and both speed keys, stay untouched until OK.
    EXPECT_EQ(settings.Get("SnapOutPutDir"), "/tmp/elsewhere");
    EXPECT_EQ(settings.Get("snapJpg"), "<none>");
    EXPECT_EQ(settings.Get("codecThreads"), "8");
    EXPECT_EQ(settings.Get("simultaneousJobs"), "4");
    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    EXPECT_EQ(settings.Get("SnapOutPutDir"), vek::DefaultOutputFolder());
    EXPECT_EQ(settings.Get("snapJpg"), "0");
    EXPECT_EQ(settings.Get("snapBmp"), "1");
    EXPECT_EQ(settings.Get("snapFullSize"), "1");
    EXPECT_EQ(settings.Get("snapSmallSize"), "0");
    EXPECT_EQ(settings.Get("jpgCmp"), "20");
    EXPECT_EQ(settings.Get("priority"), "1");
    EXPECT_EQ(settings.Get("codecThreads"), "0");
    EXPECT_EQ(settings.Get("simultaneousJobs"), "1");
}

TEST(PreferenceDialog, OkWithAnEmptyFolderStoresTheDefaultFolder)
{
    UiApp();
    TTestSettings settings;
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    // An empty folder box is not stored as empty; OK writes the default folder instead.
    dialog.edtSnapDirectory()->setText(QString());
    QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
    EXPECT_EQ(settings.Get("SnapOutPutDir"), vek::DefaultOutputFolder());
}

TEST(PreferenceDialog, OpenShowsTheStoredFolderAndNothingWithAnEmptyBox)
{
    UiApp();
    TTestSettings settings;
    settings.Set("SnapOutPutDir", "/tmp/stored-snaps");
    // Records URLs with the "file" scheme that the dialog asks to open, instead of opening them.
    TUrlRecorder files(QStringLiteral("file"));
    TPreferenceDialog dialog(settings.Path());
    dialog.show();
    // With "ab" in the box, Open records no URL.
    dialog.edtSnapDirectory()->setText(QStringLiteral("ab"));
    QTest::mouseClick(dialog.btnOpen(), Qt::LeftButton);
    EXPECT_TRUE(files.Urls().empty());
    // With an absolute path in the box, Open records exactly one URL. That URL is the stored
    // folder, not the box's text, since OK has not been pressed.
    dialog.edtSnapDirectory()->setText(QStringLiteral("/tmp/on-screen"));
    QTest::mouseClick(dialog.btnOpen(), Qt::LeftButton);
    ASSERT_EQ(files.Urls().size(), 1u);
    EXPECT_EQ(files.Urls()[0].toLocalFile(), QStringLiteral("/tmp/stored-snaps"));
}

} // namespace
} // namespace vektest
