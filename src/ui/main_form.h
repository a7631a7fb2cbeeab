// The main window: renders the workspace and turns menu commands and clicks into core calls.
#pragma once

#include <QMainWindow>
#include <QString>

#include <vector>

#include "core/port/front_end.h"
#include "core/workspace/history.h"
#include "core/workspace/open_save.h"
#include "core/workspace/workspace.h"
#include "ui/status_line.h"
#include "ui/window_front_end.h"

class QActionGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QSettings;

namespace tarnwick::ui {

class MemoryMapForm;
class ProgramForm;
class RowListModel;

class MainForm : public QMainWindow, public StatusLine
{
    Q_OBJECT

public:
    // dialogs shows the questions and file dialogs; the window renders everything else.
    explicit MainForm(port::FrontEnd &dialogs, QWidget *parent = nullptr);
    ~MainForm() override;

    workspace::Workspace &workspace() { return m_ws; }
    port::FrontEnd &frontEnd() { return m_frontEnd; }
    const workspace::History &history() const { return m_history; }

    // Opens an image as Open does once its dialog has chosen (used for the command line).
    void openImage(const std::string &path);
    // A file dropped on the window: the save question as Open asks it, then the file.
    void openDroppedImage(const std::string &path);

    // Renders the workspace: boxes, check boxes, enabled states, status line.
    void refreshFromState();
    void refreshRows();                                  // the row list was replaced
    void refreshRowRange(int firstIndex, int lastIndex); // rows rewritten in place
    void highlightSelectedRow();                         // selects row SelectedRow when it exists
    void clearHighlight();
    void paintStatus();          // at once, as long work follows
    void refreshMemoryMap();     // an open memory map follows the rows
    void refreshProgram();       // an open program window follows the rows and the chip
    void showPinSelectorState(); // enables IO_PIN as the core offers it

    // Takes the chip the settings hold and keeps each chip chosen there; without settings the
    // chip is forgotten when the window goes.
    void rememberChipIn(QSettings *settings);
    // The configuration is read again by the chip's rules; no row and not Modified change.
    void chooseChip(records::Chip chip);
    // Takes back the last change to the rows, or does the one last taken back again.
    void Undo_Click();
    void Redo_Click();
    // Remembers the window's size and place for the next run; restores them, false when none.
    void saveGeometrySetting() const;
    bool restoreGeometrySetting();

    void SetStatus(workspace::Activity activity) override;
    void SetStatus() override;

public slots:
    void Open_Click();
    void Save_Click();
    void Saveas_Click();
    void Converter_Click();
    void Exit_Click();
    void Disassembler_Click();
    void About_Click();
    void Viewerrors_Click();
    void ListFile_DblClick();
    void FormatChange_Click();
    void IO_PIN_Click(int index);
    void MemoryMap_Click();
    void Program_Click();
    void GoTo_Click();
    void Find_Click();
    void FindNext_Click();
    void openRecent(int position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Renders the workspace after an opening; rowsReplaced when the row list was read anew.
    void showOpening(bool rowsReplaced);
    void buildWindow();
    void buildMenus();
    void setUpDesktop(); // shortcuts, accessible names, dropped files
    void buildChipMenu();
    // The menu's tick and the caption under the configuration frame.
    void showChip(bool cpMixed);
    void buildHistory(); // the Edit menu: undo, redo, go to, find
    void buildRecentImages();
    void showRecentImages(); // the File menu's list, missing files greyed out
    void rememberRecentImage();
    // A step of the undo history when the command changed the image or set Modified.
    void recordChange(
        const workspace::ImageSnapshot &before, bool modifiedBefore, const QString &text);
    void showHistory(); // the Undo and Redo items offered as the history allows
    // Renders the image after the history put it back.
    void showImageFromHistory();
    void showFaults();   // marks the rows the error report names
    void showFileName(); // the whole path as the box's tooltip
    void showSaveOutcome(workspace::SaveOutcome outcome);
    void layOutRoom(); // the row list and the status line take the window's extra room
    void selectRow(int rowIndex);
    // A line of the program window typed over: one word patched as one undo step.
    void patchProgramWord(std::int64_t address, const std::string &text);

    struct Growth
    {
        QWidget *widget;
        QRect base;
        bool wider, taller, right, down;
    };

    WindowFrontEnd m_frontEnd;
    workspace::Workspace m_ws;
    RowListModel *m_model = nullptr;

    QLineEdit *m_fileName = nullptr;
    QLineEdit *m_format = nullptr;
    QLineEdit *m_lastProgLoc = nullptr;
    QLineEdit *m_lastDataLoc = nullptr;
    QLineEdit *m_idWords = nullptr;
    QComboBox *m_ioPin = nullptr;
    QCheckBox *m_cfgCp = nullptr;
    QCheckBox *m_cfgPwrt = nullptr;
    QCheckBox *m_cfgWdt = nullptr;
    QComboBox *m_cfgOsc = nullptr;
    QListView *m_listFile = nullptr;
    QLabel *m_statusLine = nullptr;
    QPushButton *m_viewErrors = nullptr;
    QPushButton *m_formatChange = nullptr;
    QActionGroup *m_chipGroup = nullptr;
    QLabel *m_chipCaption = nullptr;
    QSettings *m_chipSettings = nullptr;
    MemoryMapForm *m_memoryMap = nullptr; // made when first asked for
    ProgramForm *m_program = nullptr;     // made when first asked for

    QWidget *m_client = nullptr;
    std::vector<Growth> m_growth;
    workspace::History m_history;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    std::vector<workspace::Fault> m_markedFaults; // the faults the row marks were made from
    QString m_findText;
    QMenu *m_fileMenu = nullptr;
    QAction *m_recentSeparator = nullptr;
    std::vector<QAction *> m_recentActions;
};

} // namespace tarnwick::ui
