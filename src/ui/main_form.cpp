// The main window.
#include "ui/main_form.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>

#include "core/workspace/open_save.h"
#include "core/workspace/verify.h"
#include "ui/errors_form.h"
#include "ui/info_form.h"
#include "ui/presenter.h"
#include "ui/program_form.h"
#include "ui/row_list_model.h"
#include "ui/twips.h"

namespace tarnwick::ui {

namespace {

void SetTextIfChanged(QLineEdit *box, const QString &value)
{
    if (box->text() != value) {
        box->setText(value);
        box->setCursorPosition(0); // show the start of a text wider than the box
    }
}

} // namespace

MainForm::MainForm(port::FrontEnd &dialogs, QWidget *parent)
    : QMainWindow(parent), m_frontEnd(*this, dialogs)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tarnwick[*]")); // the desktop marks unsaved changes
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint);
    buildWindow();
    buildMenus();
    buildChipMenu();
    buildHistory();
    buildRecentImages();
    setUpDesktop();

    workspace::StartUp(m_ws, m_frontEnd);
    refreshFromState();
}

MainForm::~MainForm()
{
    // The program window reads the workspace, which goes before the child windows do.
    delete m_program;
}

void MainForm::buildWindow()
{
    // The window's small, fixed layout was drawn for an 8-point dialog font.
    QFont font = this->font();
    font.setPointSizeF(8);
    setFont(font);

    auto *client = new QWidget(this);
    // The drawn size is the smallest; a larger window gives its extra room to the row list.
    client->setMinimumSize(TwipsSize(6630, 6945));
    setCentralWidget(client);
    m_client = client;

    // Frames first, so the controls lie on top of them.
    auto frame = [client](int left, int top, int width, int height) {
        auto *box = new QFrame(client);
        box->setFrameShape(QFrame::Box);
        box->setFrameShadow(QFrame::Plain);
        PlaceTwips(box, left, top, width, height);
        return box;
    };
    frame(120, 120, 6375, 2655);
    frame(4080, 840, 2175, 1695)->setObjectName(QStringLiteral("ConfigFrame"));

    auto label = [client](const char *text, int left, int top, int width) {
        auto *caption = new QLabel(QString::fromLatin1(text), client);
        PlaceTwips(caption, left, top, width, 285);
        FitFont(caption, caption->text(), caption->width());
    };
    auto displayBox = [client](const char *name, int top, int width) {
        auto *box = new QLineEdit(client);
        box->setObjectName(QString::fromLatin1(name));
        box->setReadOnly(true);
        box->setEnabled(false);
        PlaceTwips(box, 2040, top, width, 285);
        return box;
    };
    label("File Name", 360, 360, 1620);
    m_fileName = displayBox("FileName", 360, 4215);
    label("Format", 360, 720, 1620);
    m_format = displayBox("Format", 720, 1815);
    label("Last program location", 360, 1080, 1620);
    m_lastProgLoc = displayBox("LastProgLoc", 1080, 1815);
    label("Last data location", 360, 1440, 1620);
    m_lastDataLoc = displayBox("LastDataLoc", 1440, 1815);
    label("ID Words", 360, 1800, 1620);
    m_idWords = displayBox("IDWords", 1800, 1815);
    FitFont(m_idWords, QStringLiteral("0001 0002 0003 0004 "), m_idWords->width() - Twips(120));
    label("I / O pin on RB", 360, 2160, 1620);

    m_ioPin = new QComboBox(client);
    m_ioPin->setObjectName(QStringLiteral("IO_PIN"));
    m_ioPin->addItems({QStringLiteral("00"), QStringLiteral("01 "), QStringLiteral("02"),
        QStringLiteral("03"), QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06"),
        QStringLiteral("07")});
    PlaceTwips(m_ioPin, 2040, 2160, 855, 345);
    connect(m_ioPin, &QComboBox::activated, this, &MainForm::IO_PIN_Click);
    // A wheel turn over the box would pick the next pin and ask to move the firmware: only a
    // click on the open list or a key chooses a pin.
    m_ioPin->installEventFilter(this);

    label("CP", 4200, 960, 900);
    label("PWRT", 4200, 1320, 900);
    label("WDT", 4200, 1680, 900);
    label("OSC", 4200, 2040, 600);
    auto checkBox = [client](const char *name, int top) {
        auto *box = new QCheckBox(client);
        box->setObjectName(QString::fromLatin1(name));
        box->setEnabled(false);
        PlaceTwips(box, 5400, top, 255, 255);
        return box;
    };
    m_cfgCp = checkBox("CFG_CP", 960);
    m_cfgPwrt = checkBox("CFG_PWRT", 1320);
    m_cfgWdt = checkBox("CFG_WDT", 1680);
    m_cfgOsc = new QComboBox(client);
    m_cfgOsc->setObjectName(QStringLiteral("CFG_OSC"));
    m_cfgOsc->setEditable(true);
    m_cfgOsc->setEnabled(false);
    PlaceTwips(m_cfgOsc, 4800, 2040, 855, 315);

    auto *ok = new QPushButton(QStringLiteral("OK"), client);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setEnabled(false);
    PlaceTwips(ok, 5760, 960, 375, 1455);

    m_model = new RowListModel(m_ws.Rows, this);
    m_listFile = new QListView(client);
    m_listFile->setObjectName(QStringLiteral("ListFile"));
    m_listFile->setToolTip(QStringLiteral("Double click to edit"));
    m_listFile->setFont(MonospacedFont(QStringLiteral("Courier New"), 9));
    // Room for the sign of a faulty row, no taller than a line of text.
    const int signSize = m_listFile->fontMetrics().height();
    m_listFile->setIconSize(QSize(signSize, signSize));
    m_listFile->setUniformItemSizes(true); // keeps a 9999-row image fast
    m_listFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listFile->setModel(m_model);
    m_listFile->setItemDelegate(new RowListDelegate(*m_model, m_listFile));
    m_listFile->setTextElideMode(Qt::ElideNone);
    m_listFile->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    PlaceTwips(m_listFile, 120, 3000, 6375, 3210);
    connect(m_listFile->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) {
            if (!current.isValid())
                return;
            m_ws.SelectedRow = current.row();
            if (m_program && m_program->isVisible())
                m_program->showRow(current.row());
        });
    connect(m_listFile, &QAbstractItemView::doubleClicked, this, &MainForm::ListFile_DblClick);
    // Enter on a row edits it too, so the window works without a mouse. Only a key the list
    // itself receives counts, never one meant for an editor open above it.
    m_listFile->installEventFilter(this);

    m_statusLine = new QLabel(client);
    m_statusLine->setObjectName(QStringLiteral("StatusLine"));
    m_statusLine->setFrameShape(QFrame::Box);
    m_statusLine->setFrameShadow(QFrame::Plain);
    PlaceTwips(m_statusLine, 120, 6360, 3255, 375);

    m_viewErrors = new QPushButton(QStringLiteral("View errors"), client);
    m_viewErrors->setObjectName(QStringLiteral("Viewerrors"));
    m_viewErrors->setToolTip(QStringLiteral("View errors in file"));
    PlaceTwips(m_viewErrors, 3480, 6360, 1455, 375);
    connect(m_viewErrors, &QPushButton::clicked, this, &MainForm::Viewerrors_Click);

    m_formatChange = new QPushButton(QStringLiteral("Change format"), client);
    m_formatChange->setObjectName(QStringLiteral("FormatChange"));
    m_formatChange->setToolTip(QStringLiteral(" INHX8M <--> INHX16"));
    PlaceTwips(m_formatChange, 5040, 6360, 1455, 375);
    connect(m_formatChange, &QPushButton::clicked, this, &MainForm::FormatChange_Click);

    m_growth = {{m_listFile, m_listFile->geometry(), true, true, false, false},
        {m_statusLine, m_statusLine->geometry(), true, false, false, true},
        {m_viewErrors, m_viewErrors->geometry(), false, false, true, true},
        {m_formatChange, m_formatChange->geometry(), false, false, true, true}};
    client->installEventFilter(this);
}

void MainForm::buildMenus()
{
    auto action = [this](QWidget *menu, const char *name, const char *caption, auto slot) {
        auto *item = new QAction(QString::fromLatin1(caption), this);
        item->setObjectName(QString::fromLatin1(name));
        menu->addAction(item);
        connect(item, &QAction::triggered, this, slot);
        return item;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu = file;
    file->setObjectName(QStringLiteral("File"));
    action(file, "Open", "Open", &MainForm::Open_Click);
    action(file, "Save", "Save", &MainForm::Save_Click);
    action(file, "Saveas", "Save As ..", &MainForm::Saveas_Click);
    action(menuBar(), "Converter", "&Converter", &MainForm::Converter_Click);
    action(menuBar(), "Disassembler", "&Disassembler", &MainForm::Disassembler_Click);
    // Added after the program's own menus, which keep their order.
    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View"));
    action(view, "Memorymap", "Memory map", &MainForm::MemoryMap_Click);
    action(view, "Program", "Program", &MainForm::Program_Click);
    action(menuBar(), "About", "&About", &MainForm::About_Click);
    action(menuBar(), "Exit", "&Exit", &MainForm::Exit_Click);
}

void MainForm::paintStatus()
{
    m_statusLine->setText(StatusText(m_ws.Status));
    QPalette palette = m_statusLine->palette();
    palette.setColor(QPalette::WindowText, StatusColour(m_ws.Status));
    m_statusLine->setPalette(palette);
    // Long work follows on this thread, so paint now.
    m_statusLine->repaint();
}

void MainForm::SetStatus(workspace::Activity activity)
{
    workspace::SetStatus(m_ws, m_frontEnd, activity);
}

void MainForm::SetStatus()
{
    workspace::SetStatus(m_ws, m_frontEnd);
}

void MainForm::refreshFromState()
{
    const ShownFacts shown = PresentFacts(m_ws.Facts);
    // A name as the file system spells it for people, not as record text.
    const QString fileName = QFile::decodeName(
        QByteArray(m_ws.FileName.data(), static_cast<qsizetype>(m_ws.FileName.size())));
    if (m_fileName->text() != fileName) {
        m_fileName->setText(fileName);
        m_fileName->setCursorPosition(0);
    }
    SetTextIfChanged(m_format, shown.Format);
    SetTextIfChanged(m_lastProgLoc, shown.LastProgLoc);
    SetTextIfChanged(m_lastDataLoc, shown.LastDataLoc);
    SetTextIfChanged(m_idWords, shown.IDWords);
    if (m_cfgOsc->currentText() != shown.CFG_OSC)
        m_cfgOsc->setEditText(shown.CFG_OSC);
    // A mixed protection field shows partially checked, beside its "CP mixed" caption.
    m_cfgCp->setTristate(shown.CpMixed);
    m_cfgCp->setCheckState(shown.CpMixed ? Qt::PartiallyChecked
            : shown.CFG_CP               ? Qt::Checked
                                         : Qt::Unchecked);
    m_cfgPwrt->setChecked(shown.CFG_PWRT);
    m_cfgWdt->setChecked(shown.CFG_WDT);
    {
        const QSignalBlocker blocker(m_ioPin); // a shown selection is no user's choice
        m_ioPin->setCurrentIndex(m_ws.PinShown);
    }
    m_ioPin->setEnabled(m_ws.Commands.pinSelector);
    m_viewErrors->setEnabled(m_ws.Commands.viewErrors);
    m_formatChange->setEnabled(m_ws.Commands.changeFormat);
    showChip(shown.CpMixed);
    refreshMemoryMap();
    refreshProgram();
    setWindowModified(m_ws.Modified);
    showFileName();
    showFaults();
    showHistory();
    paintStatus();
}

void MainForm::refreshRows()
{
    m_model->rowsReplaced();
}

void MainForm::refreshRowRange(int firstIndex, int lastIndex)
{
    m_model->rowsChanged(firstIndex, lastIndex);
}

void MainForm::clearHighlight()
{
    if (m_ws.HasRow(m_ws.SelectedRow))
        m_listFile->selectionModel()->clearSelection();
}

void MainForm::highlightSelectedRow()
{
    if (!m_ws.HasRow(m_ws.SelectedRow))
        return;
    const QModelIndex index = m_model->index(m_ws.SelectedRow);
    m_listFile->setCurrentIndex(index);
    m_listFile->scrollTo(index);
}

void MainForm::showOpening(bool rowsReplaced)
{
    if (rowsReplaced) {
        m_history.clear(); // a new image starts a new history
        rememberRecentImage();
        refreshRows();
    } else if (!m_ws.Modified) {
        m_history.setClean(); // a Yes at the save question saved, then the opening failed
    }
    // Also when nothing was opened: a Yes at the save question may have saved first.
    refreshFromState();
    if (rowsReplaced)
        m_listFile->setFocus(); // verification hands the row list the keyboard focus
    // Asked with the file on show, so the user sees what it holds before choosing.
    if (rowsReplaced && workspace::OfferKeptCopies(m_ws, m_frontEnd)) {
        m_history.clear();
        refreshRows();
        refreshFromState();
    }
}

void MainForm::openImage(const std::string &path)
{
    showOpening(workspace::OpenPath(m_ws, m_frontEnd, path));
}

void MainForm::Open_Click()
{
    showOpening(workspace::Open(m_ws, m_frontEnd));
}

void MainForm::Save_Click()
{
    showSaveOutcome(workspace::Save(m_ws, m_frontEnd));
    refreshFromState();
}

void MainForm::Saveas_Click()
{
    const std::string pathBefore = m_ws.CurrentPath;
    showSaveOutcome(workspace::SaveAs(m_ws, m_frontEnd));
    if (m_ws.CurrentPath != pathBefore)
        rememberRecentImage();
    refreshFromState();
}

void MainForm::showSaveOutcome(workspace::SaveOutcome outcome)
{
    if (outcome == workspace::SaveOutcome::NothingToSave)
        m_frontEnd.ask("Nothing to save", port::Buttons::Ok, port::Icon::Exclamation);
    if (!m_ws.Modified)
        m_history.setClean();
}

void MainForm::Exit_Click()
{
    close();
}

bool MainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        layOutRoom();
    if (watched == m_ioPin && event->type() == QEvent::Wheel) {
        event->ignore();
        return true;
    }
    if (watched == m_listFile && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !QApplication::activeModalWidget()) {
            ListFile_DblClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainForm::closeEvent(QCloseEvent *event)
{
    // Form_QueryUnload: may save, or keep the window open.
    const bool cancel = !workspace::ConfirmLeave(m_ws, m_frontEnd);
    refreshFromState();
    if (cancel) {
        event->ignore();
    } else {
        saveGeometrySetting();
        event->accept();
    }
}

void MainForm::About_Click()
{
    InfoForm about(this);
    about.exec();
}

void MainForm::Viewerrors_Click()
{
    ErrorsForm errors(workspace::ErrorLogText(m_ws.Facts.faults), this);
    errors.exec();
    // The end-of-file fault names the row after the last; the last row is where it is missing.
    if (const auto rowIndex = errors.chosenRowIndex(); rowIndex && m_ws.RowCount() > 0)
        selectRow(std::min(*rowIndex, m_ws.RowCount() - 1));
}

} // namespace tarnwick::ui
