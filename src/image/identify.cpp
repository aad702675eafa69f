#include "image/identify.h"

#include "image/imageops.h"

namespace sorvane {

std::optional<std::string> fieldText(const ByteStore& image, Pos pos, Pos len)
{
    if (!image.holds(pos, len))
        return std::nullopt;
    std::string text = grabCharString(image, pos, len);
    if (const auto zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    return text;
}

BasicInfo getBasicInfo(const ByteStore& image)
{
    BasicInfo info;
    info.version = fieldText(image, versionPos, versionLen);
    info.date = fieldText(image, datePos, dateLen);
    info.product = fieldText(image, productPos, productLen);
    if (image.holds(vendorIdPos, deviceIdLen)) {
        const std::string id = grabHexString(image, vendorIdPos, deviceIdLen);
        for (std::size_t i = 0; i < deviceIds.size(); ++i)
            if (id == deviceIds[i].hex)
                info.device = static_cast<int>(i);  // the last equal entry counts
    }
    return info;
}

std::string_view ledName(Led led)
{
    switch (led) {
    case Led::Green: return "gruen";
    case Led::Yellow: return "gelb";
    case Led::Red: return "rot";
    case Led::Off: break;
    }
    return "aus";
}

std::optional<Led> ledFromName(std::string_view name)
{
    for (Led led : {Led::Off, Led::Green, Led::Yellow, Led::Red})
        if (ledName(led) == name)
            return led;
    return std::nullopt;
}

IntegrityFigures integrityFigures(const ByteStore& image, std::span<const std::uint8_t> reference)
{
    IntegrityFigures f;
    if (reference.size() > static_cast<std::size_t>(sizeBytePos))
        f.projectedSize = std::int64_t{reference[sizeBytePos]} * sizeUnit;
    f.actualSize = image.ByteCount();
    if (!image.empty()) {
        f.calculatedChecksum = calcChecksum(image);
        const auto last = static_cast<std::size_t>(image.ByteCount() - 1);
        if (last < reference.size())
            f.actualChecksum = reference[last];
    }
    return f;
}

Led integrityState(const IntegrityFigures& figures)
{
    Led led = Led::Green;
    if (!figures.checksumOk())
        led = Led::Yellow;
    if (!figures.sizeOk())
        led = Led::Red;
    return led;
}

}  // namespace sorvane
