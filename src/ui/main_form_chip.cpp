// The main window's chip: the menu that chooses it, the caption under the configuration frame, and
// the setting that remembers it between runs.
#include "ui/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include "core/workspace/verify.h"
#include "ui/twips.h"

namespace tarnwick::ui {

namespace {

const QString kChipKey = QStringLiteral("Chip");

QString ChipName(records::Chip chip)
{
    const std::string_view name = records::RulesOf(chip).name;
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

void MainForm::buildChipMenu()
{
    // After the menus the window has always had in this order, before About and Exit.
    QAction *before = findChild<QAction *>(QStringLiteral("About"));
    auto *menu = new QMenu(QStringLiteral("C&hip"), this);
    menu->setObjectName(QStringLiteral("Chip"));
    menuBar()->insertMenu(before, menu);

    m_chipGroup = new QActionGroup(this);
    m_chipGroup->setExclusive(true);
    for (const records::ChipRules &rules : records::kChipRules) {
        auto *item = new QAction(ChipName(rules.chip), m_chipGroup);
        item->setObjectName(item->text());
        item->setCheckable(true);
        item->setData(static_cast<int>(rules.chip));
        menu->addAction(item);
        connect(item, &QAction::triggered, this, [this, chip = rules.chip] { chooseChip(chip); });
    }

    // Under the configuration frame, so the editor that covers the frame leaves it in sight.
    m_chipCaption = new QLabel(centralWidget());
    m_chipCaption->setObjectName(QStringLiteral("ConfigChip"));
    m_chipCaption->setAccessibleName(QStringLiteral("Chip"));
    m_chipCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_chipCaption->setTextFormat(Qt::PlainText);
    PlaceTwips(m_chipCaption, 4080, 2550, 2175, 210);
    FitFont(m_chipCaption, ChipName(records::Chip::Pic16F84A) + QStringLiteral(", CP mixed"),
        m_chipCaption->width());
}

void MainForm::showChip(bool cpMixed)
{
    QString caption = ChipName(m_ws.Chip);
    if (cpMixed)
        caption += QStringLiteral(", CP mixed");
    m_chipCaption->setText(caption);
    for (QAction *item : m_chipGroup->actions())
        item->setChecked(item->data().toInt() == static_cast<int>(m_ws.Chip));
}

void MainForm::rememberChipIn(QSettings *settings)
{
    m_chipSettings = settings;
    if (!settings)
        return;
    const QByteArray name = settings->value(kChipKey).toString().toLatin1();
    // A missing or unknown name leaves the chip as it is.
    if (const auto chip = records::ChipByName(std::string_view(name.data(), name.size())))
        workspace::ChooseChip(m_ws, *chip);
    refreshFromState();
}

void MainForm::chooseChip(records::Chip chip)
{
    workspace::ChooseChip(m_ws, chip);
    if (m_chipSettings)
        m_chipSettings->setValue(kChipKey, ChipName(chip));
    refreshFromState();
}

} // namespace tarnwick::ui
