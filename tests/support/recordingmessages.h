#pragma once
// Records every message instead of showing it.

#include <string>
#include <vector>

#include "image/messages.h"

namespace sorvane::test {

class RecordingMessages : public Messages {
public:
    void show(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

}  // namespace sorvane::test
