// The program's fixed windows: no minimise or maximise box, and none can hide the application.
#pragma once

#include <QWidget>

namespace tarnwick::ui {

// Called by each fixed window's constructor.
void MakeFixedWindow(QWidget *window);

} // namespace tarnwick::ui
