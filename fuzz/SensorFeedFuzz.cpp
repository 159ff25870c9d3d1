// Arbitrary bytes as one motion feed datagram and as a run of position-daemon lines through their
// readers: what parses carries only finite values within their ranges, and no line kept by the line
// reader is longer than its cap.
#include "Classes/Vorla/LocationSource.h"
#include "Classes/Vorla/MotionSensors.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
void Require(bool condition)
{
    if (!condition)
    {
        std::abort();
    }
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void CheckDatagram(std::string_view bytes)
{
    Vector3f acceleration;
    double timestamp = 0.0;
    if (ParseMotionFeedDatagram(bytes, acceleration, timestamp))
    {
        Require(Finite(acceleration) && std::isfinite(timestamp) && timestamp >= 0.0);
        Require(std::fabs(acceleration.x) <= 64.0f && std::fabs(acceleration.y) <= 64.0f &&
                std::fabs(acceleration.z) <= 64.0f);
    }
}

void CheckLine(std::string_view line)
{
    Require(line.size() <= PositionLineReader::kMaximumLine);
    PositionReport report;
    if (!ParsePositionLine(line, report))
    {
        Require(!report.hasLocation && !report.hasHeading);
        return;
    }
    if (report.hasLocation)
    {
        const LocationRecord& l = report.location;
        Require(std::isfinite(l.timestamp) && std::isfinite(l.latitude) && std::isfinite(l.longitude) &&
                std::isfinite(l.altitude) && std::isfinite(l.horizontalAccuracy) && std::isfinite(l.verticalAccuracy));
        Require(std::fabs(l.latitude) <= 90.0f && std::fabs(l.longitude) <= 180.0f);
    }
    if (report.hasHeading)
    {
        Require(report.trueHeading >= 0.0f && report.trueHeading <= 360.0f);
        Require(report.magneticHeading >= 0.0f && report.magneticHeading <= 360.0f);
        for (int orientation = 0; orientation <= 4; ++orientation)
        {
            const float turned = OrientHeading(report.trueHeading, orientation);
            Require(turned >= 0.0f && turned < 360.0f);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckDatagram(bytes);
    PositionLineReader reader;
    // Fed in two pieces so that a line split across reads is joined.
    const size_t half = size / 2;
    reader.Feed(bytes.substr(0, half), &CheckLine, [] {});
    reader.Feed(bytes.substr(half), &CheckLine, [] {});
    return 0;
}
