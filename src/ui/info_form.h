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

// The program's icon, drawn at the requested size.
QPixmap ProgramIcon(int size);

} // namespace tarnwick::ui
