// The main window's undo history and its list of recent images.
#include "ui/main_form.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QUndoStack>

#include "core/workspace/open_save.h"
#include "ui/row_commands.h"
#include "ui/settings.h"

namespace tarnwick::ui {

namespace ws = tarnwick::workspace;

namespace {

constexpr int kRecentImages = 8;
const QString kRecentKey = QStringLiteral("recentImages");

// Paths are kept as the system's bytes, so a name that is not valid UTF-8 still opens.
QList<QByteArray> RecentPaths()
{
    QList<QByteArray> paths;
    const QVariantList stored = OpenSettings()->value(kRecentKey).toList();
    for (const QVariant &path : stored) {
        if (paths.size() < kRecentImages && !path.toByteArray().isEmpty())
            paths << path.toByteArray();
    }
    return paths;
}

} // namespace

void MainForm::buildHistory()
{
    m_history = new QUndoStack(this);
    // Each step holds the whole image twice; a limit keeps a 9999-row session's memory bounded.
    m_history->setUndoLimit(100);
    // In the File menu, so the menu bar keeps its commands and their Alt keys as they are.
    QMenu *file = m_fileMenu;
    file->addSeparator();

    QAction *undo = m_history->createUndoAction(this, QStringLiteral("Undo"));
    undo->setObjectName(QStringLiteral("Undo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction *redo = m_history->createRedoAction(this, QStringLiteral("Redo"));
    redo->setObjectName(QStringLiteral("Redo"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    file->addAction(undo);
    file->addAction(redo);
    file->addSeparator();
    auto item = [this, file](const char *name, const char *caption, QKeySequence keys, auto slot) {
        auto *action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        file->addAction(action);
        connect(action, &QAction::triggered, this, slot);
    };
    item("GoTo", "Go to ..", QKeySequence(Qt::CTRL | Qt::Key_G), &MainForm::GoTo_Click);
    item("Find", "Find ..", QKeySequence(Qt::CTRL | Qt::Key_F), &MainForm::Find_Click);
    item("FindNext", "Find next", QKeySequence(Qt::Key_F3), &MainForm::FindNext_Click);

    // Modified follows the history: back at the state last saved, nothing is left to save. A new
    // step keeps what its command set.
    connect(m_history, &QUndoStack::indexChanged, this, [this] {
        if (m_recording)
            return;
        m_ws.Modified = !m_history->isClean();
        setWindowModified(m_ws.Modified);
    });
}

void MainForm::recordChange(const ws::ImageState &before, bool modifiedBefore, const QString &text)
{
    // A cancelled editor verifies again but changes nothing worth a step.
    const bool marked = !modifiedBefore && m_ws.Modified;
    if (m_ws.Rows == before.Rows && !marked)
        return;
    m_recording = true;
    m_history->push(new ImageCommand(*this, before, ws::CaptureImage(m_ws), text));
    m_recording = false;
}

void MainForm::applyImage(const ws::ImageState &state)
{
    ws::RestoreImage(m_ws, state);
    refreshRows();
    refreshFromState();
    highlightSelectedRow();
}

void MainForm::buildRecentImages()
{
    m_recentSeparator = m_fileMenu->addSeparator();
    for (int position = 0; position < kRecentImages; ++position) {
        auto *action = new QAction(this);
        action->setObjectName(QStringLiteral("Recent_%1").arg(position + 1));
        m_fileMenu->addAction(action);
        connect(action, &QAction::triggered, this, [this, position] { openRecent(position); });
        m_recentActions.push_back(action);
    }
    connect(m_fileMenu, &QMenu::aboutToShow, this, &MainForm::showRecentImages);
    showRecentImages();
}

void MainForm::showRecentImages()
{
    const QList<QByteArray> paths = RecentPaths();
    m_recentSeparator->setVisible(!paths.isEmpty());
    for (int position = 0; position < kRecentImages; ++position) {
        QAction *action = m_recentActions[static_cast<std::size_t>(position)];
        if (position >= paths.size()) {
            action->setVisible(false);
            continue;
        }
        const QString name = QFile::decodeName(paths.at(position));
        action->setText(QStringLiteral("&%1 %2").arg(position + 1).arg(name));
        action->setToolTip(name);
        action->setVisible(true);
        action->setEnabled(QFileInfo::exists(name)); // a missing file is shown greyed out
    }
}

void MainForm::rememberRecentImage()
{
    if (m_ws.CurrentPath.empty())
        return;
    const QByteArray path = QByteArray::fromStdString(m_ws.CurrentPath);
    QList<QByteArray> paths = RecentPaths();
    paths.removeAll(path);
    paths.prepend(path);
    QVariantList stored;
    for (const QByteArray &kept : paths.mid(0, kRecentImages))
        stored << kept;
    OpenSettings()->setValue(kRecentKey, stored);
    showRecentImages();
}

void MainForm::openRecent(int position)
{
    const QList<QByteArray> paths = RecentPaths();
    if (position < 0 || position >= paths.size())
        return;
    // As File > Open once its dialog has chosen: the save question first, then the file.
    showOpening(ws::OpenDropped(m_ws, m_frontEnd, paths.at(position).toStdString()));
}

} // namespace tarnwick::ui
