#pragma once

#include "Runtime/Platform/LocationService.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class Thread;

// The location service's source: a client of the local position daemon's JSON-lines protocol over
// TCP. A reader thread sends the watch request, reads the position reports and queues them; the
// input update drains the queue on the main thread into the location and heading stores.

// A loopback IPv4 address "host:port" (127.0.0.0/8 or "localhost"); false for anything else.
bool ParseLoopbackAddress(std::string_view text, uint32_t& hostOrder, uint16_t& port);

// Seconds since 1970 of a UTC time "YYYY-MM-DDTHH:MM:SS[.fff]Z"; false when it does not parse.
bool ParseUtcTime(std::string_view text, double& seconds);

// A heading of degrees turned for the content orientation, in 0..360.
float OrientHeading(float degrees, int contentOrientation);

// What one daemon line carries: a fix, a heading, both or neither.
struct PositionReport
{
    bool hasLocation = false;
    LocationRecord location{};
    bool hasHeading = false;
    float trueHeading = 0.0f;
    float magneticHeading = 0.0f;
    double headingTime = 0.0;
};

// One line (without its end) of the daemon: a position report of mode 2 or more becomes a fix. A
// line that is not JSON or carries a value that is not finite or out of range answers false; lines
// of other classes answer true with nothing in the report.
bool ParsePositionLine(std::string_view line, PositionReport& report);

// Splits a byte stream into lines of at most 64 KiB; a longer line is dropped up to its end.
class PositionLineReader
{
public:
    static constexpr size_t kMaximumLine = 64 * 1024;

    // Calls `onLine(line)` for every complete line in the bytes, and `onOverlong()` for every line
    // that was too long.
    template <typename OnLine, typename OnOverlong>
    void Feed(std::string_view bytes, OnLine onLine, OnOverlong onOverlong)
    {
        for (char c : bytes)
        {
            if (c == '\n')
            {
                if (m_Skipping)
                {
                    m_Skipping = false;
                }
                else
                {
                    if (!m_Line.empty() && m_Line.back() == '\r')
                    {
                        m_Line.pop_back();
                    }
                    onLine(std::string_view(m_Line));
                }
                m_Line.clear();
            }
            else if (!m_Skipping)
            {
                if (m_Line.size() >= kMaximumLine)
                {
                    m_Line.clear();
                    m_Line.shrink_to_fit();
                    m_Skipping = true;
                    onOverlong();
                }
                else
                {
                    m_Line.push_back(c);
                }
            }
        }
    }

private:
    std::string m_Line;
    bool m_Skipping = false;
};

class LocationSource final : public LocationService::Source
{
public:
    // Takes the address of the setting "VorlaPlatform.LocationAddress"; an address that is not
    // loopback is refused with one warning and the source is not enabled.
    static std::unique_ptr<LocationSource> FromSetting();
    explicit LocationSource(std::string_view address);
    ~LocationSource() override;

    bool IsEnabled() const override;
    void StartUpdates(float desiredAccuracyInMeters, float updateDistanceInMeters) override;
    void DrainReports() override;

    // Lines dropped because they did not parse, were out of range or too long.
    uint64_t DroppedLines() const;
    void Stop();

private:
    enum class Kind
    {
        kReport,
        kFailure,
    };

    struct Queued
    {
        Kind kind;
        PositionReport report;
    };

    static void* ReaderMain(void* userData);
    void Read();
    void Queue(Kind kind, const PositionReport& report);
    void DropLine();

    bool m_Enabled = false;
    uint32_t m_Host = 0;
    uint16_t m_Port = 0;
    std::unique_ptr<Thread> m_Reader;
    mutable std::mutex m_Mutex;
    std::deque<Queued> m_Queue;
    uint64_t m_Dropped = 0;
};

// Shell initialisation: installs the source of the setting as the location service's source (none
// without the setting), and termination drops it again.
void InstallLocationSource();
void RemoveLocationSource();
