#pragma once

#include <QIcon>

namespace sorvane {

// Sorvane's icon, drawn at the usual sizes up to 128 pixels (so it stays sharp when
// small) the first time a window wants it.
QIcon appIcon();

// The question mark of the help button, drawn the same way.
QIcon helpIcon();

// The application's name and icon. No display name is set: the platform would
// append it to every window caption ("Sorvane 1.0 — Sorvane").
void setUpApplicationIdentity();

}  // namespace sorvane
