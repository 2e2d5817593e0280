#pragma once
// The lower group (suiGroupBox2): "Output Format:" with the profile drop-down and "Default",
// and below them the parameter panel with its video and audio groups. Choosing a profile
// loads the panel; "Default" puts the profile's defaults into it.
#include <QGroupBox>

class QLabel;
class QPushButton;

namespace vek {

class TGlobalObject;
class TParameterPanel;
class TProfileDropDown;

class TProfileArea : public QGroupBox {
    Q_OBJECT
public:
    // global: the settings and format files of the window.
    TProfileArea(const TGlobalObject& global, QWidget* parent);

    TProfileDropDown* DropDown() const { return dropDown_; }
    TParameterPanel* Panel() const { return panel_; }
    QPushButton* btnDefault() const { return btnDefault_; }
    QLabel* lblOutputFormat() const { return lblOutputFormat_; }

signals:
    // The profile the area shows now: its code and its display name.
    void profileShown(int code, const QString& name);

private:
    QLabel* lblOutputFormat_ = nullptr;
    TProfileDropDown* dropDown_ = nullptr;
    QPushButton* btnDefault_ = nullptr;
    TParameterPanel* panel_ = nullptr;
};

} // namespace vek
