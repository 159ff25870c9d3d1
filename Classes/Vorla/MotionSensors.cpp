// The motion sensors: the accelerometer's sample thread over its source and the per-frame readings.
#include "Classes/Vorla/MotionSensors.h"

#include "Classes/VorlaAppControllerViewHandling.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Settings.h"
#include "Runtime/Platform/SensorStores.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
constexpr float kMaximumAcceleration = 64.0f;
// The receive buffer in `Read` is one byte larger than this, so a longer datagram arrives as 257
// bytes and is refused, instead of being cut to 256 and parsed as if it were whole.
constexpr size_t kMaximumDatagram = 256;

std::atomic<uint64_t> g_DroppedFeedDatagrams{0};
// Atomic because the sample thread and the per-frame update both load it; null selects the
// rendering view's orientation.
std::atomic<int (*)()> g_OrientationSource{nullptr};

int RenderingViewOrientation()
{
    return VorlaCurrentOrientation();
}

// Takes one number off the front of `text`. Only spaces and tabs are skipped before it, and
// whitespace or the end must follow it, so "1.5x" is refused. From "12.5 0 0 -1" the first call
// yields 12.5 and leaves " 0 0 -1" for the next.
bool ParseDouble(std::string_view& text, double& value)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    {
        text.remove_prefix(1);
    }
    if (text.empty())
    {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
    {
        return false;
    }
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return text.empty() || text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r';
}
} // namespace

// For the value (0.5, -1, 0), orientation 2 gives (-0.5, 1, 0), orientation 3 gives (1, 0.5, 0)
// and orientation 4 gives (-1, -0.5, 0). Any other orientation returns the value as it came.
Vector3f OrientSensorVector(const Vector3f& value, int contentOrientation)
{
    switch (contentOrientation)
    {
        case 2:
            return Vector3f(-value.x, -value.y, value.z);
        case 3:
            return Vector3f(-value.y, value.x, value.z);
        case 4:
            return Vector3f(value.y, -value.x, value.z);
        default:
            return value;
    }
}

// `correction` is written only when the answer is true, so a caller must not use it after false.
bool AttitudeCorrection(int contentOrientation, Quaternionf& correction)
{
    switch (contentOrientation)
    {
        case 3:
            correction = Quaternionf(0.0f, 0.0f, 0.70710677f, -0.70710677f);
            return true;
        case 2:
            correction = Quaternionf(0.0f, 0.0f, 1.0f, 0.0f);
            return true;
        case 4:
            correction = Quaternionf(0.0f, 0.0f, -0.70710677f, -0.70710677f);
            return true;
        default:
            return false;
    }
}

// The outputs are written only after every check has passed, so a refused datagram leaves the
// caller's values alone. "12.5 0 0 -1" gives time 12.5 and (0, 0, -1); "12.5 0 0" fails on the
// missing fourth number and "12.5 0 0 -1 7" on the leftover 7.
bool ParseMotionFeedDatagram(std::string_view datagram, Vector3f& acceleration, double& timestamp)
{
    if (datagram.size() > kMaximumDatagram)
    {
        return false;
    }
    double values[4];
    for (double& value : values)
    {
        // `std::from_chars` accepts "inf" and "nan", so parsing alone does not keep them out. A
        // NaN would also slip through the limits below, because comparisons with it are false.
        if (!ParseDouble(datagram, value) || !std::isfinite(value))
        {
            return false;
        }
    }
    for (char c : datagram)
    {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
        {
            return false;
        }
    }
    if (values[0] < 0.0)
    {
        return false;
    }
    for (int axis = 1; axis < 4; ++axis)
    {
        // The limit is inclusive and holds per axis, not for the vector's length: exactly 64 or
        // -64 passes.
        if (std::fabs(values[axis]) > kMaximumAcceleration)
        {
            return false;
        }
    }
    timestamp = values[0];
    acceleration =
        Vector3f(static_cast<float>(values[1]), static_cast<float>(values[2]), static_cast<float>(values[3]));
    return true;
}

MotionFeedSource::~MotionFeedSource()
{
    if (m_Socket >= 0)
    {
        close(m_Socket);
    }
}

bool MotionFeedSource::Open(uint16_t port)
{
    const int handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
    {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    {
        const std::string message = "The motion feed cannot listen on 127.0.0.1 port " + std::to_string(port) + ".";
        WarningString(message.c_str());
        close(handle);
        return false;
    }
    // Stored only once the bind has succeeded, so a non-negative `m_Socket` means a bound socket
    // that the destructor closes.
    m_Socket = handle;
    return true;
}

// Asks the socket itself, so after `Open(0)` this is the port the system picked.
uint16_t MotionFeedSource::Port() const
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (m_Socket < 0 || getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        return 0;
    }
    return ntohs(address.sin_port);
}

// False covers a timeout, a socket error and a dropped datagram alike; the sample thread just
// calls again.
bool MotionFeedSource::Read(double timeoutSeconds, Vector3f& acceleration, double& timestamp)
{
    if (m_Socket < 0)
    {
        return false;
    }
    pollfd waiting{m_Socket, POLLIN, 0};
    // The wait is cut to whole milliseconds: at 60 samples per second, 1/60 s becomes 16 ms.
    if (poll(&waiting, 1, static_cast<int>(timeoutSeconds * 1000.0)) <= 0)
    {
        return false;
    }
    char buffer[kMaximumDatagram + 1];
    // Readiness from `poll` does not guarantee a datagram is still there, and a blocking receive
    // could then hold the thread past its timeout.
    const ssize_t received = recv(m_Socket, buffer, sizeof(buffer), MSG_DONTWAIT);
    // Zero is not an error for UDP: an empty datagram goes on to the parser, which refuses it, and
    // is counted as dropped.
    if (received < 0)
    {
        return false;
    }
    if (ParseMotionFeedDatagram(std::string_view(buffer, static_cast<size_t>(received)), acceleration, timestamp))
    {
        return true;
    }
    // `fetch_add` returns the count before the addition, so only the first drop warns while later
    // ones are just counted.
    if (g_DroppedFeedDatagrams.fetch_add(1) == 0)
    {
        WarningString("The motion feed dropped a datagram that is not \"TIME X Y Z\" with finite values within 64 g.");
    }
    return false;
}

struct SensorState
{
    bool controllerFrameworkTried = false;
    uint8_t pauseToggles[4] = {};
    float gyroUpdateInterval = 0.0f;
    std::unique_ptr<AccelerometerSource> accelerometer;
    // Also serves as the running flag: it is non-null from a successful start until the stop.
    std::unique_ptr<Thread> sampleThread;
    float sampleInterval = 0.0f;
    DeviceMotionSource* deviceMotion = nullptr;
};

SensorState& GetSensorState()
{
    static SensorState state;
    return state;
}

namespace
{
// Runs until quit is signalled. The interval is only the longest wait for a sample, not a pace:
// samples are pushed as fast as the source delivers them. It also bounds how long a quit signal
// can go unnoticed while the source keeps to its timeout.
void* SampleThreadMain(void* userData)
{
    Thread* thread = GetSensorState().sampleThread.get();
    AccelerometerSource* source = static_cast<AccelerometerSource*>(userData);
    const double wait = GetSensorState().sampleInterval;
    while (!thread->IsQuitSignaled())
    {
        Vector3f acceleration;
        double timestamp = 0.0;
        if (source->Read(wait, acceleration, timestamp))
        {
            // The orientation is looked up for each sample, so a rotation takes effect without
            // restarting the thread.
            const Vector3f oriented = OrientSensorVector(acceleration, SensorContentOrientation());
            PushAccelerationEvent(oriented.x, oriented.y, oriented.z, timestamp);
        }
    }
    return nullptr;
}
} // namespace

int SensorContentOrientation()
{
    // Loaded once into a local, so the pointer tested is the pointer called even if it is replaced
    // in between.
    int (*source)() = g_OrientationSource.load();
    return source != nullptr ? source() : RenderingViewOrientation();
}

void SetSensorOrientationSource(int (*orientation)())
{
    g_OrientationSource.store(orientation);
}

void SetDeviceMotionSource(DeviceMotionSource* source)
{
    GetSensorState().deviceMotion = source;
}

uint16_t MotionFeedPortSetting()
{
    const EngineString* setting = GetUserDefaults().Find("VorlaPlatform.MotionFeedPort");
    if (setting == nullptr)
    {
        return 0;
    }
    const std::string text(setting->c_str());
    unsigned port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be a number from 1 to 65535: "8080" is taken, while "8080x", " 8080",
    // "-1" and "70000" all give 0.
    if (error != std::errc() || end != text.data() + text.size() || port == 0 || port > 65535)
    {
        return 0;
    }
    return static_cast<uint16_t>(port);
}

void StartMotionSensors(int frequency)
{
    std::unique_ptr<MotionFeedSource> feed;
    // The frequency is checked here as well, so no socket is opened for a source that would be
    // discarded at once.
    if (const uint16_t port = MotionFeedPortSetting(); port != 0 && frequency > 0)
    {
        feed = std::make_unique<MotionFeedSource>();
        if (!feed->Open(port))
        {
            feed.reset();
        }
    }
    StartMotionSensorsWith(frequency, feed.release());
}

// Ownership passes even when the start is refused: with a thread already running or a frequency of
// 0 or less, the given source is destroyed on return.
void StartMotionSensorsWith(int frequency, AccelerometerSource* source)
{
    SensorState& state = GetSensorState();
    std::unique_ptr<AccelerometerSource> owned(source);
    if (state.sampleThread != nullptr || owned == nullptr || frequency <= 0)
    {
        return;
    }
    state.accelerometer = std::move(owned);
    state.sampleInterval = 1.0f / static_cast<float>(frequency);
    state.sampleThread = std::make_unique<Thread>();
    state.sampleThread->SetName("Accelerometer");
    // The source, interval and thread object are all stored before this call because the new
    // thread reads them from the shared state. If it cannot run, both objects are dropped so that
    // a later start can try again.
    if (!state.sampleThread->Run(&SampleThreadMain, state.accelerometer.get()))
    {
        state.sampleThread.reset();
        state.accelerometer.reset();
    }
}

void UpdateMotionSensors()
{
    SensorState& state = GetSensorState();
    // Read once, so all vectors and the attitude of one update use the same orientation.
    const int orientation = SensorContentOrientation();
    DeviceMotionReading reading;
    const bool hasMotion = state.deviceMotion != nullptr && state.deviceMotion->Read(reading);
    // The gyroscope never starts, so its rate reads zero.
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    SetGyroRotationRate(zero.x, zero.y, zero.z);
    const Vector3f unbiased = OrientSensorVector(hasMotion ? reading.rotationRate : zero, orientation);
    const Vector3f user = OrientSensorVector(hasMotion ? reading.userAcceleration : zero, orientation);
    const Vector3f gravity = OrientSensorVector(hasMotion ? reading.gravity : zero, orientation);
    SetRotationRateUnbiased(unbiased.x, unbiased.y, unbiased.z);
    SetUserAcceleration(user.x, user.y, user.z);
    SetGravity(gravity.x, gravity.y, gravity.z);
    // Without a motion reading the attitude is reported as identity, with no orientation
    // correction, and the vectors as zero.
    Quaternionf attitude = Quaternionf::identity();
    Quaternionf correction;
    if (hasMotion)
    {
        attitude = reading.attitude;
        if (AttitudeCorrection(orientation, correction))
        {
            // Quaternion products do not commute; the correction belongs on the right.
            attitude = attitude * correction;
        }
    }
    SetAttitude(attitude.x, attitude.y, attitude.z, attitude.w);
}

void StopMotionSensors()
{
    SensorState& state = GetSensorState();
    if (state.sampleThread != nullptr)
    {
        // The thread must have ended before the source goes, since it reads through a raw pointer
        // to it. With no thread running, the stop only clears what is already empty.
        state.sampleThread->WaitForExit(true);
        state.sampleThread.reset();
    }
    state.accelerometer.reset();
}

bool AccelerometerRunning()
{
    return GetSensorState().sampleThread != nullptr;
}

uint64_t DroppedMotionFeedDatagrams()
{
    return g_DroppedFeedDatagrams.load();
}
