// The row editor window.
#include "ui/correct_form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <limits>

#include "core/editing/editors.h"
#include "ui/fixed_window.h"
#include "ui/twips.h"

namespace tarnwick::ui {

namespace {

// Takes out what the row may not hold, however it came in: typed, pasted, dropped or loaded.
class RowTextValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // Every character that RowEditorAccepts refuses is dropped, and the cursor moves back one for
    // each refused character before it, so it stays after the same kept character. For example,
    // "a?b" with the cursor at 3 and the second character refused becomes "ab" with the cursor at
    // 2. The result is always Acceptable: an edit is never turned away, only shortened.
    State validate(QString &input, int &position) const override
    {
        QString kept;
        kept.reserve(input.size());
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (editing::RowEditorAccepts(input.at(i).unicode()))
                kept.append(input.at(i));
            else if (i < position)
                --position;
        }
        // QValidator lets validate rewrite the text in place; the box then shows the shortened
        // string.
        input = kept;
        return Acceptable;
    }
};

} // namespace

// The flags give a title bar with no close, minimise or maximise button, so the window can only be
// left through its buttons.
CorrectForm::CorrectForm(workspace::Workspace &ws, port::FrontEnd &frontEnd,
    const std::string &recordText, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ws(ws),
      m_frontEnd(frontEnd)
{
    setObjectName(QStringLiteral("CorrectForm"));
    MakeFixedWindow(this);
    setFixedSize(TwipsSize(5250, 1620));

    m_correctRow = new QLineEdit(this);
    m_correctRow->setObjectName(QStringLiteral("CorrectRow"));
    // A record of any length may be typed; the line edit would otherwise cut it at 32767.
    m_correctRow->setMaxLength(std::numeric_limits<int>::max());
    // The validator's parent is the line edit, so it is deleted with it.
    m_correctRow->setValidator(new RowTextValidator(m_correctRow));
    // fromLatin1 turns each byte into one character; toLatin1 in SaveChange_Click turns the
    // characters back into the same bytes.
    m_correctRow->setText(
        QString::fromLatin1(recordText.data(), static_cast<qsizetype>(recordText.size())));
    PlaceTwips(m_correctRow, 360, 240, 4695, 375);

    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("SaveChange"));
    save->setToolTip(QStringLiteral("Save corrections in file"));
    // As the default button, Save is pressed by Enter in the line edit.
    save->setDefault(true);
    PlaceTwips(save, 360, 960, 1695, 375);
    connect(save, &QPushButton::clicked, this, &CorrectForm::SaveChange_Click);

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelChange"));
    cancel->setToolTip(QStringLiteral("Cancel corrections"));
    PlaceTwips(cancel, 3360, 960, 1695, 375);
    connect(cancel, &QPushButton::clicked, this, &CorrectForm::CancelChange_Click);

    // Load
    editing::LoadRowEditor(m_ws, m_frontEnd);
    // EditRow counts from zero, so index 4 shows as "Editing row 5".
    setWindowTitle(QStringLiteral("Tarnwick - Editing row %1").arg(m_ws.EditRow + 1));
}

void CorrectForm::showEvent(QShowEvent *event)
{
    // The window is centred on every show, over wherever the owner is at that moment.
    CentreOver(this, parentWidget());
    QDialog::showEvent(event);
}

void CorrectForm::SaveChange_Click()
{
    editing::SaveRowEdit(m_ws, m_frontEnd, m_correctRow->text().toLatin1().toStdString());
    accept();
}

void CorrectForm::CancelChange_Click()
{
    editing::CancelRowEdit(m_ws, m_frontEnd);
    // done(Rejected) is used because reject() is overridden to do nothing; calling it here would
    // leave the window open.
    done(QDialog::Rejected);
}

} // namespace tarnwick::ui
