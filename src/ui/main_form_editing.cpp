// The main window's double click on the row list: one of the two editors, then a new verification.
#include "ui/main_form.h"

#include <QFrame>
#include <QListView>

#include "core/editing/editors.h"
#include "ui/config_form.h"
#include "ui/correct_form.h"

namespace tarnwick::ui {

void MainForm::ListFile_DblClick()
{
    const QModelIndex current = m_listFile->currentIndex();
    const bool selected = current.isValid() && m_listFile->selectionModel()->isSelected(current);
    const int rowIndex = selected ? current.row() : -1;

    const editing::Editor editor = editing::ChooseEditor(m_ws, rowIndex);
    if (editor == editing::Editor::None)
        return;
    // The snapshot and the Modified flag are taken before the editor opens, so that recordChange
    // can turn whatever the editor changed into one undo step.
    const workspace::ImageSnapshot before = workspace::TakeSnapshot(m_ws);
    const bool modifiedBefore = m_ws.Modified;
    switch (editor) {
    case editing::Editor::None:
        return;
    case editing::Editor::Row: {
        const std::string recordText = editing::OpenRowEditor(m_ws, rowIndex);
        CorrectForm correct(m_ws, m_frontEnd, recordText, this);
        correct.exec();
        break;
    }
    case editing::Editor::Config: {
        ConfigForm config(
            m_ws, m_frontEnd, rowIndex, findChild<QFrame *>(QStringLiteral("ConfigFrame")), this);
        config.exec();
        break;
    }
    }

    // This runs whether the editor closed with OK or was cancelled. recordChange then drops the
    // step when nothing changed and Modified was not newly set.
    editing::AfterEditorClosed(m_ws, editor);
    // Rows are named counting from 1, so row index 4 is named "Edit row 5".
    recordChange(before, modifiedBefore,
        editor == editing::Editor::Config ? QStringLiteral("Configuration word")
                                          : QStringLiteral("Edit row %1").arg(rowIndex + 1));
    refreshRowRange(rowIndex, rowIndex);
    refreshFromState();
    m_listFile->setFocus(); // verification hands the row list the keyboard focus
}

} // namespace tarnwick::ui
