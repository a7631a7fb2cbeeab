// Questions and file dialogs shown with Qt message boxes and the file dialog.
#pragma once

#include "core/workspace/prompter.h"

class QFileDialog;
class QWidget;

namespace tarnwick::ui {

// Gives the open or save dialog its filters and settings, starting at currentPath.
void SetUpFileDialog(QFileDialog &dialog, bool forSaving, const std::string &currentPath);

class QtPrompter : public workspace::Prompter
{
public:
    explicit QtPrompter(QWidget *owner = nullptr) : m_owner(owner) { }
    void setOwner(QWidget *owner) { m_owner = owner; }

    workspace::Answer ask(
        const std::string &text, workspace::Buttons buttons, workspace::Icon icon) override;
    std::optional<std::string> chooseOpenPath(const std::string &currentPath) override;
    std::optional<std::string> chooseSavePath(const std::string &currentPath) override;

private:
    QWidget *m_owner;
};

} // namespace tarnwick::ui
