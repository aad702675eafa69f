#pragma once

#include <QIcon>

namespace sorvane {

// Sorvane's icon, drawn at the usual sizes so it stays sharp when small.
QIcon appIcon();

}  // namespace sorvane
