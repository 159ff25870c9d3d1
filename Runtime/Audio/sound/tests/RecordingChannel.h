/*
 * Stands in for a kit channel without playing anything. The overrides turn their call into one
 * line of text and pass it to Record, which logs it and returns the next answer queued under that
 * name. The callback and the user data are really kept, so End can call back into the engine as
 * the kit would, and a successful stop does so before it returns. Other setters change no state,
 * and getters give fixed values or leave the caller's variable alone. A test queues answers,
 * drives the channel instance, then reads the log.
 */
#pragma once

// A kit channel double that records each call with its arguments and answers what the test sets,
// so the order and the values a channel instance sends can be read back.
#include "Runtime/Audio/Kit/VorlaMix.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RecordingChannel final : public VorlaMix::Channel
{
public:
    ~RecordingChannel() = default;

    // One entry per call, getters included: the name, then the arguments separated by spaces, as
    // in "setDelay 1 0 44100". Tests clear it to look at one phase alone.
    std::vector<std::string> calls;
    // A call named here answers the code once per entry, then VORLAMIX_OK.
    std::map<std::string, std::vector<VORLAMIX_RESULT>> answers;
    // Tests also write this directly, to put a foreign record in front of the engine's callback.
    void* userData = nullptr;
    // Null until setCallback is called; End then does nothing and answers VORLAMIX_OK.
    VORLAMIX_CHANNEL_CALLBACK callback = nullptr;
    // What getFrequency reports. setFrequency logs its value without storing it here, so the base
    // rate stays the same however often a pitch is applied.
    float frequency = 44100.0f;

    // The calls whose names start with `prefix`, in order.
    std::vector<std::string> Named(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
        {
            // rfind with position 0 can match at the start alone, so this tests for a prefix. The
            // prefix may reach into the arguments: "setDelay 0" picks the delays of type 0, while
            // "set3DCone" picks both cone calls.
            if (call.rfind(prefix, 0) == 0)
            {
                found.push_back(call);
            }
        }
        return found;
    }

    // The kit's end report, as its update delivers it.
    VORLAMIX_RESULT End()
    {
        // The double goes out as the opaque handle, cast through its Channel base, because the
        // callback turns the handle back into a channel.
        return callback != nullptr
                   ? callback(reinterpret_cast<VORLAMIX_CHANNEL*>(static_cast<VorlaMix::Channel*>(this)),
                              VORLAMIX_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr)
                   : VORLAMIX_OK;
    }

    VORLAMIX_RESULT stop() override
    {
        const VORLAMIX_RESULT result = Record("stop", "");
        // A stop that answers an error sends no end report, so an error queued under "stop" leaves
        // the callback uncalled.
        if (result == VORLAMIX_OK)
        {
            End();
        }
        return result;
    }

    VORLAMIX_RESULT setPaused(bool paused) override { return Record("setPaused", Text(paused)); }

    // Where the output parameter has no name, as here, nothing is written and the caller keeps the
    // value it started with.
    VORLAMIX_RESULT getPaused(bool*) override { return Record("getPaused", ""); }

    VORLAMIX_RESULT setVolume(float volume) override { return Record("setVolume", Text(volume)); }

    VORLAMIX_RESULT getVolume(float*) override { return Record("getVolume", ""); }

    VORLAMIX_RESULT setFrequency(float value) override { return Record("setFrequency", Text(value)); }

    // The value is written before the answer is taken, so it is set even when the queued answer is
    // an error.
    VORLAMIX_RESULT getFrequency(float* value) override
    {
        *value = frequency;
        return Record("getFrequency", "");
    }

    VORLAMIX_RESULT setPan(float pan) override { return Record("setPan", Text(pan)); }

    VORLAMIX_RESULT getPan(float*) override { return Record("getPan", ""); }

    VORLAMIX_RESULT setMute(bool mute) override { return Record("setMute", Text(mute)); }

    VORLAMIX_RESULT getMute(bool*) override { return Record("getMute", ""); }

    VORLAMIX_RESULT setPriority(int priority) override { return Record("setPriority", std::to_string(priority)); }

    VORLAMIX_RESULT getPriority(int*) override { return Record("getPriority", ""); }

    VORLAMIX_RESULT setPosition(unsigned int position, VORLAMIX_TIMEUNIT unit) override
    {
        // The position comes first and the unit's number second: 4800 PCM samples read
        // "setPosition 4800 2".
        return Record("setPosition", std::to_string(position) + " " + std::to_string(int(unit)));
    }

    // Answers 250 whatever the unit and whatever position was set before.
    VORLAMIX_RESULT getPosition(unsigned int* position, VORLAMIX_TIMEUNIT) override
    {
        *position = 250;
        return Record("getPosition", "");
    }

    VORLAMIX_RESULT setDelay(VORLAMIX_DELAYTYPE type, unsigned int hi, unsigned int lo) override
    {
        return Record("setDelay", std::to_string(int(type)) + " " + std::to_string(hi) + " " + std::to_string(lo));
    }

    // Both words are 99, so that a delay read from the kit cannot be mistaken for one that the
    // instance kept in its own buffer.
    VORLAMIX_RESULT getDelay(VORLAMIX_DELAYTYPE, unsigned int* hi, unsigned int* lo) override
    {
        *hi = 99;
        *lo = 99;
        return Record("getDelay", "");
    }

    VORLAMIX_RESULT setChannelGroup(VorlaMix::ChannelGroup*) override { return Record("setChannelGroup", ""); }

    VORLAMIX_RESULT getChannelGroup(VorlaMix::ChannelGroup**) override { return Record("getChannelGroup", ""); }

    VORLAMIX_RESULT setCallback(VORLAMIX_CHANNEL_CALLBACK value) override
    {
        // Kept even when the queued answer is an error.
        callback = value;
        return Record("setCallback", "");
    }

    VORLAMIX_RESULT setMode(VORLAMIX_MODE mode) override { return Record("setMode", std::to_string(mode)); }

    VORLAMIX_RESULT getMode(VORLAMIX_MODE*) override { return Record("getMode", ""); }

    // Answers true even after a stop; the end of a channel shows through the callback instead.
    VORLAMIX_RESULT isPlaying(bool* playing) override
    {
        *playing = true;
        return Record("isPlaying", "");
    }

    VORLAMIX_RESULT getCurrentSound(VorlaMix::Sound**) override { return Record("getCurrentSound", ""); }

    VORLAMIX_RESULT setUserData(void* data) override
    {
        userData = data;
        // Logs whether there was a pointer and not its address, which could differ from run to
        // run.
        return Record("setUserData", data != nullptr ? "set" : "null");
    }

    VORLAMIX_RESULT getUserData(void** data) override
    {
        *data = userData;
        return Record("getUserData", "");
    }

    VORLAMIX_RESULT set3DAttributes(const VORLAMIX_VECTOR* pos, const VORLAMIX_VECTOR* vel) override
    {
        // Both vectors share one entry, with "null" for one that was not given: "set3DAttributes
        // (0,2,0) (1,0,0)".
        return Record("set3DAttributes", Text(pos) + " " + Text(vel));
    }

    VORLAMIX_RESULT set3DMinMaxDistance(float low, float high) override
    {
        return Record("set3DMinMaxDistance", Text(low) + " " + Text(high));
    }

    VORLAMIX_RESULT set3DConeSettings(float inside, float outside, float volume) override
    {
        return Record("set3DConeSettings", Text(inside) + " " + Text(outside) + " " + Text(volume));
    }

    VORLAMIX_RESULT set3DConeOrientation(VORLAMIX_VECTOR* orientation) override
    {
        return Record("set3DConeOrientation", Text(orientation));
    }

    VORLAMIX_RESULT set3DSpread(float angle) override { return Record("set3DSpread", Text(angle)); }

    VORLAMIX_RESULT set3DPanLevel(float level) override { return Record("set3DPanLevel", Text(level)); }

    VORLAMIX_RESULT set3DDopplerLevel(float level) override { return Record("set3DDopplerLevel", Text(level)); }

    VORLAMIX_RESULT setReverbProperties(const VORLAMIX_REVERB_CHANNELPROPERTIES* properties) override
    {
        // Room stands for the whole structure in the log; a change in another field does not show.
        return Record("setReverbProperties", properties != nullptr ? std::to_string(properties->Room) : "null");
    }

    VORLAMIX_RESULT getReverbProperties(VORLAMIX_REVERB_CHANNELPROPERTIES* properties) override
    {
        // Room is the one field written; the others stay as the caller left them.
        properties->Room = -300;
        return Record("getReverbProperties", "");
    }

private:
    static std::string Text(bool value) { return value ? "true" : "false"; }

    // %g drops trailing zeros and keeps six significant digits: 2.0f reads "2" and 88200.0f reads
    // "88200", but 1234567.0f would read "1.23457e+06".
    static std::string Text(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", double(value));
        return text;
    }

    // Also takes the non-const pointer of set3DConeOrientation: adding const ranks above a
    // conversion to bool, so the bool overload is not chosen.
    static std::string Text(const VORLAMIX_VECTOR* vector)
    {
        return vector == nullptr ? "null" : "(" + Text(vector->x) + "," + Text(vector->y) + "," + Text(vector->z) + ")";
    }

    // Every override ends here. Answers are looked up by the bare name, whatever the arguments.
    // With two errors queued, the first two calls return them in order and the third returns
    // VORLAMIX_OK.
    VORLAMIX_RESULT Record(const std::string& name, const std::string& arguments)
    {
        calls.push_back(arguments.empty() ? name : name + " " + arguments);
        auto found = answers.find(name);
        // A queue that has been used up stays in the map and counts as no queue.
        if (found == answers.end() || found->second.empty())
        {
            return VORLAMIX_OK;
        }
        // Copied out before the erase, which destroys the front element.
        const VORLAMIX_RESULT result = found->second.front();
        found->second.erase(found->second.begin());
        return result;
    }
};
