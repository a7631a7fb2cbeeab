// Questions, failures and file dialogs shown with Qt message boxes and the file dialog.
#pragma once

#include "core/port/front_end.h"

class QFileDialog;
class QString;
class QWidget;

namespace tarnwick::ui {

// Gives the open or save dialog its filters and settings, starting at currentPath.
void SetUpFileDialog(QFileDialog &dialog, bool forSaving, const std::string &currentPath);

class QtPrompter : public port::FrontEnd
{
public:
    explicit QtPrompter(QWidget *owner = nullptr) : m_owner(owner) { }
    void setOwner(QWidget *owner) { m_owner = owner; }

    port::Answer ask(const std::string &text, port::Buttons buttons, port::Icon icon) override;
    port::Answer askNamingFile(const std::string &before, const std::string &fileName,
        const std::string &after, port::Buttons buttons, port::Icon icon) override;
    std::optional<std::string> chooseOpenPath(const std::string &currentPath) override;
    std::optional<std::string> chooseSavePath(const std::string &currentPath) override;
    void reportFailure(const io::IoFailure &failure) override; // a critical message box
    port::Answer offerWritingInPlace(const io::IoFailure &failure) override;
    port::Answer askPuttingBackKeptCopy(
        const std::string &fileName, const std::string &copy) override;

private:
    port::Answer show(const QString &text, port::Buttons buttons, port::Icon icon);

    QWidget *m_owner;
};

} // namespace tarnwick::ui
