// A list model over the workspace rows: the view reads them in place, nothing is copied.
#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

namespace tarnwick::ui {

class RowListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit RowListModel(const std::vector<std::string> &rows, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void rowsReplaced();                             // the whole list changed (a file was opened)
    void rowsChanged(int firstIndex, int lastIndex); // rows rewritten in place

private:
    const std::vector<std::string> &m_rows;
};

} // namespace tarnwick::ui
