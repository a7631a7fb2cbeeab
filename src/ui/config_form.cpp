// The configuration word editor window.
#include "ui/config_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "ui/fixed_window.h"
#include "ui/twips.h"

namespace tarnwick::ui {

namespace {

// Where the main window draws the configuration frame, in twips of its client area.
constexpr int kFrameLeft = 4080;
constexpr int kFrameTop = 840;
constexpr int kFrameWidth = 2175;
constexpr int kFrameHeight = 1695;

// Measured from the frame's corner as the main window rounds it, so every control lands on its
// disabled twin at any DPI.
void PlaceOverTwin(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(Twips(kFrameLeft + left) - Twips(kFrameLeft),
        Twips(kFrameTop + top) - Twips(kFrameTop), Twips(width), Twips(height));
}

QString Latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ConfigForm::ConfigForm(workspace::Workspace &ws, port::FrontEnd &frontEnd, int rowIndex,
    const QWidget *frameToCover, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_ws(ws), m_frontEnd(frontEnd),
      m_frameToCover(frameToCover)
{
    setObjectName(QStringLiteral("ConfigForm"));
    MakeFixedWindow(this);
    setFixedSize(TwipsSize(kFrameWidth, kFrameHeight));

    auto label = [this](const char *text, int top, int width) {
        auto *caption = new QLabel(QString::fromLatin1(text), this);
        PlaceOverTwin(caption, 120, top, width, 285);
    };
    auto checkBox = [this](const char *name, int top) {
        auto *box = new QCheckBox(this);
        box->setObjectName(QString::fromLatin1(name));
        PlaceOverTwin(box, 1320, top, 255, 255);
        return box;
    };
    label("CP", 120, 900);
    label("PWRT", 480, 900);
    label("WDT", 840, 900);
    label("OSC", 1200, 600);
    m_cp = checkBox("CFG_CP", 120);
    m_pwrt = checkBox("CFG_PWRT", 480);
    m_wdt = checkBox("CFG_WDT", 840);

    m_osc = new QComboBox(this);
    m_osc->setObjectName(QStringLiteral("CFG_OSC"));
    m_osc->setEditable(true);
    m_osc->setInsertPolicy(QComboBox::NoInsert); // a typed text is a setting, not a new item
    // The setting is the text exactly as typed, so nothing may complete it, and a text that
    // matches an item but for case must not become that item when the box loses the focus or
    // Enter finishes it.
    m_osc->setCompleter(nullptr);
    disconnect(m_osc->lineEdit(), &QLineEdit::editingFinished, m_osc, nullptr);
    m_osc->addItems(
        {QStringLiteral("LP "), QStringLiteral("XT"), QStringLiteral("HS"), QStringLiteral("RC")});
    PlaceOverTwin(m_osc, 720, 1200, 855, 315);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setToolTip(QStringLiteral("Confirm change"));
    ok->setFont(QFont(QStringLiteral("Arial"), 9));
    ok->setDefault(true);
    PlaceOverTwin(ok, 1680, 120, 375, 1455);
    connect(ok, &QPushButton::clicked, this, &ConfigForm::OK_Click);

    // Load
    m_edit = editing::LoadConfigEditor(m_ws, m_frontEnd, rowIndex);
    QApplication::beep();
    m_cp->setChecked(m_edit.settings.CFG_CP);
    if (m_edit.settings.CpKeptFrom) {
        // A mixed protection field shows partially checked and is kept bit for bit
        // until the box is clicked; from then on it toggles between on and off only.
        m_cp->setTristate(true);
        m_cp->setCheckState(Qt::PartiallyChecked);
        connect(m_cp, &QCheckBox::clicked, m_cp, [box = m_cp] { box->setTristate(false); });
    }
    m_pwrt->setChecked(m_edit.settings.CFG_PWRT);
    m_wdt->setChecked(m_edit.settings.CFG_WDT);
    m_osc->setEditText(Latin1(m_edit.settings.CFG_OSC));
}

void ConfigForm::showEvent(QShowEvent *event)
{
    // Taken from the frame's real place, so the title and menu bars' heights do not matter.
    if (m_frameToCover)
        move(m_frameToCover->mapToGlobal(QPoint(0, 0)));
    else if (const QWidget *owner = parentWidget())
        move(owner->frameGeometry().topLeft() + QPoint(Twips(4130), Twips(1460)));
    QDialog::showEvent(event);
}

void ConfigForm::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    const int radius = Twips(120);
    painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), radius, radius);
}

editing::ConfigSettings ConfigForm::settingsShown() const
{
    editing::ConfigSettings settings;
    settings.CFG_OSC = m_osc->currentText().toLatin1().toStdString();
    // A box counts as ticked in any state but clear; a partially checked CP keeps a mixed field.
    settings.CFG_CP = m_cp->checkState() != Qt::Unchecked;
    if (m_cp->checkState() == Qt::PartiallyChecked)
        settings.CpKeptFrom = m_edit.settings.CpKeptFrom;
    settings.CFG_PWRT = m_pwrt->checkState() != Qt::Unchecked;
    settings.CFG_WDT = m_wdt->checkState() != Qt::Unchecked;
    return settings;
}

void ConfigForm::OK_Click()
{
    editing::ConfirmConfigEdit(m_ws, m_frontEnd, m_edit, settingsShown());
    accept();
}

} // namespace tarnwick::ui
