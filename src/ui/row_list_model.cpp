// The row list model.
#include "ui/row_list_model.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <algorithm>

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

RowListModel::RowListModel(const std::vector<std::string> &rows, QObject *parent)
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
        const std::string &row = m_rows[static_cast<std::size_t>(index.row())];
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
    for (const std::string &row : m_rows)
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

QSize RowListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int shortBy = m_model.longestRow() - index.data().toString().size();
    if (shortBy > 0)
        size.rwidth() +=
            QFontMetrics(option.font).horizontalAdvance(QString(shortBy, QLatin1Char('0')));
    return size;
}

} // namespace tarnwick::ui
