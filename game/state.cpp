// SPDX-License-Identifier: MIT
#include "game/state.h"

namespace {
// Room for the record, without a record in it: ProgramRun starts and ends
// its life. A union member is the standard way to hold storage for an
// object whose lifetime someone else manages.
union RecordRoom {
    RecordRoom() {}
    ~RecordRoom() {}
    GameState Record;
} room;
}  // namespace

GameState& Game = room.Record;
