// The converter window: seven rows of hex keys and Vantrel key codes, converted on Enter or Tab.
#pragma once

#include <array>
#include <optional>

#include <QDialog>

#include "core/keycode/converter_checks.h"
#include "core/port/front_end.h"
#include "ui/status_line.h"

class QLineEdit;
class QPushButton;

namespace tarnwick::ui {

class Convert : public QDialog
{
    Q_OBJECT

public:
    // Messages go through frontEnd; status is the owner's status line.
    Convert(port::FrontEnd &frontEnd, StatusLine &status, QWidget *owner = nullptr);

    // Each sees a typed character before its box does and returns true when it used the key up.
    bool Hex_b_KeyPress(int Index, int KeyAscii);
    bool Vantrel_KeyPress(int Index, int KeyAscii);

public slots:
    void Clear_Box_Click();
    void Exit_Click();
    void reject() override; // Esc and every other way of closing run Exit

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    using Boxes = std::array<QLineEdit *, keycode::kRowCount>;
    struct BoxPlace
    {
        keycode::Column column;
        int rowIndex;
    };

    void Form_Load();
    void buildWindow();
    bool keyPress(keycode::Column column, int rowIndex, int keyAscii);
    void convertRow(keycode::Column column, int rowIndex);
    void pasteInto(QLineEdit *box);
    void showContextMenu(QLineEdit *box, const QPoint &globalPos);
    void tell(const keycode::Notice &notice);
    Boxes &boxes(keycode::Column column);
    std::optional<BoxPlace> locate(const QLineEdit *box);

    port::FrontEnd &m_frontEnd;
    StatusLine &m_status;
    bool m_loaded = false;
    Boxes m_hexBoxes{};
    Boxes m_vantrelBoxes{};
    QPushButton *m_clear = nullptr;
    QPushButton *m_exit = nullptr;
};

} // namespace tarnwick::ui
