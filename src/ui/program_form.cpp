// The program window: a table of program lines with labels and gaps, the data words below it.
#include "ui/program_form.h"

#include <utility>

#include <QHeaderView>
#include <QHideEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/workspace/memory_map.h"
#include "ui/settings.h"

namespace tarnwick::ui {

namespace {

// Settings key for this window's geometry: the constructor restores it, and saveGeometrySetting
// writes it on a non-spontaneous hide and in the destructor while the window is visible.
const QString kGeometryKey = QStringLiteral("ProgramForm/geometry");

// kColumns is the column count. It sizes the table, and each gap or label span covers all of it,
// so a new column only needs a name before kColumns.
enum Column { kAddressColumn, kWordColumn, kInstructionColumn, kColumns };

// Zero-padded, upper-case hexadecimal, e.g. Hex(0x2a, 4) gives "002A". The width is only a
// minimum, so Hex(0x12345, 4) still gives all five digits.
QString Hex(std::int64_t value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// Each byte becomes one character; nothing is decoded as UTF-8.
QString Latin1(const std::string &text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Hands what was typed over a line to the form instead of into the table: the table shows only
// what the rows hold, so a refused line simply comes back as it was.
class PatchDelegate : public QStyledItemDelegate
{
public:
    PatchDelegate(std::function<void(const QModelIndex &, const QString &)> typed, QObject *parent)
        : QStyledItemDelegate(parent), m_typed(std::move(typed))
    {
    }

    // The typed text goes only to the callback and never into the model, so the cell keeps its old
    // text until refresh() writes the row again. Editors that are not line edits are ignored.
    void setModelData(
        QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            m_typed(index, line->text());
    }

private:
    std::function<void(const QModelIndex &, const QString &)> m_typed;
};

// Items are always enabled and selectable; editable only when asked, which refresh() refuses for
// the address column and for gap and label rows.
QTableWidgetItem *Item(const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

} // namespace

ProgramForm::ProgramForm(const workspace::Workspace &ws, Links links, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_ws(ws),
      m_links(std::move(links))
{
    setObjectName(QStringLiteral("Program"));
    setWindowTitle(QStringLiteral("Program"));
    // Closing only hides the form, so the owner can show it again with its table intact; hideEvent
    // saves the geometry on the way.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_table = new QTableWidget(0, kColumns, this);
    m_table->setObjectName(QStringLiteral("ProgramLines"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Address"), QStringLiteral("Word"), QStringLiteral("Instruction")});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_table->setWordWrap(false);
    QFont fixed = m_table->font();
    fixed.setFamily(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::TypeWriter);
    m_table->setFont(fixed);
    auto *delegate = new PatchDelegate(
        [this](const QModelIndex &index, const QString &typed) {
            // Gap and label rows map to -1 and are dropped, although their items are not editable
            // anyway.
            const int line = m_lineOfRow.at(static_cast<std::size_t>(index.row()));
            if (line < 0)
                return;
            // A word typed over is the same patch as its instruction, written as data.
            const QString text =
                index.column() == kWordColumn ? QStringLiteral("dw ") + typed.trimmed() : typed;
            // Only stored here: the patch runs in the closeEditor handler, after the view has
            // finished with the editor.
            m_typed = Typed{
                m_lines.at(static_cast<std::size_t>(line)).address, text.toLatin1().toStdString()};
        },
        m_table);
    m_table->setItemDelegate(delegate);
    // The patch waits until the view has closed the editor (its own slot runs first), as a new
    // label may rebuild the table under it.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] {
        // Taking the value clears it, so an editor closed without committing (Escape gives no
        // setModelData) patches nothing, and a patch never runs twice.
        std::optional<Typed> typed = std::exchange(m_typed, std::nullopt);
        if (typed && m_links.patch)
            m_links.patch(typed->address, typed->text);
    });
    connect(m_table, &QTableWidget::currentCellChanged, this,
        [this](int tableRow) { lineChosen(tableRow); });

    m_data = new QPlainTextEdit(this);
    m_data->setObjectName(QStringLiteral("ProgramData"));
    m_data->setReadOnly(true);
    m_data->setFont(fixed);
    m_data->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *layout = new QVBoxLayout(this);
    // The table takes three parts of spare height, the data words one.
    layout->addWidget(m_table, 3);
    layout->addWidget(m_data, 1);

    const QByteArray saved = OpenSettings()->value(kGeometryKey).toByteArray();
    // A missing or unreadable geometry falls back to a default size.
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        resize(460, 560);
        if (owner) // beside the main window, so both can be read at once
            move(owner->frameGeometry().topRight() + QPoint(8, 0));
    }
    refresh();
}

ProgramForm::~ProgramForm()
{
    // Left open as the program ends: it opens there next time.
    if (isVisible())
        saveGeometrySetting();
    // An editor still open would hand its text over as it goes; going is no patch.
    m_links = {};
    // Deleted here rather than by QWidget's destructor, which runs after m_lineOfRow and m_lines
    // are gone. An editor committing as the table goes still finds them, and with m_links emptied
    // its text patches nothing.
    delete m_table;
}

void ProgramForm::saveGeometrySetting() const
{
    OpenSettings()->setValue(kGeometryKey, saveGeometry());
}

void ProgramForm::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous()) // closed, not minimised
        saveGeometrySetting();
    QWidget::hideEvent(event);
}

void ProgramForm::refresh()
{
    // The memory model is rebuilt from the workspace on every refresh, and showData reuses it.
    const workspace::MemoryModel memory = workspace::BuildMemoryModel(m_ws);
    const records::ChipRules &chip = records::RulesOf(m_ws.Chip);
    m_lines = disasm::ProgramLines(memory, chip);

    std::vector<int> lineOfRow;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].afterGap)
            lineOfRow.push_back(-1);
        if (m_lines[i].label)
            lineOfRow.push_back(-1);
        lineOfRow.push_back(static_cast<int>(i));
    }

    // Without the blocker, rebuilding rows would move the current cell and call lineChosen,
    // sending the links a pick nobody made.
    const QSignalBlocker blocker(m_table); // a line shown is no line chosen
    // The same lines in the same places (after a patch, an undo, a chip chosen) keep the table,
    // its selection and an editor closing over it; only their texts change.
    const bool sameShape = lineOfRow == m_lineOfRow;
    m_lineOfRow = std::move(lineOfRow);
    if (!sameShape) {
        // Emptying the table first drops every old item and span before the new row count gives
        // blank rows.
        m_table->clearSpans();
        m_table->setRowCount(0);
        m_table->setRowCount(static_cast<int>(m_lineOfRow.size()));
    }
    int tableRow = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const disasm::ProgramLine &line = m_lines[i];
        if (line.afterGap) {
            if (!sameShape) {
                m_table->setItem(tableRow, kAddressColumn, Item(QStringLiteral("..."), false));
                // The marker spans all columns, so it reads as one row.
                m_table->setSpan(tableRow, 0, 1, kColumns);
            }
            ++tableRow;
        }
        if (line.label) {
            if (!sameShape) {
                m_table->setItem(tableRow, kAddressColumn,
                    Item(QStringLiteral("L%1:").arg(Hex(line.address, 4)), false));
                m_table->setSpan(tableRow, 0, 1, kColumns);
            }
            ++tableRow;
        }
        const QString texts[] = {Hex(line.address, 4), Hex(line.word, 4), Latin1(line.text)};
        for (int column = 0; column < kColumns; ++column) {
            // When the shape is kept, the existing items only take new text; otherwise each cell
            // gets a new item, editable except in the address column.
            if (QTableWidgetItem *item = m_table->item(tableRow, column); item && sameShape)
                item->setText(texts[column]);
            else
                m_table->setItem(tableRow, column, Item(texts[column], column != kAddressColumn));
        }
        ++tableRow;
    }
    // Widths follow content only on a rebuild, so columns stay put while a line is patched.
    if (!sameShape)
        m_table->resizeColumnsToContents();
    showData(memory, chip);
}

void ProgramForm::showData(const workspace::MemoryModel &memory, const records::ChipRules &chip)
{
    QStringList text;
    const workspace::MemoryWord *config = memory.at(chip.config.first);
    // A chip address the model has no word for, and a word no record filled, both read "none".
    if (!config || !config->filled()) {
        text << QStringLiteral("Configuration word: none");
    } else {
        QStringList symbols;
        // The named symbols are joined with " & "; without any, the raw word is shown in hex.
        for (std::string_view symbol : disasm::ConfigSymbols(config->value, chip))
            symbols << QString::fromLatin1(symbol.data(), static_cast<qsizetype>(symbol.size()));
        text << QStringLiteral("Configuration word: %1")
                    .arg(symbols.isEmpty() ? Hex(config->value, 4)
                                           : symbols.join(QStringLiteral(" & ")));
    }

    QStringList ids;
    bool anyId = false;
    // The ID range is inclusive; unfilled words read "----", and "none" replaces the list when
    // none is filled.
    for (std::int64_t address = chip.id.first; address <= chip.id.last(); ++address) {
        const workspace::MemoryWord *word = memory.at(address);
        anyId = anyId || word->filled();
        ids << (word->filled() ? Hex(word->value, 4) : QStringLiteral("----"));
    }
    text << QStringLiteral("ID words: %1").arg(anyId ? ids.join(QLatin1Char(' ')) : "none");

    // EEPROM bytes eight to a line, only lines a record fills; "--" for a byte none fills.
    QStringList eeprom;
    constexpr int kPerLine = 8;
    // Lines start every eight bytes from the first EEPROM address. The last line may reach past
    // the range, so holds() shows bytes beyond it as "--". Only the low byte of each word is
    // shown.
    for (std::int64_t start = chip.eeprom.first; start <= chip.eeprom.last(); start += kPerLine) {
        QStringList bytes;
        bool any = false;
        for (std::int64_t address = start; address < start + kPerLine; ++address) {
            const workspace::MemoryWord *word = memory.at(address);
            const bool shown = chip.eeprom.holds(address) && word->filled();
            any = any || shown;
            bytes << (shown ? Hex(word->value & 0xFF, 2) : QStringLiteral("--"));
        }
        if (any)
            eeprom << QStringLiteral("  %1: %2").arg(Hex(start, 4), bytes.join(QLatin1Char(' ')));
    }
    text << (eeprom.isEmpty() ? QStringLiteral("EEPROM data: none")
                              : QStringLiteral("EEPROM data:"));
    text << eeprom;
    const QString joined = text.join(QLatin1Char('\n'));
    // setPlainText would move the cursor and scroll back to the top, so unchanged text is left
    // alone.
    if (m_data->toPlainText() != joined)
        m_data->setPlainText(joined);
}

void ProgramForm::lineChosen(int tableRow)
{
    // Out-of-range rows (currentCellChanged gives -1 when nothing is current) and gap or label
    // rows pick nothing.
    if (tableRow < 0 || tableRow >= static_cast<int>(m_lineOfRow.size()))
        return;
    const int line = m_lineOfRow[static_cast<std::size_t>(tableRow)];
    if (line < 0)
        return;
    const int rowIndex = m_lines[static_cast<std::size_t>(line)].source.rowIndex;
    // A line with no source row (rowIndex below zero) picks only its address.
    if (rowIndex >= 0)
        m_links.rowPicked(rowIndex);
    if (m_links.addressPicked)
        m_links.addressPicked(m_lines[static_cast<std::size_t>(line)].address);
}

void ProgramForm::showAddress(std::int64_t address)
{
    // Selects the first table row showing that address; the blocker keeps this from echoing back
    // through lineChosen. An address the view doesn't list leaves the selection as it is.
    for (int tableRow = 0; tableRow < static_cast<int>(m_lineOfRow.size()); ++tableRow) {
        const int line = m_lineOfRow[static_cast<std::size_t>(tableRow)];
        if (line >= 0 && m_lines[static_cast<std::size_t>(line)].address == address) {
            const QSignalBlocker blocker(m_table);
            m_table->setCurrentCell(tableRow, kInstructionColumn);
            m_table->scrollToItem(m_table->item(tableRow, kInstructionColumn));
            return;
        }
    }
}

void ProgramForm::showRow(int rowIndex)
{
    // Maps a table row to the source row its line came from, or -1 for a gap, a label or a row
    // outside the table.
    const auto rowOf = [this](int tableRow) {
        if (tableRow < 0 || tableRow >= static_cast<int>(m_lineOfRow.size()))
            return -1;
        const int line = m_lineOfRow[static_cast<std::size_t>(tableRow)];
        return line < 0 ? -1 : m_lines[static_cast<std::size_t>(line)].source.rowIndex;
    };
    // A row's word may span several lines, so a selection already on one of them stays put.
    if (rowOf(m_table->currentRow()) == rowIndex)
        return;
    for (int tableRow = 0; tableRow < static_cast<int>(m_lineOfRow.size()); ++tableRow) {
        if (rowOf(tableRow) == rowIndex) {
            const QSignalBlocker blocker(m_table);
            m_table->setCurrentCell(tableRow, kInstructionColumn);
            m_table->scrollToItem(m_table->item(tableRow, kInstructionColumn));
            return;
        }
    }
}

} // namespace tarnwick::ui
