// The program's own pictures: the cover, the program icon, the category icons and the tool
// glyphs are real drawings (several colours, the disc's hole see-through), the category
// icons are 20 x 20 and tell the categories apart, and every tool role has an icon even
// without a desktop icon theme.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/core/catalogue/ProfileCatalogue.h"
#include "app/ui/skin/ProgramPictures.h"
#include "tests/ui/UiTestSupport.h"

namespace vek {
namespace {

// The program's application object, shared by every window test of this program.
QApplication& App() { return vektest::UiApp(); }

const QStringList kRoles = {"add-dvd", "add-file", "clear", "edit", "start", "stop",
                            "exit", "play", "pause", "snapshot", "open-folder"};

QImage Argb(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Colours present, rounded to 4 bits a channel; fully transparent pixels count as none.
int DistinctColours(const QImage& image)
{
    std::set<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) > 0)
                seen.insert(c & 0xF0F0F0F0u);
        }
    return static_cast<int>(seen.size());
}

int OpaquePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) >= 128;
    return n;
}

// Pixels where two pictures of one size differ clearly in colour or coverage.
int DifferingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            n += d > 48;
        }
    return n;
}

QString SaveFolder()
{
    const QByteArray dir = qgetenv("VEK_SAVE_PICTURES");
    if (dir.isEmpty())
        return QString();
    QDir().mkpath(QString::fromLocal8Bit(dir));
    return QString::fromLocal8Bit(dir);
}

// A sheet of icons on light and dark backgrounds, each shown at `size` and magnified.
QImage IconSheet(const QList<QIcon>& icons, int size, int magnify)
{
    const int cell = size * magnify + 8 + size + 8;
    const int columns = 8;
    const int rows = (static_cast<int>(icons.size()) + columns - 1) / columns;
    QImage sheet(columns * cell, rows * (size * magnify + 8) * 2, QImage::Format_RGB32);
    sheet.fill(QColor(0xF4, 0xF4, 0xF4));
    QPainter painter(&sheet);
    painter.fillRect(0, sheet.height() / 2, sheet.width(), sheet.height() / 2, QColor(0x30, 0x34, 0x3C));
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < icons.size(); ++i) {
            const QPixmap pixmap = icons[i].pixmap(size, size);
            const int x = (i % columns) * cell + 4;
            const int y = half * sheet.height() / 2 + (i / columns) * (size * magnify + 8) + 4;
            painter.drawImage(QRect(x, y, size * magnify, size * magnify), pixmap.toImage());
            painter.drawPixmap(x + size * magnify + 6, y, pixmap);
        }
    return sheet;
}

class ProgramPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() { App(); }
};

TEST_F(ProgramPictures, CoverIsAPictureAtEverySize)
{
    for (const QSize size : {QSize(399, 239), QSize(200, 120), QSize(798, 478), QSize(300, 300)}) {
        const QImage cover = Argb(CoverPicture(size));
        ASSERT_EQ(cover.size(), size);
        EXPECT_GE(DistinctColours(cover), 60) << size.width();
        // The name is written in light letters on the dark backdrop, right of the disc.
        int light = 0, dark = 0;
        for (int y = 0; y < cover.height(); ++y)
            for (int x = 0; x < cover.width(); ++x) {
                const QColor c = cover.pixelColor(x, y);
                EXPECT_EQ(c.alpha(), 255);
                if (x > cover.width() / 2)
                    light += c.lightness() > 225;
                dark += c.lightness() < 60;
            }
        EXPECT_GE(light, cover.width() * cover.height() / 200) << size.width();
        EXPECT_GE(dark, cover.width() * cover.height() / 5) << size.width();
    }
    EXPECT_TRUE(CoverPicture(QSize()).isNull());
}

TEST_F(ProgramPictures, ProgramIconIsADiscWithAPlayBadge)
{
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage image = Argb(icon.pixmap(size, size));
        ASSERT_EQ(image.size(), QSize(size, size));
        // The disc is centred at 120/256 of the square; its hole shows what is behind.
        const int centre = size * 120 / 256;
        const int hole = qAlpha(image.pixel(centre, centre));
        if (size >= 32)
            EXPECT_EQ(hole, 0) << size;
        else
            EXPECT_LE(hole, 96) << size;
        const int face = size * 62 / 256; // half way out on the disc
        EXPECT_EQ(qAlpha(image.pixel(centre - face, centre)), 255) << size;
        EXPECT_EQ(qAlpha(image.pixel(centre, centre - face)), 255) << size;
        EXPECT_EQ(qAlpha(image.pixel(0, size - 1)), 0) << size;
        EXPECT_EQ(qAlpha(image.pixel(size - 1, 0)), 0) << size;
        EXPECT_GE(DistinctColours(image), size >= 32 ? 20 : 8) << size;
        // The orange badge at the lower right, above its white triangle.
        const QColor badge = image.pixelColor(size * 188 / 256, size * 145 / 256);
        EXPECT_GT(badge.red(), 200) << size;
        EXPECT_LT(badge.blue(), 90) << size;
    }
}

TEST_F(ProgramPictures, EveryCategoryHasItsOwnIcon)
{
    const auto catalogue = Catalogue(edAVI);
    ASSERT_EQ(catalogue.size(), 29u);
    std::vector<QImage> images;
    for (int i = 0; i < static_cast<int>(catalogue.size()); ++i) {
        const QIcon icon = CategoryIcon(i);
        ASSERT_FALSE(icon.isNull()) << i;
        EXPECT_TRUE(icon.availableSizes().contains(QSize(20, 20))) << i;
        const QImage image = Argb(icon.pixmap(20, 20));
        ASSERT_EQ(image.size(), QSize(20, 20)) << i;
        EXPECT_GE(OpaquePixels(image), 80) << i << " " << catalogue[i].Header;
        EXPECT_GE(DistinctColours(image), 4) << i << " " << catalogue[i].Header;
        images.push_back(image);
    }
    for (size_t a = 0; a < images.size(); ++a)
        for (size_t b = a + 1; b < images.size(); ++b)
            EXPECT_GE(DifferingPixels(images[a], images[b]), 30)
                << catalogue[a].Header << " looks like " << catalogue[b].Header;

    // The other edition's categories find theirs by name; a number past the end gets one too.
    const auto swf = Catalogue(edSWF);
    for (int i = 0; i < static_cast<int>(swf.size()); ++i) {
        const auto same = std::find_if(catalogue.begin(), catalogue.end(),
                                       [&](const auto& c) { return c.Header == swf[i].Header; });
        ASSERT_NE(same, catalogue.end());
        EXPECT_EQ(Argb(CategoryIcon(i, edSWF).pixmap(20, 20)), images[same - catalogue.begin()]) << i;
    }
    EXPECT_GE(OpaquePixels(Argb(CategoryIcon(29).pixmap(20, 20))), 80);
    EXPECT_GE(OpaquePixels(Argb(CategoryIcon(-1).pixmap(20, 20))), 80);

    if (const QString dir = SaveFolder(); !dir.isEmpty()) {
        QList<QIcon> icons;
        for (int i = 0; i < static_cast<int>(catalogue.size()); ++i)
            icons.push_back(CategoryIcon(i));
        EXPECT_TRUE(IconSheet(icons, 20, 4).save(dir + QStringLiteral("/category-icons.png")));
    }
}

TEST_F(ProgramPictures, ToolIconsWithoutADesktopTheme)
{
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("nonexistent"));
    std::vector<QImage> images;
    for (const QString& role : kRoles) {
        const QIcon icon = ToolIcon(role);
        ASSERT_FALSE(icon.isNull()) << role.toStdString();
        for (const int size : {16, 24, 32}) {
            const QImage image = Argb(icon.pixmap(size, size));
            ASSERT_EQ(image.size(), QSize(size, size));
            EXPECT_GE(OpaquePixels(image), size * size / 6) << role.toStdString() << " " << size;
            EXPECT_GE(DistinctColours(image), 3) << role.toStdString() << " " << size;
        }
        // Disabled: grey, no colour left.
        const QImage disabled = Argb(icon.pixmap(24, 24, QIcon::Disabled));
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                if (qAlpha(disabled.pixel(x, y)) > 0) {
                    ASSERT_LE(disabled.pixelColor(x, y).hsvSaturation(), 8) << role.toStdString();
                }
            }
        images.push_back(Argb(icon.pixmap(24, 24)));
    }
    for (size_t a = 0; a < images.size(); ++a)
        for (size_t b = a + 1; b < images.size(); ++b)
            EXPECT_GE(DifferingPixels(images[a], images[b]), 40)
                << kRoles[a].toStdString() << " looks like " << kRoles[b].toStdString();
    EXPECT_TRUE(ToolIcon(QStringLiteral("no-such-role")).isNull());

    if (const QString dir = SaveFolder(); !dir.isEmpty()) {
        QList<QIcon> icons;
        for (const QString& role : kRoles)
            icons.push_back(ToolIcon(role));
        EXPECT_TRUE(IconSheet(icons, 24, 3).save(dir + QStringLiteral("/tool-icons.png")));
        EXPECT_TRUE(IconSheet(icons, 16, 4).save(dir + QStringLiteral("/tool-icons-16.png")));
    }
    QIcon::setThemeName(theme);
}

TEST_F(ProgramPictures, SavedForLooking)
{
    const QString dir = SaveFolder();
    if (dir.isEmpty())
        GTEST_SKIP() << "set VEK_SAVE_PICTURES=folder to write the pictures";
    EXPECT_TRUE(CoverPicture(QSize(399, 239)).save(dir + QStringLiteral("/cover.png")));
    EXPECT_TRUE(CoverPicture(QSize(798, 478)).save(dir + QStringLiteral("/cover-large.png")));
    const QIcon icon = ProgramIcon();
    QImage sheet(16 + 24 + 32 + 48 + 64 + 128 + 256 + 80, 256 * 2 + 24, QImage::Format_RGB32);
    sheet.fill(QColor(0xF4, 0xF4, 0xF4));
    QPainter painter(&sheet);
    painter.fillRect(0, 256 + 12, sheet.width(), 256 + 12, QColor(0x30, 0x34, 0x3C));
    int x = 8;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        painter.drawPixmap(x, 8, icon.pixmap(size, size));
        painter.drawPixmap(x, 256 + 20, icon.pixmap(size, size));
        x += size + 10;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(dir + QStringLiteral("/program-icon.png")));
}

} // namespace
} // namespace vek

// Fontconfig keeps its configuration for the life of the process; Qt's font database loads
// it on first text drawn and never frees it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
