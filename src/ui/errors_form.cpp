// The Errors window.
#include "ui/errors_form.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include "core/workspace/error_report.h"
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
    // Only CR LF pairs are replaced; a lone CR stays in the text.
    report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A single trailing break is dropped so no empty line shows at the end; any earlier blank
    // lines remain.
    if (report.endsWith(QLatin1Char('\n')))
        report.chop(1);
    text->setPlainText(report);
    text->setAccessibleName(QStringLiteral("Error report"));
    PlaceTwips(text, 120, 120, 3735, 1455);
    // The arrow keys move a cursor through the lines, so Enter can take one to its row.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Key presses arrive at the editor itself and mouse double clicks at its viewport, so both
    // need the filter.
    text->installEventFilter(this);
    text->viewport()->installEventFilter(this);
    m_text = text;

    auto *close = new QPushButton(QStringLiteral("Exit"), this);
    close->setObjectName(QStringLiteral("CloseError"));
    close->setToolTip(QStringLiteral("Exit"));
    close->setAccessibleName(QStringLiteral("Exit"));
    close->setAccessibleDescription(QStringLiteral("Closes the error report"));
    PlaceTwips(close, 1080, 1800, 1815, 375);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

bool ErrorsForm::chooseLine(const QTextCursor &cursor)
{
    // The block's text is the whole line, wherever in it the cursor lies.
    const QString line = cursor.block().text();
    // toLatin1 undoes the fromLatin1 in the constructor, so RowOfErrorLine sees the report's own
    // bytes.
    const QByteArray bytes = line.toLatin1();
    m_chosenRow = workspace::RowOfErrorLine(std::string_view(bytes.constData(), bytes.size()));
    // When the line names no row, the window stays open and the event goes on to the editor.
    if (!m_chosenRow)
        return false;
    // accept() ends exec, after which the caller reads chosenRowIndex.
    accept();
    return true;
}

bool ErrorsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *click = static_cast<QMouseEvent *>(event);
        // The click's position is in viewport coordinates, which is what cursorForPosition takes.
        if (chooseLine(m_text->cursorForPosition(click->position().toPoint())))
            return true;
    }
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both the main Return key and the keypad Enter choose the line.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && chooseLine(m_text->textCursor()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ErrorsForm::showEvent(QShowEvent *event)
{
    CentreOver(this, parentWidget());
    QDialog::showEvent(event);
}

} // namespace tarnwick::ui
