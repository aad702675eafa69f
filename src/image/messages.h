#pragma once
// The one way the program tells the user something: a message with an OK button.
// The editor shows it in a message box; tests and the command line record or print it.

#include <exception>
#include <string>
#include <utility>

#include "image/outofmemory.h"

namespace sorvane {

class Messages {
public:
    virtual ~Messages() = default;
    virtual void show(const std::string& text) = 0;
};

// Runs one event handler. An error nobody handled ends the handler; its text is
// shown (errorText) and the program goes on.
template <class F>
void guarded(Messages& messages, F&& handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        messages.show(errorText(e));
    }
}

}  // namespace sorvane
