// The location source over the local position daemon.
#include "Classes/Vorla/LocationSource.h"

#include "Classes/Vorla/MotionSensors.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/SensorStores.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

namespace
{
constexpr const char* kWatchRequest = "?WATCH={\"enable\":true,\"json\":true};\n";

// Accepts the text only when the whole of it is a number. from_chars stops at the first character
// it cannot use, so "80x" ends one short and fails, and a value too large for unsigned comes back
// as an error.
bool ParseUnsigned(std::string_view text, unsigned& value)
{
    if (text.empty())
    {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Reads exactly `count` digits from position `at`, without signs or spaces. After a failure
// `value` may hold the digits read so far, so callers must not use it then.
bool ParseDigits(std::string_view text, size_t at, size_t count, int& value)
{
    if (at + count > text.size())
    {
        return false;
    }
    value = 0;
    for (size_t i = at; i < at + count; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
        {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Days from 1970-01-01 to a Gregorian date, negative before it. For 1970-01-01 itself the year
// becomes 1969, era 4, year of era 369, day of year 306 and day of era 135080; 4 * 146097 + 135080
// - 719468 = 0.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // March is month 0. Five months from March make 153 days, and the integer division spreads the
    // 30 and 31 day months: April 1 gives (153 + 2) / 5 = 31.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // A 400-year era has 146097 days, and 719468 days lie between March 1 of year 0 and the start
    // of 1970.
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// A finite number of the object within the bounds, when present; false when present and bad.
bool OptionalNumber(const nlohmann::json& object, const char* key, double low, double high, bool& present,
                    double& value)
{
    // When the key is absent `value` is not touched, so the default the caller gave it stands.
    present = false;
    const auto found = object.find(key);
    if (found == object.end())
    {
        return true;
    }
    if (!found->is_number())
    {
        return false;
    }
    value = found->get<double>();
    if (!std::isfinite(value) || value < low || value > high)
    {
        return false;
    }
    present = true;
    return true;
}
} // namespace

// The port is what follows the last colon. Both results are written only once every check has
// passed, so a refused text leaves the caller's values as they were.
bool ParseLoopbackAddress(std::string_view text, uint32_t& hostOrder, uint16_t& port)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
    {
        return false;
    }
    const std::string host(text.substr(0, colon));
    unsigned number = 0;
    if (!ParseUnsigned(text.substr(colon + 1), number) || number == 0 || number > 65535)
    {
        return false;
    }
    in_addr address{};
    // No name is ever looked up: "localhost" is matched as plain text, and inet_pton takes dotted
    // numbers only.
    if (host == "localhost")
    {
        address.s_addr = htonl(INADDR_LOOPBACK);
    }
    else if (inet_pton(AF_INET, host.c_str(), &address) != 1)
    {
        return false;
    }
    const uint32_t order = ntohl(address.s_addr);
    if ((order >> 24) != 127)
    {
        return false;
    }
    hostOrder = order;
    port = static_cast<uint16_t>(number);
    return true;
}

bool ParseUtcTime(std::string_view text, double& seconds)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test has to come first: with at least 20 characters, the fixed positions here and
    // text[19] below are all inside the text.
    if (text.size() < 20 || !ParseDigits(text, 0, 4, year) || text[4] != '-' || !ParseDigits(text, 5, 2, month) ||
        text[7] != '-' || !ParseDigits(text, 8, 2, day) || text[10] != 'T' || !ParseDigits(text, 11, 2, hour) ||
        text[13] != ':' || !ParseDigits(text, 14, 2, minute) || text[16] != ':' || !ParseDigits(text, 17, 2, second))
    {
        return false;
    }
    // Second 60 is let through for leap seconds.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    {
        return false;
    }
    double fraction = 0.0;
    size_t at = 19;
    if (text[at] == '.')
    {
        double scale = 0.1;
        ++at;
        const size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        {
            // Each digit counts a tenth of the one before: ".25" adds 2 * 0.1 and then 5 * 0.01.
            fraction += (text[at] - '0') * scale;
            scale *= 0.1;
            ++at;
        }
        if (at == first)
        {
            return false;
        }
    }
    // Exactly one character may remain and it must be the Z. The length is compared first, so
    // text[at] is not read past the end when the digits run to the end of the text.
    if (at + 1 != text.size() || text[at] != 'Z')
    {
        return false;
    }
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // For example "1970-01-02T00:00:01.5Z" is one day, one second and a half: 86401.5.
    seconds = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second) + fraction;
    return true;
}

float OrientHeading(float degrees, int contentOrientation)
{
    float offset = 0.0f;
    switch (contentOrientation)
    {
        case 2:
            offset = -180.0f;
            break;
        case 3:
            offset = -270.0f;
            break;
        case 4:
            offset = -90.0f;
            break;
        default:
            break;
    }
    // Adding 360 first keeps the sum from going negative for headings of 0 and up, since fmod
    // keeps the sign of its first argument. Heading 10 with orientation 3 gives 10 + 360 - 270 =
    // 100, and 350 with orientation 4 gives 620, which wraps to 260.
    return std::fmod(degrees + 360.0f + offset, 360.0f);
}

bool ParsePositionLine(std::string_view line, PositionReport& report)
{
    // Every failure below returns before the report is filled, so a false answer always comes with
    // an empty report.
    report = PositionReport();
    if (line.size() > PositionLineReader::kMaximumLine)
    {
        return false;
    }
    // The last argument turns exceptions off: bad JSON comes back as a discarded value, which
    // matters because this runs on the reader thread with no handler around it.
    const nlohmann::json object = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
    if (object.is_discarded() || !object.is_object())
    {
        return false;
    }
    const auto kind = object.find("class");
    if (kind == object.end() || !kind->is_string())
    {
        return false;
    }
    // Other classes are valid lines with nothing to use, so they answer true and do not count as
    // dropped.
    if (kind->get_ref<const std::string&>() != "TPV")
    {
        return true;
    }
    bool present = false;
    double mode = 0.0;
    // A report without a mode keeps mode 0 and therefore yields no fix, though it can still yield
    // a heading.
    if (!OptionalNumber(object, "mode", 0.0, 3.0, present, mode))
    {
        return false;
    }
    double time = 0.0;
    bool hasTime = false;
    if (const auto found = object.find("time"); found != object.end())
    {
        if (!found->is_string() || !ParseUtcTime(found->get_ref<const std::string&>(), time))
        {
            return false;
        }
        hasTime = true;
    }
    double latitude = 0.0, longitude = 0.0, altitude = 0.0, eph = 0.0, epx = 0.0, epy = 0.0, epv = 0.0;
    double track = 0.0, magneticTrack = 0.0;
    bool hasLatitude = false, hasLongitude = false, hasAltitude = false, hasEph = false, hasEpx = false;
    bool hasEpy = false, hasEpv = false, hasTrack = false, hasMagneticTrack = false;
    constexpr double kLarge = 1.0e7;
    // One field that is present but bad rejects the whole line, even if the position itself is
    // good. Missing fields are fine and stay 0.
    if (!OptionalNumber(object, "lat", -90.0, 90.0, hasLatitude, latitude) ||
        !OptionalNumber(object, "lon", -180.0, 180.0, hasLongitude, longitude) ||
        !OptionalNumber(object, "alt", -kLarge, kLarge, hasAltitude, altitude) ||
        !OptionalNumber(object, "eph", 0.0, kLarge, hasEph, eph) ||
        !OptionalNumber(object, "epx", 0.0, kLarge, hasEpx, epx) ||
        !OptionalNumber(object, "epy", 0.0, kLarge, hasEpy, epy) ||
        !OptionalNumber(object, "epv", 0.0, kLarge, hasEpv, epv) ||
        !OptionalNumber(object, "track", 0.0, 360.0, hasTrack, track) ||
        !OptionalNumber(object, "magtrack", 0.0, 360.0, hasMagneticTrack, magneticTrack))
    {
        return false;
    }
    if (mode >= 2.0 && hasLatitude && hasLongitude)
    {
        report.hasLocation = true;
        report.location.timestamp = time;
        report.location.latitude = static_cast<float>(latitude);
        report.location.longitude = static_cast<float>(longitude);
        report.location.altitude = static_cast<float>(altitude);
        // The single horizontal error wins when it was sent; otherwise the larger of the two axis
        // errors is used, so epx 3 and epy 5 give 5. With neither sent the accuracy is 0.
        report.location.horizontalAccuracy = static_cast<float>(hasEph ? eph : std::fmax(epx, epy));
        report.location.verticalAccuracy = static_cast<float>(epv);
    }
    if (hasTrack || hasMagneticTrack)
    {
        report.hasHeading = true;
        // At least one of the two tracks is known here, and each heading falls back to the other's
        // value when its own is missing.
        report.trueHeading = static_cast<float>(hasTrack ? track : magneticTrack);
        report.magneticHeading = static_cast<float>(hasMagneticTrack ? magneticTrack : track);
        report.headingTime = hasTime ? time : 0.0;
    }
    return true;
}

std::unique_ptr<LocationSource> LocationSource::FromSetting()
{
    const EngineString* setting = GetUserDefaults().Find("VorlaPlatform.LocationAddress");
    if (setting == nullptr)
    {
        return nullptr;
    }
    return std::make_unique<LocationSource>(std::string_view(setting->c_str()));
}

LocationSource::LocationSource(std::string_view address)
{
    // A refused address leaves m_Enabled false, and StartUpdates then never starts a thread.
    m_Enabled = ParseLoopbackAddress(address, m_Host, m_Port);
    if (!m_Enabled)
    {
        const std::string message = "The location service takes only a loopback address \"127.x.x.x:port\"; \"" +
                                    std::string(address) + "\" is refused.";
        WarningString(message.c_str());
    }
}

LocationSource::~LocationSource()
{
    // The reader uses the mutex and the queue, so it has to be finished before the members are
    // destroyed.
    Stop();
}

bool LocationSource::IsEnabled() const
{
    return m_Enabled;
}

void LocationSource::Stop()
{
    if (m_Reader != nullptr)
    {
        m_Reader->WaitForExit(true);
        m_Reader.reset();
    }
}

void LocationSource::StartUpdates(float, float)
{
    if (!m_Enabled)
    {
        return;
    }
    // A running reader is kept. One that ended, for example on a lost connection, is cleared away
    // by Stop below and replaced, so a further call of StartUpdates connects anew.
    if (m_Reader != nullptr && m_Reader->IsRunning())
    {
        return;
    }
    Stop();
    // The member must be set before Run, because Read asks m_Reader for the quit signal from the
    // new thread.
    m_Reader = std::make_unique<Thread>();
    m_Reader->SetName("Location");
    if (!m_Reader->Run(&LocationSource::ReaderMain, this))
    {
        // The thread never ran, so it is discarded without a wait; the failure reaches the service
        // at the next drain.
        m_Reader.reset();
        Queue(Kind::kFailure, PositionReport());
    }
}

void* LocationSource::ReaderMain(void* userData)
{
    static_cast<LocationSource*>(userData)->Read();
    return nullptr;
}

void LocationSource::Queue(Kind kind, const PositionReport& report)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queue.push_back(Queued{kind, report});
}

void LocationSource::DropLine()
{
    uint64_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The count before the increment decides: only the first drop in the source's life warns,
        // later ones are just counted. The warning is written after the lock is released.
        dropped = m_Dropped++;
    }
    if (dropped == 0)
    {
        WarningString("The location service dropped a position line that does not parse or is out of range.");
    }
}

void LocationSource::Read()
{
    const int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_Port);
    address.sin_addr.s_addr = htonl(m_Host);
    // The steps run in order and stop at the first that fails. MSG_NOSIGNAL makes a send to a
    // closed connection return an error instead of raising SIGPIPE, which would end the process by
    // default.
    if (handle < 0 || connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        send(handle, kWatchRequest, std::char_traits<char>::length(kWatchRequest), MSG_NOSIGNAL) < 0)
    {
        if (handle >= 0)
        {
            close(handle);
        }
        Queue(Kind::kFailure, PositionReport());
        return;
    }
    // Lives outside the loop because it holds an unfinished line between reads: a report split
    // over two recv calls is still parsed as one line.
    PositionLineReader reader;
    char buffer[4096];
    while (!m_Reader->IsQuitSignaled())
    {
        pollfd waiting{handle, POLLIN, 0};
        // Waits at most 50 milliseconds, so a quit signal is noticed soon even when the daemon
        // sends nothing.
        const int ready = poll(&waiting, 1, 50);
        if (ready < 0)
        {
            break;
        }
        if (ready == 0)
        {
            continue;
        }
        const ssize_t received = recv(handle, buffer, sizeof(buffer), 0);
        // Zero means the daemon closed the connection and a negative value is an error; both end
        // the loop.
        if (received <= 0)
        {
            break;
        }
        reader.Feed(
            std::string_view(buffer, static_cast<size_t>(received)),
            [this](std::string_view line)
            {
                PositionReport report;
                if (!ParsePositionLine(line, report))
                {
                    DropLine();
                }
                else if (report.hasLocation || report.hasHeading)
                {
                    Queue(Kind::kReport, report);
                }
            },
            [this] { DropLine(); });
    }
    close(handle);
    // A reader told to quit ends quietly; a connection that ended by itself is reported as a
    // failure.
    if (!m_Reader->IsQuitSignaled())
    {
        Queue(Kind::kFailure, PositionReport());
    }
}

void LocationSource::DrainReports()
{
    std::deque<Queued> reports;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Taking the whole queue at once keeps the lock short, so the reader is not held up while
        // the reports are handed out. What it queues meanwhile waits for the next drain.
        reports.swap(m_Queue);
    }
    // Read once, so every heading of this batch is turned for the same orientation.
    const int orientation = SensorContentOrientation();
    for (const Queued& queued : reports)
    {
        if (queued.kind == Kind::kFailure)
        {
            LocationService::ReportFailure();
            continue;
        }
        const PositionReport& report = queued.report;
        if (report.hasLocation)
        {
            const LocationRecord& l = report.location;
            SetLastLocation(l.timestamp, l.latitude, l.longitude, l.altitude, l.horizontalAccuracy, l.verticalAccuracy);
        }
        if (report.hasHeading)
        {
            LocationService::ReportHeadingUpdate();
            SetLastHeading(OrientHeading(report.magneticHeading, orientation),
                           OrientHeading(report.trueHeading, orientation), 0.0f, 0.0f, 0.0f, report.headingTime);
        }
    }
}

uint64_t LocationSource::DroppedLines() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Dropped;
}

namespace
{
// Owns the source; the location service is given only the raw pointer.
std::unique_ptr<LocationSource> g_InstalledSource;
} // namespace

void InstallLocationSource()
{
    RemoveLocationSource();
    // Without the setting this is null, and the service is then given no source.
    g_InstalledSource = LocationSource::FromSetting();
    LocationService::SetSource(g_InstalledSource.get());
}

void RemoveLocationSource()
{
    // The service must let go of the pointer before the object is destroyed, otherwise it would be
    // left holding a dangling one.
    LocationService::SetSource(nullptr);
    g_InstalledSource.reset();
}
