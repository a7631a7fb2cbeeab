// A list model over the disassembly listing: lines are made as the view asks for them.
#pragma once

#include <QAbstractListModel>

#include <string>

#include "core/disasm/listing.h"

namespace tarnwick::ui {

class ListingModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Reads ws in place; ws must stay unchanged while the model lives.
    ListingModel(const workspace::Workspace &ws, QObject *parent);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    disasm::ListingLines m_lines;
    mutable std::string m_line; // reused, so a painted line costs no allocation of its own
};

} // namespace tarnwick::ui
