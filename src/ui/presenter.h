// The window's words for the core's facts: every text the main window's boxes and status line show.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include "core/editing/patch.h"
#include "core/workspace/facts.h"
#include "core/workspace/workspace.h"

namespace tarnwick::ui {

// What the information area shows; all empty and clear before the rows were verified.
struct ShownFacts
{
    QString Format, LastProgLoc, LastDataLoc, IDWords, CFG_OSC;
    bool CFG_CP = false, CFG_PWRT = false, CFG_WDT = false;
    bool CpMixed = false; // CFG_CP is ticked for a word whose protection bits disagree

    bool operator==(const ShownFacts &) const = default;
};

ShownFacts PresentFacts(const workspace::ImageFacts &facts);

// " Status : " and what the program is doing.
QString StatusText(workspace::Activity activity);
// Blue while a whole-image operation runs, black otherwise.
QColor StatusColour(workspace::Activity activity);

// Why a word at this address was not patched: "Cannot patch word 0006: ...".
QString PatchRefusalText(const editing::PatchRefused &refused, std::int64_t address);

} // namespace tarnwick::ui
