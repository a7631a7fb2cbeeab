// Where the window keeps what it remembers between runs: the user's Tarnwick/tarnwick.conf.
#pragma once

#include <memory>

#include <QSettings>

namespace tarnwick::ui {

inline std::unique_ptr<QSettings> OpenSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
        QStringLiteral("Tarnwick"), QStringLiteral("tarnwick"));
}

} // namespace tarnwick::ui
