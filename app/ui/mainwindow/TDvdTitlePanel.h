#pragma once
// The title panel above the list (suiGroupBox3): the selected DVD title's audio language,
// subtitle and chapter range, edited in the row's record.
#include <QGroupBox>

#include "app/core/ChapterRange.h"
#include "app/core/LvFilesRecord.h"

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

    // Shows the record's title with caption as the panel caption, and edits the record from
    // now on (lvFilesClick). nullptr: nothing is bound and the controls are emptied. The
    // record must stay until the next Bind.
    void Bind(TlvFilesRecord* record, const QString& caption);
    TlvFilesRecord* Bound() const { return record_; }

    void cmbAudioLanguageChange(int index);
    void cmbSubtitleChange(int index);
    void btnUpClick() { Step(csFromUp); }
    void btnDownClick() { Step(csFromDown); }
    void btnUp1Click() { Step(csToUp); }
    void btnDown1Click() { Step(csToDown); }

private:
    void Step(TChapterStep step);
    void ShowChapters();

    TlvFilesRecord* record_ = nullptr;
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
