#pragma once

// Audio clips for a data folder: a WAV or Ogg Vorbis source becomes a clip's description and a sound
// bank of one sub-sound, which the clip names as its resource.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class AudioClip;

// Fills the clip from the source and writes the bank into `bank`. `bankPath` is the bank's path
// relative to the data folder, as the clip stores it. A WAV source is stored as 16-bit PCM
// (compression format 0), an Ogg Vorbis source as it is (compression format 1); both decompress on
// load. False with `error` set when the source is neither or cannot be decoded.
bool BuildAudioClip(std::span<const uint8_t> source, const char* bankPath, AudioClip& clip, std::vector<uint8_t>& bank,
                    std::string* error);
