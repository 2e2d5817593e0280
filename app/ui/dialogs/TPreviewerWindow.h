#pragma once
// The small floating window that shows the pictures of a running conversion: on top, a tool
// window border with only the close button, centred on the screen at first, sized to the
// picture. Dragging the picture moves the window; closing it only marks it closed (the
// conversion then stops previewing into it).
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <atomic>
#include <cstdint>

namespace vek {

class TPreviewerWindow : public QWidget {
    Q_OBJECT
public:
    TPreviewerWindow();

    // Window thread: shows the picture at the top-left, its time in the caption. The first
    // call sizes the window to the picture, centres and shows it.
    void ShowPicture(const QImage& picture, std::int64_t pts);
    // Any thread: the user has closed the window.
    bool Closed() const { return closed_; }
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    bool placed_ = false;
    std::atomic<bool> closed_{false};
    bool dragging_ = false;
    QPoint dragOffset_;
};

} // namespace vek
