#pragma once
// The common image of the main window's tests, with the texts and clocks they look for.

#include "fields/fieldmap.h"
#include "support/biosbuilder.h"

namespace sorvane::test {

inline Bytes typical()
{
    return BiosBuilder()
        .text(versionPos, "1.02.07")
        .text(datePos, "2005/03/14 10:22:01")
        .text(productPos, "Test card 256MB")
        .at(coreClockPos, {0x2C, 0x01})  // 300 MHz
        .at(timingPos1, {0x5A})
        .balanced();
}

}  // namespace sorvane::test
