#pragma once
// The working image: the bytes the user edits, with one changed mark per byte,
// and the reference image (the file as loaded) that the marks compare against.
// The hex editor widget shows this store in place (it never copies it), and
// every editor reads and writes the image through it.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "image/layout.h"

namespace sorvane {

class ByteStore {
public:
    Pos byteCount() const { return static_cast<Pos>(bytes_.size()); }
    bool empty() const { return bytes_.empty(); }

    // Caller keeps 0 <= pos < byteCount().
    std::uint8_t readByte(Pos pos) const { return bytes_[static_cast<std::size_t>(pos)]; }
    // A plain store: no mark, no redraw.
    void writeByte(Pos pos, std::uint8_t b) { bytes_[static_cast<std::size_t>(pos)] = b; }

    // Cuts the end or appends zero bytes; marks at n and above are dropped.
    void setByteCount(Pos n);

    // Changed marks. No mark is reported while insert mode is on.
    bool isByteChanged(Pos pos) const;
    void setByteChanged(Pos pos, bool flag);
    bool anyMarked() const;

    bool insertMode() const { return insertMode_; }
    // Leaving insert mode brings the marks back into line with the reference:
    // bytes typed in insert mode shift everything after them.
    void setInsertMode(bool on);

    // True when the whole range [pos, pos + len) lies inside the image.
    bool holds(Pos pos, Pos len) const;

    // Replaces the whole content at once; all marks dropped, the reference kept.
    void assign(std::vector<std::uint8_t> bytes);
    // A completed load: the bytes become both the working and the reference image,
    // with no marks and insert mode off.
    void load(std::vector<std::uint8_t> bytes);
    // The image as loaded (empty before the first load).
    std::span<const std::uint8_t> reference() const { return reference_; }

    // Typing in insert mode and deleting in the hex view change the length; the
    // marks are compared against the reference afresh, since every byte after
    // pos has moved.
    void insertBytes(Pos pos, std::span<const std::uint8_t> data);
    void removeBytes(Pos pos, Pos count);

    std::span<const std::uint8_t> bytes() const { return bytes_; }

    // Recomputes every mark against the reference: set where the byte differs,
    // cleared where it is equal. Positions past either end are not visited.
    void markAgainst(std::span<const std::uint8_t> reference);
    // The same against the stored reference.
    void refreshChangedMarks() { markAgainst(reference_); }

    // Called after anything that changes the length (resize, assign, insert, remove),
    // so that a view can update its scroll range.
    void setLengthObserver(std::function<void()> observer) { lengthObserver_ = std::move(observer); }

private:
    void lengthChanged();
    void resizeMarks(std::size_t n);

    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint8_t> reference_;
    std::vector<std::uint64_t> marks_;  // one bit per byte, kept as long as the bytes
    bool insertMode_ = false;
    std::function<void()> lengthObserver_;
};

}  // namespace sorvane
