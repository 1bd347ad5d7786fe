#pragma once

// The platform library's channel for diagnostic lines. The lines go to
// standard error (the stand-in for a debugger's output); a test or a host
// layer can install its own sink.
//
// Channels are dot-separated names. A line is written when its channel is
// absent, empty or begins with "+"; every other channel is switched off.
// Callers test debugChannelEnabled first, so that they build a message only
// when it will be written.

#include <functional>
#include <string>
#include <string_view>

namespace VL::GP {

// True when a line of this channel is to be written.
bool debugChannelEnabled(const char* channel);

// Writes one line "<channel>: <message>\n" (the channel without a leading
// "+" or "-"; without a channel just the message) when the channel is
// enabled.
void debugLog(const char* channel, std::string_view message);

// Formats by the printf rules into a 512-byte buffer (the text is cut to 511
// characters) and writes it as it is: no channel, no filter, no line end
// added.
void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces where the lines go (one call per line, text as written); null
// restores standard error.
using DebugOutputFunction = std::function<void(const std::string& text)>;
void setDebugOutputFunction(DebugOutputFunction function);

}  // namespace VL::GP
