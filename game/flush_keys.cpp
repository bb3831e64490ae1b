// SPDX-License-Identifier: MIT
#include "game/flush_keys.h"

#include "services/console.h"

void FlushKeys() {
    // Codes beyond twenty stay queued; an extended key uses two tries.
    for (int i = 1; i <= 20; ++i) {
        if (KeyPressed()) ReadKey();
    }
}
