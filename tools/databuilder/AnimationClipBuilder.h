#pragma once

// Animation clips for a data folder, from curve files authored under Data/. A curve file is a text
// of lines; "#" starts a comment and blanks separate tokens. Numbers are read in the "C" form.
//
//     rate 30                      samples per second (60 when absent)
//     wrap 2                       the legacy wrap mode (0 when absent)
//     legacy 1                     made for the legacy animation component (0 when absent)
//     position PATH                a transform curve; PATH "." is the animated root
//     rotation PATH
//     scale PATH
//     float PATH ATTRIBUTE CLASSID a float property of the component of that class
//                                  (of a transform, class 4, in legacy clips only)
//     key TIME VALUE.. IN.. OUT..  a key of the curve above: its value, in and out slopes with 1,
//                                  3 or 4 numbers each (float, position and scale, rotation)
//     event TIME FUNCTION [TEXT]   calls FUNCTION with the optional text when played past TIME
//
// The clip gets the curve lists, the events, one generic binding per curve (path and attribute
// hashed with CRC-32; a transform curve's attribute is 1 position, 2 rotation, 3 scale) and a
// muscle clip: the curves with more than one value as streamed frames (one frame per key time
// holding the cubic of each segment that starts there, then a closing frame at +infinity), the
// others in the constant clip, the value binding of each curve and the index of the motion and root
// curves. Humanoid muscle curves are not baked.
#include <string>
#include <string_view>

class AnimationClip;

// Fills a new clip from the text; false with `error` naming the line when the text is refused (the
// clip is then left as it was).
bool BuildAnimationClip(std::string_view text, AnimationClip& clip, std::string* error);
