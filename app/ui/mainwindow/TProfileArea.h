#pragma once
// The lower group (suiGroupBox2): "Output Format:" with the profile drop-down, and below it
// the parameter panel with its video and audio groups.
#include <QGroupBox>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace vek {

class TProfileArea : public QGroupBox {
    Q_OBJECT
public:
    explicit TProfileArea(QWidget* parent);

    // Places the profile drop-down right of "Output Format:" (the area takes it over).
    void SetDropDown(QWidget* dropDown);
    // Places the parameter panel below the format row (the area takes it over).
    void SetParameterPanel(QWidget* panel);

    QLabel* lblOutputFormat() const { return lblOutputFormat_; }

private:
    QLabel* lblOutputFormat_ = nullptr;
    QHBoxLayout* formatRow_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
};

} // namespace vek
