#pragma once

// The base of every particle system module: the "enabled" flag that starts each module's record.
class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabled)
        : m_Enabled(enabled)
    {
    }

    virtual ~ParticleSystemModule() = default;

    ParticleSystemModule(const ParticleSystemModule&) = default;
    ParticleSystemModule& operator=(const ParticleSystemModule&) = default;

    bool GetEnabled() const { return m_Enabled; }

    void SetEnabled(bool enabled) { m_Enabled = enabled; }

protected:
    // "enabled" (bool), then alignment to 4 bytes.
    template <class TransferT>
    void TransferEnabled(TransferT& transfer)
    {
        transfer.Transfer(m_Enabled, "enabled");
        transfer.Align();
    }

private:
    bool m_Enabled;
};

// The clamps of the modules' after-read repairs, which also turn a NaN into the lower bound.
inline float ClampParticleValue(float value, float low, float high)
{
    return value >= low ? (value <= high ? value : high) : low;
}

inline float AtLeastParticleValue(float value, float low)
{
    return value >= low ? value : low;
}
