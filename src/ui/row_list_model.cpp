// The row list model.
#include "ui/row_list_model.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace tarnwick::ui {

namespace {

// The tint lets the list's own text colour through, so it reads on light and dark palettes.
const QColor kFaultTint(230, 40, 40, 80);

QIcon BlankIcon(const QSize &size)
{
    QPixmap blank(size);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

} // namespace

RowListModel::RowListModel(const records::RowList &rows, QObject *parent)
    : QAbstractListModel(parent), m_rows(rows),
      m_faultIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning)),
      // Clean rows keep an empty place for the sign, so every record starts in the same column.
      m_cleanIcon(BlankIcon(QSize(16, 16)))
{
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const std::string_view row = m_rows[static_cast<std::size_t>(index.row())];
        return QString::fromLatin1(row.data(), static_cast<qsizetype>(row.size()));
    }
    case Qt::DecorationRole:
        return m_faults.contains(index.row()) ? m_faultIcon : m_cleanIcon;
    case Qt::BackgroundRole:
        if (m_faults.contains(index.row()))
            return kFaultTint;
        return {};
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return m_faults.value(index.row());
    default:
        return {};
    }
}

void RowListModel::setFaults(const std::map<int, std::vector<std::string>> &faults)
{
    QHash<int, QString> marked;
    for (const auto &[rowIndex, messages] : faults) {
        QString text;
        for (const std::string &message : messages) {
            if (!text.isEmpty())
                text += QLatin1Char('\n');
            text += QString::fromLatin1(message.data(), static_cast<qsizetype>(message.size()));
        }
        marked.insert(rowIndex, text);
    }
    // Repaint the rows that were marked and the rows that are marked now.
    QList<int> touched = m_faults.keys() + marked.keys();
    m_faults = std::move(marked);
    const QList<int> roles = {
        Qt::DecorationRole, Qt::BackgroundRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole};
    for (int rowIndex : touched) {
        if (rowIndex >= 0 && rowIndex < rowCount())
            emit dataChanged(index(rowIndex), index(rowIndex), roles);
    }
}

void RowListModel::rowsReplaced()
{
    beginResetModel();
    m_longestRow = 0;
    for (const std::string_view row : m_rows)
        m_longestRow = std::max(m_longestRow, static_cast<int>(row.size()));
    endResetModel();
}

void RowListModel::rowsChanged(int firstIndex, int lastIndex)
{
    if (firstIndex > lastIndex || lastIndex < 0)
        return;
    const int longestBefore = m_longestRow;
    for (int rowIndex = std::max(firstIndex, 0); rowIndex <= lastIndex && rowIndex < rowCount();
         ++rowIndex)
        m_longestRow = std::max(
            m_longestRow, static_cast<int>(m_rows[static_cast<std::size_t>(rowIndex)].size()));
    emit dataChanged(index(firstIndex), index(lastIndex), {Qt::DisplayRole});
    if (m_longestRow != longestBefore)
        emit layoutChanged(); // the rows' common width grew
}

namespace {

// Rows up to this many characters are painted as they stand; longer ones only in part.
constexpr int kWholeRowLimit = 4096;

} // namespace

QSize RowListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Measured on one character: the style adds its margins, the font gives the height.
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index); // the row's font and alignment
    item.text = QStringLiteral("0");
    const QWidget *widget = option.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), widget);
    const int extra = m_model.longestRow() - 1;
    if (extra > 0)
        size.rwidth() += static_cast<int>(
            std::ceil(QFontMetricsF(item.font).horizontalAdvance(QLatin1Char('0')) * extra));
    return size;
}

void RowListDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_model.rowCount()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const std::string_view text = m_model.rowText(index.row());
    const auto *view = qobject_cast<const QAbstractScrollArea *>(option.widget);
    if (static_cast<qsizetype>(text.size()) <= kWholeRowLimit || !view) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The characters that fall in the viewport, a few more on each side; the item's rectangle
    // starts where the first of them would stand, so each lands where the whole row puts it.
    // Advances are in 64ths of a pixel, so the first character is taken at a multiple of a
    // step of characters that spans whole pixels, and no glyph moves by a fraction.
    const qreal advance =
        std::max<qreal>(1, QFontMetricsF(option.font).horizontalAdvance(QLatin1Char('0')));
    qsizetype step = 1;
    while (step < 64 && std::abs(step * advance - std::round(step * advance)) > 1e-6)
        ++step;
    const int viewWidth = view->viewport()->width();
    const qreal scrolledPast = std::floor(-option.rect.left() / advance) - 2;
    qsizetype first =
        static_cast<qsizetype>(std::clamp<qreal>(scrolledPast, 0, static_cast<qreal>(text.size())));
    first -= first % step;
    const auto count = std::min<qsizetype>(static_cast<qsizetype>(text.size()) - first,
        static_cast<qsizetype>(viewWidth / advance) + 6 + step);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.text = QString::fromLatin1(text.data() + first, count);
    item.rect.setLeft(option.rect.left() + qRound(static_cast<qreal>(first) * advance));
    item.rect.setRight(std::min(option.rect.right(), viewWidth + qRound(advance)));
    const QStyle *style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
}

} // namespace tarnwick::ui
