#include "game/state.h"

GameState Game;
