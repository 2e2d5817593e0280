#pragma once
// The title panel above the list (suiGroupBox3): the selected DVD title's audio language,
// subtitle and chapter range.
#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace vek {

class TDvdTitlePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TDvdTitlePanel(QWidget* parent);

    QComboBox* cmbAudioLanguage() const { return cmbAudioLanguage_; }
    QComboBox* cmbSubtitle() const { return cmbSubtitle_; }
    QLineEdit* edtFrom() const { return edtFrom_; }
    QLineEdit* edtTo() const { return edtTo_; }
    QToolButton* btnUp() const { return btnUp_; }
    QToolButton* btnDown() const { return btnDown_; }
    QToolButton* btnUp1() const { return btnUp1_; }
    QToolButton* btnDown1() const { return btnDown1_; }

private:
    QComboBox* cmbAudioLanguage_ = nullptr;
    QComboBox* cmbSubtitle_ = nullptr;
    QLineEdit* edtFrom_ = nullptr;
    QLineEdit* edtTo_ = nullptr;
    QToolButton* btnUp_ = nullptr;
    QToolButton* btnDown_ = nullptr;
    QToolButton* btnUp1_ = nullptr;
    QToolButton* btnDown1_ = nullptr;
};

} // namespace vek
