#pragma once
// The read-only box of the profile drop-down. It shows the chosen profile's name and acts
// as a button: a click or a double-click asks for the list, and so do the usual keys of a
// combo box (F4, Alt+Down, Space). It never takes typed text and shows no caret.
#include <QString>
#include <QWidget>

namespace vek {

class TProfileBox : public QWidget {
    Q_OBJECT
public:
    explicit TProfileBox(QWidget* parent = nullptr);

    QString Text() const { return text_; }
    void SetText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();
    void doubleClicked();
    // A key that opens or closes the list.
    void toggleKeyPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString text_;
};

} // namespace vek
