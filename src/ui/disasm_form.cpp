// The disassembler window.
#include "ui/disasm_form.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <string_view>

#include "core/disasm/asm_file.h"
#include "core/disasm/listing.h"
#include "ui/fixed_window.h"
#include "ui/twips.h"

namespace tarnwick::ui {

namespace ws = tarnwick::workspace;

// Paints each item's TAB-separated fields at tab stops, so the columns line up in any font.
class TabStopDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Each column is as wide as its widest field among lines that go on past it.
    void fitColumns(const QStringList &lines, const QFont &font)
    {
        const QFontMetricsF metrics(font);
        const qreal gap = metrics.horizontalAdvance(QStringLiteral("   "));
        QList<qreal> widths;
        for (const QString &line : lines) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            for (qsizetype column = 0; column + 1 < fields.size(); ++column) {
                if (widths.size() <= column)
                    widths.append(0);
                widths[column] =
                    std::max(widths[column], metrics.horizontalAdvance(fields[column]));
            }
        }
        m_stops.clear();
        qreal stop = 0;
        for (qreal width : widths) {
            stop += width + gap;
            m_stops.append(stop);
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        item.text.clear(); // the style paints the background and focus, the fields come below
        const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

        // The same inset the style gives item text of its own.
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
        const QRect textRect =
            style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget)
                .adjusted(margin, 0, -margin, 0);
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setWrapMode(QTextOption::NoWrap);
        layout.setTabArray(m_stops);
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(
            item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QRectF(textRect), text, layout);
        painter->restore();
    }

private:
    QList<qreal> m_stops;
};

Disasm::Disasm(
    const ws::Workspace &ws, port::FrontEnd &frontEnd, StatusLine &status, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ws(ws),
      m_frontEnd(frontEnd), m_status(status)
{
    setObjectName(QStringLiteral("Disasm"));
    MakeFixedWindow(this);
    setWindowTitle(QStringLiteral("Tarnwick - Disassembler"));
    setFixedSize(TwipsSize(3645, 5205));
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(background);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setUniformItemSizes(true);
    m_tabStops = new TabStopDelegate(m_list);
    m_list->setItemDelegate(m_tabStops);
    PlaceTwips(m_list, 0, 0, 3615, 4515);

    auto *exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QStringLiteral("OK"));
    exit->setToolTip(QStringLiteral("Exit"));
    PlaceTwips(exit, 120, 4680, 1575, 375);
    connect(exit, &QPushButton::clicked, this, &Disasm::Ok_Click);

    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("Save"));
    save->setToolTip(QStringLiteral("Save .asm file"));
    PlaceTwips(save, 1920, 4680, 1575, 375);
    connect(save, &QPushButton::clicked, this, &Disasm::Save_Click);
}

void Disasm::showEvent(QShowEvent *event)
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    QDialog::showEvent(event);
}

void Disasm::Form_Load()
{
    m_status.SetStatus("Disassembing file", ws::StatusColour::Blue);
    CentreOver(this, parentWidget());
    QStringList items;
    disasm::ForEachListingLine(m_ws, [&items](std::string_view line) {
        items.append(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
    });
    m_tabStops->fitColumns(items, m_list->font());
    m_list->clear();
    m_list->addItems(items);
    m_status.SetStatus("View disassembled code", ws::StatusColour::Black);
}

void Disasm::Save_Click()
{
    if (const auto failure = disasm::ExportAsmFile(m_ws, m_ws.CurrentPath))
        m_frontEnd.reportFailure(*failure);
}

void Disasm::Ok_Click()
{
    m_status.SetStatus();
    accept();
}

void Disasm::reject()
{
    Ok_Click();
}

} // namespace tarnwick::ui
