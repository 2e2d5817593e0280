#pragma once
// The seek bar of the editing dialogs: a slider that jumps to where it is clicked, shows a
// selection (start and end marks) like the platform's track bar, and tells when the left
// button is released over it.
#include <QSlider>

namespace vek {

class TSelectionTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TSelectionTrackBar(QWidget* parent);

    void SetSelection(int start, int end);
    int SelStart() const { return selStart_; }
    int SelEnd() const { return selEnd_; }
    // The slider's handle shown or hidden (hidden while there is nothing to seek in).
    void SetSliderVisible(bool visible);
    bool SliderVisible() const { return sliderVisible_; }

signals:
    // The left button was released over the bar, at this position.
    void leftReleased(int position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int ValueAt(int x) const;

    int selStart_ = 0;
    int selEnd_ = 0;
    bool sliderVisible_ = true;
};

} // namespace vek
