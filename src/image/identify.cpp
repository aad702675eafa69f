/*
 * Reads an image's identifying texts and device code, and works out the figures and state of the
 * integrity light. identify builds on fieldText and readHex. Both integrityFigures overloads share
 * one template that takes the size byte and checksum byte either from the image itself or from a
 * reference span, while the calculated checksum always comes from the image.
 */
#include "image/identify.h"

#include "image/imageops.h"

namespace sorvane {

std::optional<std::string> fieldText(const ByteStore& image, Pos pos, Pos len)
{
    if (!image.holds(pos, len))
        return std::nullopt;
    std::string text = readChars(image, pos, len);
    if (const auto zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    return text;
}

BasicInfo identify(const ByteStore& image)
{
    BasicInfo info;
    info.version = fieldText(image, versionPos, versionLen);
    info.date = fieldText(image, datePos, dateLen);
    info.product = fieldText(image, productPos, productLen);
    // readHex throws std::out_of_range outside the image, so this check leaves device empty for a
    // short image instead.
    if (image.holds(vendorIdPos, deviceIdLen)) {
        const std::string id = readHex(image, vendorIdPos, deviceIdLen);
        for (std::size_t i = 0; i < deviceIds.size(); ++i)
            if (id == deviceIds[i].hex)
                info.device = static_cast<int>(i);  // the last equal entry counts
    }
    return info;
}

namespace {

// referenceByte(p) is the reference's byte at p, for p < referenceSize.
template <class ReferenceByte>
IntegrityFigures figuresOf(const ByteStore& image, std::size_t referenceSize, ReferenceByte referenceByte)
{
    IntegrityFigures f;
    // Without a size byte in the reference, projectedSize stays empty and sizeOk fails, so
    // integrityState reports a size error.
    if (referenceSize > static_cast<std::size_t>(sizeBytePos))
        f.projectedSize = std::int64_t{referenceByte(sizeBytePos)} * sizeUnit;
    f.actualSize = image.byteCount();
    if (!image.empty()) {
        f.calculatedChecksum = computeChecksum(image);
        // The checksum byte sits at the image's last position but is read from the reference. A
        // reference shorter than the image leaves actualChecksum empty.
        const auto last = static_cast<std::size_t>(image.byteCount() - 1);
        if (last < referenceSize)
            f.actualChecksum = referenceByte(last);
    }
    return f;
}

}  // namespace

IntegrityFigures integrityFigures(const ByteStore& image)
{
    return figuresOf(image, static_cast<std::size_t>(image.byteCount()),
                     [&](std::size_t p) { return image.readByte(static_cast<Pos>(p)); });
}

IntegrityFigures integrityFigures(const ByteStore& image, std::span<const std::uint8_t> reference)
{
    return figuresOf(image, reference.size(), [&](std::size_t p) { return reference[p]; });
}

IntegrityState integrityState(const IntegrityFigures& figures)
{
    IntegrityState state = IntegrityState::Good;
    if (!figures.checksumOk())
        state = IntegrityState::ChecksumError;
    // Checked after the checksum so that a size error wins when both fail.
    if (!figures.sizeOk())
        state = IntegrityState::SizeError;
    return state;
}

}  // namespace sorvane
