#pragma once
// The start-up cover: a borderless picture in the middle of the screen while the main window
// is being made. It closes itself once the main window shows.
#include <QBasicTimer>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <string>

namespace vek {

class TCoverWindow : public QWidget {
    Q_OBJECT
public:
    // The drawn cover (399 x 239), replaced by "skin/dvdavicover.jpg" under programFolder
    // when that file loads, then by "skin/dvdswfcover.jpg" when that one does: the last
    // one found wins.
    explicit TCoverWindow(const std::string& programFolder);

    const QPixmap& Picture() const { return picture_; }
    // Once a second: when mainWindow is showing, the cover closes.
    void CloseWhenShowing(QWidget* mainWindow);
    // What the timer does every second.
    void Tick();

    static QSize DesignSize() { return {399, 239}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QPixmap picture_;
    QPointer<QWidget> mainWindow_;
    QBasicTimer timer_;
};

} // namespace vek
