#pragma once
// Shared by the window tests: the one application object (the program's own, so exceptions
// reach its handler), a temporary settings file, acting on the next modal window, recording
// the addresses the program hands to the desktop, and catching Qt's warnings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <mutex>
#include <string>
#include <vector>

#include "app/ui/start/TVekApplication.h"
#include "platform/IniFile.h"
#include "tests/fixtures/TempDir.h"

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vektest {

inline QApplication& UiApp()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *app;
    static int argc = 1;
    static char name[] = "test_ui";
    static char* argv[] = {name, nullptr};
    static vek::TVekApplication* app = new vek::TVekApplication(argc, argv); // lives to the end of the run
    return *app;
}

// A settings file in a fresh folder; keys may be written before the window reads them.
class TTestSettings {
public:
    TTestSettings() : path_((dir_ / "settings.ini").string()) {}
    const std::string& Path() const { return path_; }
    vek::TIniFile Ini() const { return vek::TIniFile(path_); }
    void Set(const std::string& key, const std::string& value) { Ini().WriteString("settings", key, value); }
    std::string Get(const std::string& key) const { return Ini().ReadString("settings", key, "<none>"); }
    const vektest::TTempDir& Dir() const { return dir_; }

private:
    vektest::TTempDir dir_{"vekui"};
    std::string path_;
};

// Runs act on the next modal window (or pop-up menu) once it is showing; act must close
// it. Polls while the event loop runs; it never fails by itself: check Seen() afterwards.
class TOnNextModal {
public:
    enum TKind { Modal, Popup };

    explicit TOnNextModal(std::function<void(QWidget*)> act, TKind kind = Modal) : act_(std::move(act))
    {
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(5);
        QObject::connect(timer_.get(), &QTimer::timeout, [this, kind] {
            QWidget* modal = kind == Modal ? QApplication::activeModalWidget() : QApplication::activePopupWidget();
            if (!modal || !modal->isVisible()) {
                last_ = nullptr; // the same window shown again is a new one to act on
                return;
            }
            if (modal == last_)
                return;
            last_ = modal;
            ++seen_;
            act_(modal);
            // An act that stopped early (a failed assertion) must not leave the test hanging.
            if (modal->isVisible()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
            last_ = nullptr;
            if (once_)
                timer_->stop();
        });
        timer_->start();
    }
    // Keeps acting on every further modal window, not only the next one.
    TOnNextModal& Repeat()
    {
        once_ = false;
        return *this;
    }
    int Seen() const { return seen_; }

private:
    std::function<void(QWidget*)> act_;
    std::unique_ptr<QTimer> timer_;
    QWidget* last_ = nullptr;
    int seen_ = 0;
    bool once_ = true;
};

// What a message box showed.
struct TBoxSeen {
    QString Caption;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
};

inline TBoxSeen Read(QWidget* modal)
{
    TBoxSeen seen;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.Caption = box->windowTitle();
        seen.Text = box->text();
        seen.Icon = box->icon();
    }
    return seen;
}

// Receives the addresses that the program opens through the desktop, for one scheme.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit TUrlRecorder(const QString& scheme) : scheme_(scheme)
    {
        QDesktopServices::setUrlHandler(scheme_, this, "Open");
    }
    ~TUrlRecorder() override { QDesktopServices::unsetUrlHandler(scheme_); }
    const std::vector<QUrl>& Urls() const { return urls_; }

public slots:
    void Open(const QUrl& url) { urls_.push_back(url); }

private:
    QString scheme_;
    std::vector<QUrl> urls_;
};

// Collects Qt's messages while alive.
class TQtMessages {
public:
    TQtMessages()
    {
        {
            std::lock_guard lock(Mutex());
            Lines().clear();
        }
        previous_ = qInstallMessageHandler(&TQtMessages::Handler);
    }
    ~TQtMessages() { qInstallMessageHandler(previous_); }
    TQtMessages(const TQtMessages&) = delete;
    TQtMessages& operator=(const TQtMessages&) = delete;

    std::vector<std::string> All() const
    {
        std::lock_guard lock(Mutex());
        return Lines();
    }
    // The style sheet complaints among them.
    std::vector<std::string> SheetWarnings() const
    {
        std::vector<std::string> found;
        for (const std::string& line : All()) {
            const QString text = QString::fromStdString(line);
            if (text.contains(QLatin1String("Could not parse"), Qt::CaseInsensitive) ||
                text.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive) ||
                text.contains(QLatin1String("style sheet"), Qt::CaseInsensitive) ||
                text.contains(QLatin1String("Unknown property"), Qt::CaseInsensitive))
                found.push_back(line);
        }
        return found;
    }

private:
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard lock(Mutex());
        Lines().push_back(text.toStdString());
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace vektest
