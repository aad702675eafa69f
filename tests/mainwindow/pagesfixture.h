#pragma once
// The Clockrates, Timings and Voltages pages as the tests of the pages hold
// them: one image with the bytes they are about, the three pages over a fake
// main window.

#include <QString>
#include <QWidget>

#include <vector>

#include "fields/timings.h"
#include "image/layout.h"
#include "mainwindow/clocktab.h"
#include "mainwindow/dropdowncombo.h"
#include "mainwindow/fakehost.h"
#include "mainwindow/timingtab.h"
#include "mainwindow/voltagetab.h"
#include "support/biosbuilder.h"

namespace sorvane::test {

// The common test image with the bytes these pages are about: both clocks with
// their PLL settings (and a byte between them that must stay), all timings and
// the Hynix voltage pattern.
inline BiosBuilder Bios()
{
    BiosBuilder b;
    b.at(144, {0x12, 0x34, 0x5A, 0xFA, 0x00})  // memory: PLL, untouched byte, 250 MHz
        .at(184, {0x7C, 0x08, 0xA5, 0xC8, 0x00})  // core: PLL, untouched byte, 200 MHz
        .at(sorvane::timingPos1, {0x5A})
        .at(sorvane::timingPos2, {0x37})
        .at(sorvane::timingPos3, {0x40})
        .at(sorvane::timingPos4, {0x96})
        .at(sorvane::timingPos5, {0x20})
        .at(sorvane::timingPos6, {0x30})
        .at(sorvane::timingPos7, {0x02})
        .at(sorvane::memVoltPos, {0x02, 0x82, 0x02, 0x82});
    return b;
}

// The three pages as children of one window, over one fake main window.
struct Pages {
    explicit Pages(const std::vector<std::uint8_t>& image = Bios().balanced())
    {
        host.load(image);
    }

    sorvane::DropDownCombo* list(const QString& name) const
    {
        auto* found = window.findChild<sorvane::DropDownCombo*>(name);
        if (!found)
            qFatal("no list named %s", qPrintable(name));
        return found;
    }

    void readAll()
    {
        clocks->readClockRates();
        timing->readTimings();
        voltage->readMemoryVoltage();
    }

    FakeHost host;
    QWidget window;
    sorvane::ClockTab* clocks = new sorvane::ClockTab(host, &window);
    sorvane::TimingTab* timing = new sorvane::TimingTab(host, &window);
    sorvane::VoltageTab* voltage = new sorvane::VoltageTab(host, &window);
};

}  // namespace sorvane::test
