// SPDX-License-Identifier: MIT
// Windows' sound goes through its own audio system: there is no ALSA to
// quieten.

#include "hosts/sdl/alsa_quiet.h"

void QuietenAlsaMessages() {}
