#pragma once
// Test doubles for the services the hex window uses, and a small image builder.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "image/bytestore.h"
#include "image/messages.h"
#include "services/services.h"
#include "support/recordingmessages.h"

namespace sorvane::test {

struct RecordingClipboard : Clipboard {
    std::vector<QString> texts;
    void setText(const QString& text) override { texts.push_back(text); }
    // The latest text copied, or what a test put there for a paste.
    QString text() const override { return texts.empty() ? QString() : texts.back(); }
};

// n bytes counting up (byte p holds p & 0xFF), then the given bytes at `at`.
inline void fillImage(ByteStore& store, sorvane::Pos n, sorvane::Pos at = 0, std::vector<std::uint8_t> bytes = {})
{
    std::vector<std::uint8_t> data(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        data[static_cast<std::size_t>(at) + i] = bytes[i];
    store.assign(std::move(data));
}

inline std::vector<std::uint8_t> contents(const ByteStore& store)
{
    return {store.bytes().begin(), store.bytes().end()};
}

}  // namespace sorvane::test
