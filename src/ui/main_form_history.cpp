// The main window's undo history and its list of recent images.
#include "ui/main_form.h"

#include <filesystem>
#include <system_error>

#include <QAction>
#include <QFile>
#include <QListView>
#include <QMenu>

#include "core/workspace/open_save.h"
#include "ui/settings.h"

namespace tarnwick::ui {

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
    // In the File menu, so the menu bar keeps its commands and their Alt keys as they are.
    QMenu *file = m_fileMenu;
    file->addSeparator();
    auto item = [this, file](const char *name, const char *caption, auto keys, auto slot) {
        auto *action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(keys);
        file->addAction(action);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    using Keys = QList<QKeySequence>;
    m_undo = item("Undo", "Undo", Keys{QKeySequence(Qt::CTRL | Qt::Key_Z)}, &MainForm::Undo_Click);
    m_redo = item("Redo", "Redo",
        Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
        &MainForm::Redo_Click);
    file->addSeparator();
    item("GoTo", "Go to ..", Keys{QKeySequence(Qt::CTRL | Qt::Key_G)}, &MainForm::GoTo_Click);
    item("Find", "Find ..", Keys{QKeySequence(Qt::CTRL | Qt::Key_F)}, &MainForm::Find_Click);
    item("FindNext", "Find next", Keys{QKeySequence(Qt::Key_F3)}, &MainForm::FindNext_Click);
    showHistory();
}

void MainForm::showHistory()
{
    // Each item names the change it takes back or does again, as editors' Undo items do.
    auto show = [](QAction *action, const char *verb, const workspace::ImageStep *step) {
        action->setEnabled(step != nullptr);
        action->setText(
            step ? QStringLiteral("%1 %2").arg(QString::fromLatin1(verb),
                QString::fromLatin1(step->name.data(), static_cast<qsizetype>(step->name.size())))
                 : QString::fromLatin1(verb));
    };
    show(m_undo, "Undo", m_history.nextUndo());
    show(m_redo, "Redo", m_history.nextRedo());
}

void MainForm::recordChange(
    const workspace::ImageSnapshot &before, bool modifiedBefore, const QString &text)
{
    workspace::ImageStep step = workspace::StepSince(before, m_ws);
    // A cancelled editor verifies again but changes nothing worth a step; an editor closed with
    // OK still marks the image, and that can be taken back.
    const bool marked = !modifiedBefore && m_ws.Modified;
    if (workspace::ChangesNothing(step) && !marked)
        return;
    step.name = text.toStdString();
    // The window holds the image once, and at most about twice as much again in its history.
    constexpr std::size_t kSpare = 16u * 1024u * 1024u;
    m_history.push(std::move(step), 2 * m_ws.Rows.textSize() + kSpare);
    showHistory();
}

void MainForm::Undo_Click()
{
    if (!m_history.canUndo())
        return;
    workspace::UndoStep(m_ws, m_history.undo());
    showImageFromHistory();
}

void MainForm::Redo_Click()
{
    if (!m_history.canRedo())
        return;
    workspace::RedoStep(m_ws, m_history.redo());
    showImageFromHistory();
}

void MainForm::showImageFromHistory()
{
    // Back at the state last saved, nothing is left to save.
    m_ws.Modified = !m_history.isClean();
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
        // "&&" shows a "&" of the name as itself rather than making the next letter a shortcut.
        action->setText(QStringLiteral("&%1 %2")
                            .arg(position + 1)
                            .arg(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"))));
        action->setToolTip(name);
        action->setVisible(true);
        // A missing file is shown greyed out. Looked up by its bytes, since a name that is not
        // UTF-8 does not survive decoding.
        std::error_code error;
        action->setEnabled(std::filesystem::exists(paths.at(position).toStdString(), error));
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
    showOpening(workspace::OpenDropped(m_ws, m_frontEnd, paths.at(position).toStdString()));
}

} // namespace tarnwick::ui
