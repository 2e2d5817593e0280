#pragma once
// What the profile drop-down, parameter panel and settings dialog tests share: a settings
// file of their own beside the real format file, message boxes answered and recorded, and
// the real vekrip for comparisons. The application object is UiTestSupport's.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "app/core/GlobalObject.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "tests/fixtures/TempDir.h"
#include "tests/ui/UiTestSupport.h"

namespace vektest {

// A settings file in a fresh folder; the format file is the one beside the test program.
class TUiFiles {
public:
    TUiFiles()
    {
        UiApp();
        Global.SetSettingsIniPath(Settings());
    }
    std::string Settings() const { return (dir_ / "settings.ini").string(); }
    std::string Key(const std::string& section, const std::string& key) const
    {
        return vek::TIniFile(Settings()).ReadString(section, key, "(absent)");
    }
    void Set(const std::string& section, const std::string& key, const std::string& value)
    {
        vek::TIniFile(Settings()).WriteString(section, key, value);
    }
    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

    vek::TGlobalObject Global;

private:
    TTempDir dir_{"vekuiprofile"};
};

// Every key of one section, in a map for comparing.
inline std::map<std::string, std::string> SectionKeys(const std::string& file, const std::string& section)
{
    const vek::TIniFile ini(file);
    std::map<std::string, std::string> keys;
    for (const std::string& key : ini.ReadSection(section)) {
        keys[key] = ini.ReadString(section, key, "");
    }
    return keys;
}

inline std::string Shell(const std::string& text) { return "'" + text + "'"; }

// Runs the real vekrip (beside the test program) with args already quoted; output and
// exit status.
inline std::pair<int, std::string> RunProgram(const std::string& args)
{
    std::string output;
    const std::string command = Shell(vek::ProgramFolder() + "vekrip") + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return {-1, output};
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, n);
    }
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Answers every message box that opens while it lives, and keeps caption and text.
class TMessageBoxes {
public:
    TMessageBoxes()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Seen.emplace_back(box->windowTitle().toStdString(), box->text().toStdString());
                QWidget* owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                box->accept();
                // A desktop gives the focus back to the window below; the offscreen platform
                // leaves that to the program.
                if (owner) {
                    owner->activateWindow();
                }
            }
        });
        timer_.start(0);
    }
    std::vector<std::pair<std::string, std::string>> Seen; // caption, text

private:
    QTimer timer_;
};

// Picks `text` from combo's list with the mouse, as a user does.
inline void ChooseItem(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(index, 0) << text.toStdString() << " is not an item of " << combo->objectName().toStdString();
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_FALSE(view->isVisible());
    ASSERT_EQ(combo->currentIndex(), index);
}

// Focuses combo, selects its text and types `text` over it, then leaves with Tab.
inline void TypeInto(QComboBox* combo, const QString& text, bool leave = true)
{
    combo->setFocus(Qt::TabFocusReason);
    combo->lineEdit()->selectAll();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, text);
    if (leave) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

// Pixels of `image` inside `rect` that match `colour` exactly.
inline int CountColour(const QImage& image, const QRect& rect, const QColor& colour)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            n += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        }
    }
    return n;
}

} // namespace vektest
