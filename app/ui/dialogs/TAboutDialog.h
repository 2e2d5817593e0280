#pragma once
// The About box: the program's picture, its name and version, the web page address as a
// link, and "&Ok".
#include <QDialog>

class QLabel;
class QPushButton;

namespace vek {

class TGlobalObject;

class TAboutDialog : public QDialog {
    Q_OBJECT
public:
    TAboutDialog(const TGlobalObject& global, QWidget* parent);

    QLabel* lblAppNameVer() const { return lblAppNameVer_; }
    QLabel* lblWebSite() const { return lblWebSite_; }
    QPushButton* btn1() const { return btn1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    const TGlobalObject& global_;
    QLabel* img1_ = nullptr;
    QLabel* lblAppNameVer_ = nullptr;
    QLabel* lblWebSite_ = nullptr;
    QPushButton* btn1_ = nullptr;
};

} // namespace vek
