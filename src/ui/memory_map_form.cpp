// The memory map window and its painted view.
#include "ui/memory_map_form.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

namespace tarnwick::ui {

namespace {

using workspace::CellFill;
using workspace::MemoryCell;
using workspace::MemoryMap;

constexpr int kColumns = 32;
constexpr int kCell = 12; // pixels a cell takes, its gap included
constexpr int kMargin = 8;
constexpr int kCaption = 16; // room for a region's caption above its cells

// One drawn block of the map: its caption name, the range of word addresses it covers, the hex
// digits used in its caption, and the y at which its caption starts.
struct Region
{
    const char *name;
    records::Region words;
    int digits; // of the addresses in the caption
    int top;    // y of the caption
};

// Program memory as 32 rows of 32 words, then the ID words, the configuration word and EEPROM.
constexpr int kProgramTop = kMargin;
// Sits below the program memory caption and its lines of cells. The ID words and the configuration
// word share this top, so they are drawn on one line, with the configuration word moved right to
// kConfigLeft.
constexpr int kSmallTop =
    kProgramTop + kCaption + (records::kProgramMemory.words / kColumns) * kCell + kMargin;
// Below the shared line leaves room for a caption and a single line of cells, then a margin.
constexpr int kEepromTop = kSmallTop + kCaption + kCell + kMargin;
constexpr Region kRegions[] = {
    {"Program memory", records::kProgramMemory, 3, kProgramTop},
    {"ID words", records::kIdLocations, 4, kSmallTop},
    {"Configuration", records::kConfigLocation, 4, kSmallTop},
    {"EEPROM data", records::kEepromData, 4, kEepromTop},
};
constexpr int kConfigLeft = kMargin + 12 * kCell; // beside the ID words on one line
// The map ends after the EEPROM lines and one margin; sizeHint reports this as the view's height.
constexpr int kHeight =
    kEepromTop + kCaption + (records::kEepromData.words / kColumns) * kCell + kMargin;

// Only the configuration region is recognised, by its first address; every other region starts at
// the left margin.
int RegionLeft(const Region &region)
{
    return region.words.first == records::kConfigLocation.first ? kConfigLeft : kMargin;
}

// The value is padded with zeros to the given width, but a longer value is not cut: Hex(6, 4)
// gives "0006", and Hex(0x3FF, 3) gives "3FF".
QString Hex(std::int64_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// "Program memory 000-3FF"; a region of one word names its address alone.
QString Caption(const Region &region)
{
    QString caption = QString::fromLatin1(region.name) + QLatin1Char(' ')
        + Hex(region.words.first, region.digits);
    if (region.words.words > 1)
        caption += QLatin1Char('-') + Hex(region.words.last(), region.digits);
    return caption;
}

} // namespace

MemoryMapView::MemoryMapView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MemoryMapView"));
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Memory map"));
}

void MemoryMapView::setMap(const MemoryMap &map)
{
    // The map is stored in the view and repainted. paintEvent and the tooltips read only this
    // stored map, so they show the rows as of the last setMap.
    m_map = map;
    update();
}

QSize MemoryMapView::sizeHint() const
{
    // The width is 32 cells plus a margin on each side; the height comes from kHeight.
    return {2 * kMargin + kColumns * kCell, kHeight};
}

QRect MemoryMapView::cellRect(std::int64_t address) const
{
    for (const Region &region : kRegions) {
        if (!region.words.holds(address))
            continue;
        const int index = static_cast<int>(address - region.words.first);
        return {RegionLeft(region) + (index % kColumns) * kCell,
            region.top + kCaption + (index / kColumns) * kCell, kCell - 2, kCell - 2};
    }
    // An address in no region gives a null QRect; setSelectedAddress relies on its isEmpty to
    // clear the frame.
    return {};
}

std::int64_t MemoryMapView::addressAt(QPoint point) const
{
    for (const Region &region : kRegions) {
        const int column = (point.x() - RegionLeft(region)) / kCell;
        const int line = (point.y() - region.top - kCaption) / kCell;
        // A point left of the region, above its cells, or past the 32nd column is skipped, and the
        // next region is tried.
        if (point.x() < RegionLeft(region) || point.y() < region.top + kCaption
            || column >= kColumns)
            continue;
        const std::int64_t index = static_cast<std::int64_t>(line) * kColumns + column;
        // The index must fall among the region's words, and the point must lie within the cell or
        // its 2-pixel gap. A point past a short region's last word therefore falls through, so the
        // configuration region can still match on the same line.
        if (index < region.words.words
            && cellRect(region.words.first + index).adjusted(0, 0, 2, 2).contains(point))
            return region.words.first + index;
    }
    // -1 for a point on a caption, on a margin, or beyond every region's words.
    return -1;
}

QString MemoryMapView::cellText(std::int64_t address) const
{
    // An address the map has no cell for gets no tooltip text.
    const MemoryCell *cell = m_map.cellAt(address);
    if (!cell)
        return {};
    // Addresses above 0xFFF get four digits and lower ones three, so 0x2007 reads "2007" and 0x25
    // reads "025".
    const QString where = QStringLiteral("Address %1").arg(Hex(address, address > 0xFFF ? 4 : 3));
    const QString beyond = m_map.beyondChip(address)
        ? QStringLiteral(" (beyond the chip's program memory)")
        : QString();
    // An empty cell names only its address, with no word or row.
    if (cell->fill == CellFill::Empty)
        return where + QStringLiteral(": empty") + beyond;
    QString text = QStringLiteral("%1: word %2, row %3")
                       .arg(where, Hex(cell->word, 4),
                           QStringLiteral("%1").arg(cell->rowNumber, 4, 10, QLatin1Char('0')));
    // For a cell filled more than once, the word and row shown are those of the last filling row.
    if (cell->fill == CellFill::MoreThanOnce)
        text += QStringLiteral(" (filled more than once; the last row shown)");
    return text + beyond;
}

bool MemoryMapView::event(QEvent *event)
{
    // A point over no cell hides any tooltip. Otherwise the text is tied to the cell's rectangle,
    // so the tooltip is taken down once the pointer leaves that cell.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const std::int64_t address = addressAt(help->pos());
        if (address < 0)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), cellText(address), this, cellRect(address));
        // Returning true marks the tooltip event as handled, so QWidget::event does not show a
        // tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}

void MemoryMapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const std::int64_t address = addressAt(event->position().toPoint());
    // Only a cell with a row number above 0 picks anything. The main window's handler subtracts 1
    // to turn that number into a row index.
    if (const MemoryCell *cell = address < 0 ? nullptr : m_map.cellAt(address);
        cell && cell->rowNumber > 0) {
        // The frame moves before the signals are emitted, so it is already in place while their
        // handlers run.
        setSelectedAddress(address);
        emit rowPicked(cell->rowNumber);
        emit addressPicked(address);
    }
}

void MemoryMapView::setSelectedAddress(std::int64_t address)
{
    // No repaint happens when the address is already framed.
    if (address == m_selected)
        return;
    // Any address without a cell, -1 among them, clears the frame.
    m_selected = cellRect(address).isEmpty() ? -1 : address;
    update();
}

void MemoryMapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));
    // Filled cells take the highlight colour, which reads in light and dark palettes; a cell
    // filled more than once is also crossed, so the difference does not rest on colour alone.
    const QColor filled = colours.color(QPalette::Highlight);
    // A fixed orange-red that does not follow the palette, unlike the other colours.
    const QColor twice = QColor(0xD0, 0x40, 0x20);
    const QColor outline = colours.color(QPalette::Mid);
    for (const Region &region : kRegions) {
        painter.setPen(colours.color(QPalette::Text));
        QString caption = Caption(region);
        // A chip with less program memory than the family's: where its memory ends.
        if (region.words.first == records::kProgramMemory.first
            && m_map.programWords < region.words.words)
            caption += QStringLiteral(", the chip's %1-%2, hatched beyond")
                           .arg(Hex(region.words.first, region.digits),
                               Hex(region.words.first + m_map.programWords - 1, region.digits));
        painter.drawText(QRect(RegionLeft(region), region.top, kColumns * kCell, kCaption),
            Qt::AlignLeft | Qt::AlignVCenter, caption);
        // Every word of every region is drawn, and cellAt's result is dereferenced unchecked, so
        // the map must hold a cell for each of these addresses.
        for (std::int64_t i = 0; i < region.words.words; ++i) {
            const std::int64_t address = region.words.first + i;
            const QRect box = cellRect(address);
            const MemoryCell &cell = *m_map.cellAt(address);
            // Words the chosen chip does not have stand on a hatched ground, outside the chip.
            if (m_map.beyondChip(address))
                painter.fillRect(box.adjusted(-1, -1, 1, 1), QBrush(outline, Qt::BDiagPattern));
            painter.setPen(outline);
            if (cell.fill == CellFill::Empty) {
                painter.setBrush(Qt::NoBrush);
                // The box is shrunk by a pixel on the right and bottom so the one-pixel outline
                // stays inside the 10-pixel cell.
                painter.drawRect(box.adjusted(0, 0, -1, -1));
                continue;
            }
            painter.setBrush(cell.fill == CellFill::Once ? filled : twice);
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            // The cross is drawn in the highlighted-text colour so it stands out on the cell's
            // fill.
            if (cell.fill == CellFill::MoreThanOnce) {
                painter.setPen(colours.color(QPalette::HighlightedText));
                painter.drawLine(box.topLeft(), box.bottomRight());
                painter.drawLine(box.topRight(), box.bottomLeft());
            }
        }
    }
    // The word chosen here or in the program view: a frame in the text colour, around its cell.
    if (m_selected >= 0) {
        painter.setPen(QPen(colours.color(QPalette::Text), 2));
        painter.setBrush(Qt::NoBrush);
        // A 2-pixel pen drawn 2 pixels outside the cell puts the frame in the gap between cells,
        // leaving the fill uncovered.
        painter.drawRect(cellRect(m_selected).adjusted(-2, -2, 2, 2));
    }
}

MemoryMapForm::MemoryMapForm(
    const workspace::Workspace &ws, std::function<void(int rowNumber)> rowPicked, QWidget *owner)
    : QWidget(owner,
        Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ws(ws)
{
    setObjectName(QStringLiteral("MemoryMap"));
    setWindowTitle(QStringLiteral("Memory map"));
    // Closing only hides the form. The main window's pointer to it stays valid, and the next
    // Memory map click shows it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_view = new MemoryMapView(this);
    m_outside = new QLabel(this);
    m_outside->setObjectName(QStringLiteral("WordsOutside"));
    m_outside->setTextFormat(Qt::PlainText);
    auto *legend = new QLabel(
        QStringLiteral("Empty: outline   Filled: solid   Filled more than once: crossed"), this);
    legend->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(legend);
    layout->addWidget(m_outside);
    // The window is held at the layout's size, which follows the view's sizeHint, so the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Connected with the form as context, so the function is dropped when the form is destroyed.
    connect(m_view, &MemoryMapView::rowPicked, this, std::move(rowPicked));
    refresh();
}

void MemoryMapForm::setAddressPicked(std::function<void(std::int64_t address)> addressPicked)
{
    // Each call adds a further connection; calling it twice runs both functions on every click.
    connect(m_view, &MemoryMapView::addressPicked, this, std::move(addressPicked));
}

void MemoryMapForm::refresh()
{
    // A fresh map is built from the workspace on every refresh; the view keeps the copy it is
    // given.
    const workspace::MemoryMap map = workspace::BuildMemoryMap(m_ws);
    m_view->setMap(map);
    m_outside->setText(QStringLiteral("Words outside the chip: %1").arg(map.wordsOutside));
}

} // namespace tarnwick::ui
