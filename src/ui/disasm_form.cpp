// The disassembler window.
#include "ui/disasm_form.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "core/disasm/asm_file.h"
#include "core/disasm/listing.h"
#include "ui/fixed_window.h"
#include "ui/listing_model.h"
#include "ui/twips.h"

namespace tarnwick::ui {

// Paints each item's TAB-separated fields at tab stops, so the columns line up in any font.
class TabStopDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Each column is as wide as its widest field among lines that go on past it. The listing
    // can have millions of lines, so a field's width is the sum of its characters' advances
    // (kerning left out), read from a table of the 256 characters a line can hold.
    void fitColumns(const workspace::Workspace &ws, const QFont &font)
    {
        const QFontMetricsF metrics(font);
        // The table is indexed by character code, with each code read as a Latin-1 character, the
        // same way the model builds its lines with fromLatin1.
        std::array<double, 256> advance{};
        for (std::size_t code = 0; code < advance.size(); ++code)
            advance[code] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(code)));
        const std::vector<double> widths = disasm::ListingColumnWidths(ws, advance);
        // Three spaces' width separates one column from the next.
        const qreal gap = metrics.horizontalAdvance(QStringLiteral("   "));
        m_stops.clear();
        qreal stop = 0;
        // The stops add up: widths 40 and 60 with a gap of 9 give stops at 49 and 118, each stop
        // being the left edge of the following field.
        for (double width : widths) {
            stop += width + gap;
            m_stops.append(stop);
        }
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override
    {
        // The option is copied so its text can be cleared without changing the caller's copy.
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        item.text.clear(); // the style paints the background and focus, the fields come below
        // With no widget, the application's style paints the item.
        const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

        // The same inset the style gives item text of its own.
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
        const QRect textRect =
            style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget)
                .adjusted(margin, 0, -margin, 0);
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        // NoWrap keeps every item one line tall, which matches the uniform item sizes the list is
        // given.
        layout.setWrapMode(QTextOption::NoWrap);
        // Each TAB in the text moves to the next stop; before fitColumns has run the array is
        // empty, and the default tab distance applies.
        layout.setTabArray(m_stops);
        // save and restore keep this item's font and pen from reaching the next item painted.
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

// The flags give a title bar with no close, minimise or maximise button.
Disasm::Disasm(
    const workspace::Workspace &ws, port::FrontEnd &frontEnd, StatusLine &status, QWidget *owner)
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
    // Without automatic filling, the palette's window colour would not be painted behind the
    // children.
    setAutoFillBackground(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    // The style hint picks a sans serif face when the named family is absent.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("List1"));
    // Uniform sizes let the view size every row from one item, which keeps a very long listing
    // fast to scroll.
    m_list->setUniformItemSizes(true);
    // The delegate is parented to the list and kept in m_tabStops, so Form_Load can fit its
    // columns.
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
    // m_loaded makes Form_Load run on the first show only; later shows keep the model and the tab
    // stops.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    QDialog::showEvent(event);
}

void Disasm::Form_Load()
{
    // The status is set before fitColumns, which measures the whole listing.
    m_status.SetStatus(workspace::Activity::Disassembling);
    CentreOver(this, parentWidget());
    // Columns are fitted before the model is set, so the first paint already has its stops.
    m_tabStops->fitColumns(m_ws, m_list->font());
    // The model reads m_ws in place and is deleted with the list.
    m_list->setModel(new ListingModel(m_ws, m_list));
    m_status.SetStatus(workspace::Activity::ViewingDisassembly);
}

void Disasm::Save_Click()
{
    // A failure is reported only when ExportAsmFile returns one.
    if (const auto failure = disasm::ExportAsmFile(m_ws, m_ws.CurrentPath))
        m_frontEnd.reportFailure(*failure);
}

void Disasm::Ok_Click()
{
    // Calls the SetStatus that takes no activity before the window closes.
    m_status.SetStatus();
    accept();
}

void Disasm::reject()
{
    // Esc and the window manager end in accept(), never in QDialog::reject.
    Ok_Click();
}

} // namespace tarnwick::ui
