// The About box.
#pragma once

#include <QDialog>

namespace tarnwick::ui {

class InfoForm : public QDialog
{
    Q_OBJECT

public:
    explicit InfoForm(QWidget *owner);

protected:
    void showEvent(QShowEvent *event) override;
};

// The program's icon, drawn at the requested size in logical pixels, sharp on a screen with
// that many device pixels to one.
QPixmap ProgramIcon(int size, qreal devicePixelRatio = 1.0);

} // namespace tarnwick::ui
