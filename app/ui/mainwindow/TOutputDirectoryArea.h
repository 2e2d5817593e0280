#pragma once
// The output folder row at the bottom: "Output Directory:", the read-only box edDirectory,
// "Browse...", "Open", and the big Start button btnStartBelow.
#include <QWidget>

#include <string>

class QLineEdit;
class QPushButton;

namespace vek {

class TOutputDirectoryArea : public QWidget {
    Q_OBJECT
public:
    // mountsFile: the mount table the folder picker consults for disc folders.
    TOutputDirectoryArea(QWidget* parent, std::string mountsFile = "/proc/mounts");

    // The box shows "OutPutDir"; every change of its text writes it back.
    void ShowOutputFolder();

    QLineEdit* edDirectory() const { return edDirectory_; }
    QPushButton* btnBrows() const { return btnBrows_; }
    QPushButton* btnOpen() const { return btnOpen_; }
    QPushButton* btnStartBelow() const { return btnStartBelow_; }

public slots:
    // The folder picker, opened at the folder in the box; a chosen folder that differs from
    // the box is written and shown.
    void btnBrowsClick();
    // Opens "OutPutDir" in the desktop's file browser when the box holds more than 2
    // characters.
    void btnOpenClick();

private:
    std::string mountsFile_;
    QLineEdit* edDirectory_ = nullptr;
    QPushButton* btnBrows_ = nullptr;
    QPushButton* btnOpen_ = nullptr;
    QPushButton* btnStartBelow_ = nullptr;
};

} // namespace vek
