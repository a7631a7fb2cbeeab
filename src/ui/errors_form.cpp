// The Errors window.
#include "ui/errors_form.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/fixed_window.h"
#include "ui/twips.h"

namespace tarnwick::ui {

ErrorsForm::ErrorsForm(const std::string &errorLog, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("Errors"));
    MakeFixedWindow(this);
    setWindowTitle(QStringLiteral("Tarnwick - Errors"));
    setFixedSize(TwipsSize(3975, 2400));

    auto *text = new QPlainTextEdit(this);
    text->setObjectName(QStringLiteral("TextError"));
    text->setReadOnly(true);
    text->setFont(MonospacedFont(QStringLiteral("Courier New"), 8.25));
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // only padding lies past the box
    // Each line keeps its padding; CR LF becomes the editor's own line break.
    QString report = QString::fromLatin1(errorLog.data(), static_cast<qsizetype>(errorLog.size()));
    report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (report.endsWith(QLatin1Char('\n')))
        report.chop(1);
    text->setPlainText(report);
    text->setAccessibleName(QStringLiteral("Error report"));
    PlaceTwips(text, 120, 120, 3735, 1455);

    auto *close = new QPushButton(QStringLiteral("Exit"), this);
    close->setObjectName(QStringLiteral("CloseError"));
    close->setToolTip(QStringLiteral("Exit"));
    close->setAccessibleName(QStringLiteral("Exit"));
    close->setAccessibleDescription(QStringLiteral("Closes the error report"));
    PlaceTwips(close, 1080, 1800, 1815, 375);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void ErrorsForm::showEvent(QShowEvent *event)
{
    CentreOver(this, parentWidget());
    QDialog::showEvent(event);
}

} // namespace tarnwick::ui
