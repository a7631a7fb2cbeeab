// The Errors window: the error report of the last verification.
#pragma once

#include <QDialog>

#include <string>

namespace tarnwick::ui {

class ErrorsForm : public QDialog
{
    Q_OBJECT

public:
    ErrorsForm(const std::string &errorLog, QWidget *owner);

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace tarnwick::ui
