// SPDX-License-Identifier: MIT
#pragma once
// Console services as the game uses them: keyboard polling, the speaker,
// millisecond delays, the text screen and the end of the program. They work
// on the one machine and wait through its host.

#include <cstdint>
#include <string_view>

// True while a key code is waiting, the second code of an extended key
// included. Never waits.
bool KeyPressed();

// Waits for a key and returns its character code. An extended key gives 0
// first and its scan code on the next call, which returns at once.
// Ctrl-Break reads as 3.
std::uint8_t ReadKey();

// Starts a square wave of `hz`, or changes the pitch of the one sounding.
// 18 Hz or less changes nothing.
void Sound(unsigned hz);
void NoSound();

// Waits `ms` milliseconds; keys pressed meanwhile stay waiting.
void Delay(unsigned ms);

// Mode 3: 80x25 colour text, cleared, cursor home, start attribute back.
constexpr int C80 = 3;
void TextMode(int mode);
// Foreground colour 0..15 for what is written next; the background stays.
void TextColor(int color);

// Writes at the cursor; WriteLn adds a line end. The screen scrolls up when
// the cursor passes the bottom line.
void Write(std::string_view text);
void WriteLn(std::string_view text = {});

// Whether Ctrl-Break ends the program (it does until this is switched off).
void CheckBreak(bool enabled);

// Ends the program with `status`.
[[noreturn]] void Halt(int status);
