// The profile drop-down as the user meets it: opening and closing the list, categories
// opened and closed with the mouse and the keys, choosing a profile (and what that writes),
// the collapse flags kept in the settings file, where the list opens, and how rows look.
#include <QCursor>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>

#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/ui/skin/ThemeManager.h"
#include "app/ui/widgets/TProfileBox.h"
#include "app/ui/widgets/TProfileDropDown.h"
#include "app/ui/widgets/TProfileListView.h"
#include "tests/ui/ProfileUiSupport.h"

namespace vek {
namespace {

using vektest::TUiFiles;

// A window holding a button and a drop-down, shown and active.
class TDropDownWindow {
public:
    // The list opens below the box, so the test windows are laid out with Elsewhere above the
    // drop-down and a stretch under it.
    TDropDownWindow(const TGlobalObject& global, TProfileDropDownRole role)
    {
        // The pointer away from where the list opens, so no hover moves its current row.
        QCursor::setPos(790, 590);
        window_.resize(520, 160);
        auto layout = std::make_unique<QVBoxLayout>();
        DropDown = std::make_unique<TProfileDropDown>(global, role, &window_).release();
        Elsewhere = std::make_unique<QPushButton>(QStringLiteral("Elsewhere"), &window_).release();
        // Above the drop-down, where the list does not cover it.
        layout->addWidget(Elsewhere);
        layout->addWidget(DropDown);
        layout->addStretch(1);
        window_.setLayout(layout.release());
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
        window_.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
    }
    ~TDropDownWindow()
    {
        // The list's window is its own window, so it is hidden here before the test window goes.
        DropDown->ListWindow()->hide();
    }

    TProfileListView* View() const { return DropDown->ListView(); }
    const TProfileList& Rows() const { return DropDown->Rows(); }
    // Linear search for the header row whose code is the category number. Returns -1 if no header
    // matches.
    int HeaderRow(int category) const
    {
        for (int p = 0; p < Rows().Count(); ++p) {
            if (Rows().Row(p).Info.IsCategory && Rows().Row(p).Info.Code == category) {
                return p;
            }
        }
        return -1;
    }
    // A press on row p at x (list coordinates), scrolled into view first as a user would.
    void PressRow(int p, int x)
    {
        View()->EnsureVisible(p);
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, QPoint(x, View()->RowRect(p).center().y()));
    }
    void DoubleClickRow(int p, int x)
    {
        View()->EnsureVisible(p);
        QTest::mouseDClick(View()->viewport(), Qt::LeftButton, {}, QPoint(x, View()->RowRect(p).center().y()));
    }
    // Sends the key to whichever widget has focus, which follows the focus as it moves from the
    // box to the list view.
    void Key(int key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }

    TProfileDropDown* DropDown = nullptr;
    QPushButton* Elsewhere = nullptr;

private:
    QWidget window_;
};

constexpr const char* HDTransportStream = "HD MPEG2-TS Video (*.ts)";

TEST(ProfileDropDown, AFreshSettingsFileShowsEveryCategoryCollapsedAndTheDefaultName)
{
    TUiFiles files;
    TDropDownWindow w(files.Global, pdMainWindow);
    QSignalSpy changed(w.DropDown, &TProfileDropDown::profileChanged);
    w.DropDown->Build();

    // A fresh settings file gives the 29 category headers with codes 0 to 28, all collapsed, and
    // no profile rows.
    ASSERT_EQ(w.Rows().Count(), 29);
    for (int p = 0; p < 29; ++p) {
        EXPECT_TRUE(w.Rows().Row(p).Info.IsCategory);
        EXPECT_TRUE(w.Rows().Row(p).Info.Collapsed);
        EXPECT_EQ(w.Rows().Row(p).Info.Code, p);
    }
    EXPECT_EQ(w.DropDown->Box()->Text().toStdString(), "Apple iPod Video MPEG-4 Movie (*.mp4)");
    EXPECT_FALSE(w.DropDown->IsListVisible());
    // That name is no row's: the list opens without a current row.
    QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
    EXPECT_TRUE(w.DropDown->IsListVisible());
    EXPECT_EQ(w.Rows().ItemIndex(), -1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
}

TEST(ProfileDropDown, ThePressLeftOfTheGlyphColumnOpensAndClosesACategory)
{
    TUiFiles files;
    TDropDownWindow w(files.Global, pdMainWindow);
    w.DropDown->Build();
    QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
    ASSERT_TRUE(w.DropDown->IsListVisible());

    // Category 10 holds ten profiles with codes 1000 to 1009. Opening it gives 29 + 10 = 39 rows
    // and moves category 11's header ten rows down.
    const int header = w.HeaderRow(10);
    w.PressRow(header, 10);
    ASSERT_EQ(w.Rows().Count(), 39);
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_TRUE(w.Rows().Row(header + 1 + slot).Info.IsProfile);
        EXPECT_EQ(w.Rows().Row(header + 1 + slot).Info.Code, 1000 + slot);
    }
    EXPECT_EQ(w.HeaderRow(11), header + 11);
    EXPECT_FALSE(w.Rows().Row(header).Info.Collapsed);
    // The scroll range follows the rows.
    EXPECT_EQ(w.View()->verticalScrollBar()->maximum(), 39 * 20 - w.View()->viewport()->height());

    w.PressRow(header, 10);
    EXPECT_EQ(w.Rows().Count(), 29);
    EXPECT_EQ(w.HeaderRow(11), header + 1);
    EXPECT_TRUE(w.Rows().Row(header).Info.Collapsed);

    // Right of the column: nothing opens, nothing is chosen, the list stays.
    for (int x : {20, 120}) {
        w.PressRow(header, x);
        EXPECT_EQ(w.Rows().Count(), 29) << x;
        EXPECT_TRUE(w.DropDown->IsListVisible());
    }
    // Opening and closing categories writes no FormatCode. The "(absent)" value is what Key
    // reports for a missing key.
    EXPECT_EQ(files.Key("settings", "FormatCode"), "(absent)");
}

TEST(ProfileDropDown, ADoubleClickOnAHeaderOpensAndClosesIt)
{
    TUiFiles files;
    TDropDownWindow w(files.Global, pdSettingsDialog);
    w.DropDown->Build();
    QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
    const int header = w.HeaderRow(4);
    // x=150 is far right of the glyph column; a double click toggles the category there, unlike a
    // single press. Category 4 adds five rows.
    w.DoubleClickRow(header, 150);
    EXPECT_FALSE(w.Rows().Row(header).Info.Collapsed);
    EXPECT_EQ(w.Rows().Count(), 29 + 5);
    w.DoubleClickRow(header, 150);
    EXPECT_TRUE(w.Rows().Row(header).Info.Collapsed);
    EXPECT_EQ(w.Rows().Count(), 29);
    EXPECT_TRUE(w.DropDown->IsListVisible());
}

TEST(ProfileDropDown, KeysOpenTheListMoveOpenAndCloseCategoriesAndChoose)
{
    TUiFiles files;
    TDropDownWindow w(files.Global, pdMainWindow);
    w.DropDown->Build();
    w.DropDown->Box()->setFocus();
    // F4 opens the list and moves focus into the view, where the following keys go.
    w.Key(Qt::Key_F4);
    ASSERT_TRUE(w.DropDown->IsListVisible());
    ASSERT_EQ(QApplication::focusWidget(), w.View());

    // Home then three Downs reaches row 3, category 3's header. Right opens it, adding one
    // profile, code 300, as row 4. Left on the header closes it, and Return on the header opens it
    // again.
    w.Key(Qt::Key_Home);
    for (int i = 0; i < 3; ++i) {
        w.Key(Qt::Key_Down);
    }
    EXPECT_EQ(w.Rows().ItemIndex(), 3); // "GPhone"
    w.Key(Qt::Key_Right);
    ASSERT_EQ(w.Rows().Count(), 30);
    EXPECT_EQ(w.Rows().Row(4).Info.Code, 300);
    w.Key(Qt::Key_Left);
    EXPECT_EQ(w.Rows().Count(), 29);
    w.Key(Qt::Key_Return);
    EXPECT_EQ(w.Rows().Count(), 30);
    w.Key(Qt::Key_Down);
    EXPECT_EQ(w.Rows().ItemIndex(), 4);
    // Left on a profile goes to its header.
    w.Key(Qt::Key_Left);
    EXPECT_EQ(w.Rows().ItemIndex(), 3);
    EXPECT_EQ(w.Rows().Count(), 30);
    w.Key(Qt::Key_Down);
    // Down then Return on the profile chooses it. The list closes, the box shows its name, and the
    // main window writes 300.
    w.Key(Qt::Key_Return);
    EXPECT_FALSE(w.DropDown->IsListVisible());
    EXPECT_EQ(w.DropDown->Box()->Text().toStdString(), "GPhone MPEG-4 Movie (*.mp4)");
    EXPECT_EQ(files.Key("settings", "FormatCode"), "300");

    // Alt+Down opens, Escape closes without choosing.
    w.DropDown->Box()->setFocus();
    w.Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(w.DropDown->IsListVisible());
    w.Key(Qt::Key_Up);
    w.Key(Qt::Key_Escape);
    EXPECT_FALSE(w.DropDown->IsListVisible());
    EXPECT_EQ(files.Key("settings", "FormatCode"), "300");
}

// One drop-down role, and whether choosing a profile in it should write FormatCode and FormatName.
struct TChooseCase {
    TProfileDropDownRole Role;
    bool Writes;
};

std::ostream& operator<<(std::ostream& out, const TChooseCase& c)
{
    return out << (c.Role == pdMainWindow ? "main window" : "settings dialog");
}

class ProfileDropDownChoose : public ::testing::TestWithParam<TChooseCase> {};

TEST_P(ProfileDropDownChoose, AProfileRowIsChosenAndTheMainWindowStoresItAtOnce)
{
    TUiFiles files;
    TDropDownWindow w(files.Global, GetParam().Role);
    w.DropDown->Build();
    QSignalSpy changed(w.DropDown, &TProfileDropDown::profileChanged);
    // A click on the box itself opens the list, just as the arrow does.
    QTest::mouseClick(w.DropDown->Box(), Qt::LeftButton);
    ASSERT_TRUE(w.DropDown->IsListVisible());
    w.PressRow(w.HeaderRow(21), 8);
    const int row = w.Rows().IndexOf(HDTransportStream);
    // The header's first profile row is header+1, slot 0, so header+9 is slot 8 of category 21:
    // code 2108.
    ASSERT_EQ(row, w.HeaderRow(21) + 9);
    w.PressRow(row, 60);

    EXPECT_FALSE(w.DropDown->IsListVisible());
    EXPECT_EQ(w.DropDown->Box()->Text().toStdString(), HDTransportStream);
    EXPECT_EQ(w.DropDown->SelectedCode(), 2108);
    EXPECT_EQ(w.DropDown->SelectedName().toStdString(), HDTransportStream);
    // Both roles close the list, show the name and send profileChanged once with 2108. Only the
    // main window's role writes the settings file.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2108);
    EXPECT_EQ(files.Key("settings", "FormatCode"), GetParam().Writes ? "2108" : "(absent)");
    EXPECT_EQ(files.Key("settings", "FormatName"), GetParam().Writes ? HDTransportStream : "(absent)");
}

INSTANTIATE_TEST_SUITE_P(Roles, ProfileDropDownChoose,
                         ::testing::Values(TChooseCase{pdMainWindow, true}, TChooseCase{pdSettingsDialog, false}));

TEST(ProfileDropDown, CollapseFlagsAreSavedAndTheNextBuildOpensTheSameCategories)
{
    TUiFiles files;
    {
        TDropDownWindow w(files.Global, pdSettingsDialog);
        w.DropDown->Build();
        QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
        // Categories 3 and 10 are opened. Category 28 is opened and closed again, so only 3 and 10
        // end open.
        w.PressRow(w.HeaderRow(3), 5);
        w.PressRow(w.HeaderRow(10), 5);
        w.PressRow(w.HeaderRow(28), 5);
        w.PressRow(w.HeaderRow(28), 5);
        w.DropDown->SaveCollapseStates();
    }
    for (int category = 0; category < 29; ++category) {
        const bool open = category == 3 || category == 10;
        // SaveCollapseStates writes one lstformat key per category, "0" for open and "1" for
        // collapsed.
        EXPECT_EQ(files.Key("lstformat", std::to_string(category)), open ? "0" : "1") << category;
    }
    TDropDownWindow again(files.Global, pdMainWindow);
    again.DropDown->Build();
    // Category 3 adds one row and category 10 adds ten. The first profile of an open category has
    // code category × 100: 300 and 1000.
    EXPECT_EQ(again.Rows().Count(), 29 + 1 + 10);
    for (int category = 0; category < 29; ++category) {
        const int header = again.HeaderRow(category);
        const bool open = category == 3 || category == 10;
        EXPECT_EQ(again.Rows().Row(header).Info.Collapsed, !open) << category;
        if (open) {
            EXPECT_EQ(again.Rows().Row(header + 1).Info.Code, category * 100);
        }
    }
}

TEST(ProfileDropDown, AClickOnTheBoxPutsThePointerOnTheStoredProfilesRow)
{
    TUiFiles files;
    // Category 0 stored open makes its profiles rows 1 onward. Code 1's name is then row 2.
    files.Set("lstformat", "0", "0");
    files.Set("settings", "FormatName", "iPod Video H.264 (*.mp4)");
    files.Set("settings", "FormatCode", "1");
    TDropDownWindow w(files.Global, pdMainWindow);
    w.DropDown->Build();
    // The pointer starts at the screen's corner so the move to the row's centre can be seen.
    QCursor::setPos(0, 0);
    QTest::mouseClick(w.DropDown->Box(), Qt::LeftButton);
    ASSERT_TRUE(w.DropDown->IsListVisible());
    EXPECT_EQ(w.Rows().ItemIndex(), 2);
    const QPoint centre = w.View()->viewport()->mapToGlobal(w.View()->RowRect(2).center());
    EXPECT_EQ(QCursor::pos(), centre);
    // A second click on the box closes it.
    QTest::mouseClick(w.DropDown->Box(), Qt::LeftButton);
    EXPECT_FALSE(w.DropDown->IsListVisible());
}

TEST(ProfileDropDown, TheRowUnderThePointerBecomesCurrent)
{
    TUiFiles files;
    TDropDownWindow w(files.Global, pdSettingsDialog);
    w.DropDown->Build();
    QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
    for (int p : {4, 1, 7}) {
        // Moving the pointer over a row makes it current, whichever row was current before.
        QTest::mouseMove(w.View()->viewport(), w.View()->RowRect(p).center());
        EXPECT_EQ(w.Rows().ItemIndex(), p);
    }
    const QImage list = w.View()->viewport()->grab().toImage();
    // The last row hovered, 7, is drawn in the current row's fill. Row 4, current earlier, is back
    // to the list background.
    EXPECT_EQ(list.pixelColor(list.width() - 6, w.View()->RowRect(7).top() + 10), QColor(185, 204, 236));
    EXPECT_EQ(list.pixelColor(list.width() - 6, w.View()->RowRect(4).top() + 10), QColor(246, 247, 248));
}

TEST(ProfileDropDown, TheArrowButtonFirstPutsTheStoredNameIntoTheBox)
{
    TUiFiles files;
    TDropDownWindow w(files.Global, pdMainWindow);
    w.DropDown->Build();
    QSignalSpy changed(w.DropDown, &TProfileDropDown::profileChanged);
    // Another program (vekrip set-param, say) chose a profile meanwhile.
    files.Set("settings", "FormatName", "PSP Video (480P) (*.mp4)");
    files.Set("settings", "FormatCode", "404");
    QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
    EXPECT_TRUE(w.DropDown->IsListVisible());
    EXPECT_EQ(w.DropDown->Box()->Text().toStdString(), "PSP Video (480P) (*.mp4)");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 404);
    // Closing with the arrow with nothing new stored: no change.
    QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
    EXPECT_FALSE(w.DropDown->IsListVisible());
    EXPECT_EQ(changed.count(), 1);
}

TEST(ProfileDropDown, ADoubleClickOnTheBoxOpensTheListWithTheStoredName)
{
    TUiFiles files;
    TDropDownWindow w(files.Global, pdMainWindow);
    w.DropDown->Build();
    files.Set("settings", "FormatName", "Archos 105 Video (*.wmv)");
    files.Set("settings", "FormatCode", "802");
    QSignalSpy changed(w.DropDown, &TProfileDropDown::profileChanged);
    QTest::mouseDClick(w.DropDown->Box(), Qt::LeftButton);
    EXPECT_TRUE(w.DropDown->IsListVisible());
    EXPECT_EQ(w.DropDown->Box()->Text().toStdString(), "Archos 105 Video (*.wmv)");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 802);
}

TEST(ProfileDropDown, APressOutsideTheListClosesItAndAPressOnTheBoxDoesNotReopenIt)
{
    TUiFiles files;
    TDropDownWindow w(files.Global, pdSettingsDialog);
    w.DropDown->Build();
    QWidget* popup = w.DropDown->ListWindow();
    // Clicks the popup's window at the position of target's centre. While the list is open the
    // popup receives presses made anywhere, even at points outside its own area.
    auto pressAt = [&](QWidget* target) {
        const QPoint global = target->mapToGlobal(target->rect().center());
        QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, popup->mapFromGlobal(global));
    };

    QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
    ASSERT_TRUE(popup->isVisible());
    pressAt(w.Elsewhere);
    EXPECT_FALSE(popup->isVisible());

    QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
    ASSERT_TRUE(popup->isVisible());
    // A press on the box closes the list. After processEvents it must still be closed, so the same
    // press does not reopen it.
    pressAt(w.DropDown->Box());
    EXPECT_FALSE(popup->isVisible());
    QApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());

    QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
    ASSERT_TRUE(popup->isVisible());
    pressAt(w.DropDown->ArrowButton());
    QApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());

    // The program losing the focus closes it too.
    QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
    ASSERT_TRUE(popup->isVisible());
    // The application turning inactive closes an open list.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(popup->isVisible());
}

TEST(ProfileDropDown, TheListOpensBelowTheBoxOverlappingItsLastLine)
{
    TUiFiles files;
    for (TProfileDropDownRole role : {pdSettingsDialog, pdMainWindow}) {
        TDropDownWindow w(files.Global, role);
        w.DropDown->Build();
        QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
        const QRect list = w.DropDown->ListWindow()->geometry();
        const QPoint box = w.DropDown->Box()->mapToGlobal(QPoint(0, 0));
        // 29 rows of 20 pixels are more than the list's 247.
        EXPECT_EQ(list.height(), 247);
        // The list's top is one pixel above the box's bottom, so it overlaps the box's last line.
        // Its left edge is the box's, and it is as wide as the whole drop-down.
        EXPECT_EQ(list.top(), box.y() + w.DropDown->Box()->height() - 1);
        EXPECT_EQ(list.left(), box.x());
        EXPECT_EQ(list.width(), w.DropDown->width());
    }
}

// Dark pixels of text drawn in `font` as the list draws it.
int InkOf(const QString& text, const QFont& font, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(246, 247, 248));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.end();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return ink;
}

// Counts pixels with grey below 128 inside rect, with both edges included, using the same
// threshold as InkOf.
int InkIn(const QImage& image, const QRect& rect)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        }
    }
    return ink;
}

// Returns the pixel of lowest grey value in rect, or white if none is darker than white.
QColor Darkest(const QImage& image, const QRect& rect)
{
    QColor darkest = Qt::white;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qGray(c.rgb()) < qGray(darkest.rgb())) {
                darkest = c;
            }
        }
    }
    return darkest;
}

TEST(ProfileDropDown, RowsAreDrawnInTheirOwnColoursUnderATheme)
{
    TUiFiles files;
    files.Set("lstformat", "0", "0");
    files.Set("settings", "FormatName", "iPod Video H.264 (*.mp4)");
    // Theme 3 is applied before the list is built and drawn. It is set back to 0 right after the
    // grabs and before any expectation, so a failure cannot leave theme 3 for later tests.
    TThemeManager::Apply(3);
    TDropDownWindow w(files.Global, pdSettingsDialog);
    w.DropDown->Build();
    QTest::mouseClick(w.DropDown->ArrowButton(), Qt::LeftButton);
    ASSERT_EQ(w.Rows().ItemIndex(), 2);
    const QImage list = w.View()->viewport()->grab().toImage();
    const QImage box = w.DropDown->Box()->grab().toImage();
    TThemeManager::Apply(0);
    if (const char* folder = std::getenv("VEK_UI_SHOTS")) {
        w.DropDown->ListWindow()->grab().save(QString::fromLocal8Bit(folder) + "/profile-list.png");
    }
    const int width = list.width();
    const QColor background = QColor(246, 247, 248);

    // Row 1: a profile row that is not current; row 2: the current one.
    const int y1 = w.View()->RowRect(1).top();
    const int y2 = w.View()->RowRect(2).top();
    EXPECT_EQ(list.pixelColor(width - 4, y1 + 10), background);
    EXPECT_EQ(list.pixelColor(1, y1 + 10), background);
    EXPECT_EQ(list.pixelColor(1, y2 + 1), background);         // the 2-pixel margin
    // Current row: a (122,160,218) frame starting 2 pixels in, seen at the left edge and at the
    // top and bottom lines (y+2, y+17), around a (185,204,236) fill.
    EXPECT_EQ(list.pixelColor(2, y2 + 10), QColor(122, 160, 218));
    EXPECT_EQ(list.pixelColor(width / 2, y2 + 2), QColor(122, 160, 218));
    EXPECT_EQ(list.pixelColor(width / 2, y2 + 17), QColor(122, 160, 218));
    EXPECT_EQ(list.pixelColor(6, y2 + 10), QColor(185, 204, 236));
    EXPECT_EQ(list.pixelColor(width - 6, y2 + 10), QColor(185, 204, 236));

    // Profile text is navy, 28 pixels in; nothing is drawn left of it.
    const QRect profileText(28, y1 + 2, width - 30, 17);
    const QColor navy = Darkest(list, profileText);
    EXPECT_LT(navy.red(), 40);
    EXPECT_LT(navy.green(), 40);
    EXPECT_GT(navy.blue(), 100);
    EXPECT_EQ(vektest::CountColour(list, QRect(0, y1, 27, 20), background), 27 * 20);

    // Header rows: black bold text 48 pixels in, the icon at 23, the glyph at 4.
    const int y0 = w.View()->RowRect(0).top();
    const QRect headerText(48, y0 + 2, width - 50, 17);
    const QColor black = Darkest(list, headerText);
    EXPECT_LT(black.red() + black.green() + black.blue(), 60);
    const QString header = QString::fromStdString(w.Rows().Row(0).Text);
    QFont bold = w.View()->font();
    bold.setBold(true);
    // The drawn header text must have ink closer to a bold rendering than to a plain one. The
    // ASSERT first makes sure the two renderings differ.
    const int boldInk = InkOf(header, bold, headerText.size());
    const int plainInk = InkOf(header, w.View()->font(), headerText.size());
    const int drawnInk = InkIn(list, headerText);
    ASSERT_GT(boldInk, plainInk);
    EXPECT_LT(std::abs(drawnInk - boldInk), std::abs(drawnInk - plainInk));
    const QRect icon(23, y0, 20, 20);
    // At least 100 pixels of the 20 × 20 icon square differ from the background.
    EXPECT_GT(icon.width() * icon.height() - vektest::CountColour(list, icon, background), 100);
    // The glyph: a minus on the open category 0, a plus on the closed category 1.
    const int y10 = w.View()->RowRect(w.HeaderRow(1)).top();
    // At x=12 the glyph's middle line, y+10, is dark on both headers. Two pixels higher, y+8 is
    // light on the open category's minus and dark on the closed category's plus, where the
    // vertical stroke passes.
    EXPECT_LT(qGray(list.pixel(12, y0 + 10)), 100);
    EXPECT_LT(qGray(list.pixel(12, y10 + 10)), 100);
    EXPECT_GT(qGray(list.pixel(12, y0 + 8)), 180);
    EXPECT_LT(qGray(list.pixel(12, y10 + 8)), 100);

    // The box shares the list's background.
    EXPECT_EQ(box.pixelColor(box.width() - 3, box.height() / 2), background);
}

} // namespace
} // namespace vek
