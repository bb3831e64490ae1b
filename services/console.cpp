// SPDX-License-Identifier: MIT
#include "services/console.h"

#include <string>

#include "machine/host.h"
#include "machine/machine.h"
#include "services/service_scope.h"

namespace {

// The status of a program that Ctrl-Break stopped.
constexpr int BreakStatus = 255;

// While break checking is on, a Ctrl-Break ends the program at the next
// console call. With checking off it is only the key code 3 it left.
void CheckForBreak() {
    Machine& machine = TheMachine();
    if (!machine.BreakPressed) return;
    machine.BreakPressed = false;
    if (machine.BreakChecking) Halt(BreakStatus);
}

bool KeyWaiting() {
    const Machine& machine = TheMachine();
    return machine.PendingScanValid || !machine.Keys.Empty();
}

// Sets the tone and tells the host when it really changed.
void SetTone(SpeakerState tone) {
    Machine& machine = TheMachine();
    if (tone == machine.Speaker) return;
    machine.Speaker = tone;
    TheHost().ToneChanged(tone);
}

void NewLine(Machine& machine) {
    machine.CursorColumn = 0;
    if (machine.CursorRow == TextRows - 1) {
        machine.ScrollTextUp(machine.TextAttribute);
    } else {
        ++machine.CursorRow;
    }
}

void PutText(std::string_view text) {
    CheckForBreak();
    Machine& machine = TheMachine();
    for (char c : text) {
        switch (c) {
            case '\n':
                NewLine(machine);
                break;
            case '\r':
                machine.CursorColumn = 0;
                break;
            case '\b':
                if (machine.CursorColumn > 0) --machine.CursorColumn;
                break;
            case '\a':
                break;  // the bell is not wired to the speaker
            default:
                machine.Cell(machine.CursorColumn, machine.CursorRow) = TextCell{c, machine.TextAttribute};
                if (++machine.CursorColumn == TextColumns) NewLine(machine);
                break;
        }
    }
    // Shown at once: a prompt written without a line end is on the screen
    // before the wait that follows it.
    machine.VideoChanged();
    TheHost().TextWritten(text);
}

}  // namespace

bool KeyPressed() {
    CheckForBreak();
    if (KeyWaiting()) return true;
    TheHost().Poll(TheMachine());
    CheckForBreak();
    return KeyWaiting();
}

std::uint8_t ReadKey() {
    CheckForBreak();
    Machine& machine = TheMachine();
    if (machine.PendingScanValid) {
        machine.PendingScanValid = false;
        return machine.PendingScan;
    }
    while (machine.Keys.Empty()) {
        TheHost().WaitForKey(machine);
        CheckForBreak();
    }
    const KeyStroke key = machine.Keys.Pop();
    if (key.Char == 0) {
        machine.PendingScan = key.Scan;
        machine.PendingScanValid = true;
    }
    return key.Char;
}

void Sound(unsigned hz) {
    CheckForBreak();
    if (hz <= 18) return;  // the timer's divisor would not fit in 16 bits
    const unsigned divisor = SoundDivisor(hz);
    // Past the timer's own clock the divisor would be 0, which means off.
    SetTone(SpeakerState{static_cast<std::uint16_t>(divisor == 0 ? 1 : divisor), hz});
}

void NoSound() {
    CheckForBreak();
    SetTone(SpeakerState{});
}

void Delay(unsigned ms) {
    CheckForBreak();
    TheHost().Sleep(TheMachine(), ms);
    CheckForBreak();
}

void TextMode(int mode) {
    CheckForBreak();
    // The machine has one text mode, 80x25 in colour; the others would
    // look the same to the game.
    (void)mode;
    Machine& machine = TheMachine();
    machine.Mode = VideoMode::Text;
    machine.ClearText(StartTextAttribute);
    machine.CursorColumn = 0;
    machine.CursorRow = 0;
    machine.TextAttribute = StartTextAttribute;
    machine.VideoChanged();
}

void TextColor(int color) {
    CheckForBreak();
    Machine& machine = TheMachine();
    machine.TextAttribute = static_cast<std::uint8_t>((machine.TextAttribute & 0xF0) | (color & 0x0F));
}

void Write(std::string_view text) { PutText(text); }

void WriteLn(std::string_view text) {
    std::string line(text);
    line += '\n';
    PutText(line);
}

void CheckBreak(bool enabled) {
    // Only the setting changes here: a Ctrl-Break that came before the
    // program switched checking off does not stop it at the switch.
    TheMachine().BreakChecking = enabled;
}

void Halt(int status) {
    TheHost().ProgramEnding(TheMachine(), status);
    throw ProgramHalt{status};
}
