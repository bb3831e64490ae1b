/*
 * Centres text about column 160 and discards queued key codes, keeping no state.
 */
#include "game/helpers.h"

#include "platform/console.h"
#include "platform/graphics.h"

int CentreX(std::string_view text) { return 160 - TextWidth(text) / 2; }

void FlushKeys() {
    for (int i = 1; i <= 20; ++i) {
        if (KeyPressed()) ReadKey();
    }
}
