// SPDX-License-Identifier: MIT
#pragma once

// Drops waiting key codes: twenty tries, each reading and dropping one code
// if there is one. Never waits.
void FlushKeys();
