#pragma once

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The motion sensors of the shell: the accelerometer read by a sample thread from a source, and the
// per-frame gyroscope and device-motion readings, every value corrected for the content orientation
// of the rendering view (1 portrait, 2 upside down, 3 and 4 the two landscapes).

// x and y turned for the content orientation; z is never changed.
Vector3f OrientSensorVector(const Vector3f& value, int contentOrientation);
// The attitude correction of a content orientation, or false where none applies.
bool AttitudeCorrection(int contentOrientation, Quaternionf& correction);

// A source of accelerometer samples, read by the sample thread. `Read` waits at most `timeoutSeconds`
// and answers whether a sample (in g, its time in seconds) arrived.
class AccelerometerSource
{
public:
    virtual ~AccelerometerSource() = default;
    virtual bool Read(double timeoutSeconds, Vector3f& acceleration, double& timestamp) = 0;
};

// A device-motion reading as a test source hands it to the per-frame update.
struct DeviceMotionReading
{
    Vector3f rotationRate;
    Vector3f userAcceleration;
    Vector3f gravity;
    Quaternionf attitude;
};

class DeviceMotionSource
{
public:
    virtual ~DeviceMotionSource() = default;
    virtual bool Read(DeviceMotionReading& reading) = 0;
};

// One feed datagram "TIME X Y Z" (seconds, then g). False for anything that does not parse, carries
// a value that is not finite, an acceleration beyond 64 g or a negative time.
bool ParseMotionFeedDatagram(std::string_view datagram, Vector3f& acceleration, double& timestamp);

// The loopback feed: a UDP socket bound to 127.0.0.1 on a port. Datagrams that do not parse are
// dropped with a warning (the first one of the run reported) and counted in
// `DroppedMotionFeedDatagrams`.
class MotionFeedSource final : public AccelerometerSource
{
public:
    ~MotionFeedSource() override;
    // False (and no socket) when the port cannot be bound; port 0 takes any free port.
    bool Open(uint16_t port);
    // The port bound, 0 before a successful open.
    uint16_t Port() const;
    bool Read(double timeoutSeconds, Vector3f& acceleration, double& timestamp) override;

private:
    int m_Socket = -1;
};

struct SensorState;
SensorState& GetSensorState();

// The port of the loopback feed from the setting "VorlaPlatform.MotionFeedPort", or 0 when absent or
// not a port number.
uint16_t MotionFeedPortSetting();

// Graphics initialisation: opens the accelerometer source (the loopback feed of the setting) and
// starts the sample thread at the player's accelerometer frequency (samples per second). No source,
// or a frequency of 0, leaves the accelerometer off.
void StartMotionSensors(int accelerometerFrequency);
// As above with the frequency and source given; the source is owned from then on (may be null).
void StartMotionSensorsWith(int frequency, AccelerometerSource* source);
// Every frame's input update: the gyroscope and device motion into the sensor stores.
void UpdateMotionSensors();
// Termination: stops the sample thread and drops the sources.
void StopMotionSensors();
bool AccelerometerRunning();
// The warnings counted for feed datagrams that were dropped (0 without a feed).
uint64_t DroppedMotionFeedDatagrams();

// Tests only: the content orientation the sensors read (null: the rendering view's) and the device
// motion source (null: none).
void SetSensorOrientationSource(int (*orientation)());
void SetDeviceMotionSource(DeviceMotionSource* source);
int SensorContentOrientation();
