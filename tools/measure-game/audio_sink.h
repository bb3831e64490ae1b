// SPDX-License-Identifier: MIT
#pragma once
// The other end of SDL's disk audio driver when its file is a named pipe.
// Paced, it takes the samples at exactly the sound card's rate on the
// system's steady clock, as a real card would, so that the recording's
// timeline is real time. Free, it takes them as they come and measures the
// rate at which the driver hands them over.

#include <string>

int RunAudioSink(const std::string& fifo, const std::string& outFile, bool paced);
