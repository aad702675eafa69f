#pragma once
// Records every message instead of showing it.

#include <functional>
#include <string>
#include <vector>

#include "image/messages.h"

namespace sorvane::test {

class RecordingMessages : public Messages {
public:
    void show(const std::string& text) override
    {
        shown.push_back(text);
        if (whileShown)
            whileShown();
    }
    std::vector<std::string> shown;
    // Runs while a message is up, to look at the windows behind it.
    std::function<void()> whileShown;
};

}  // namespace sorvane::test
