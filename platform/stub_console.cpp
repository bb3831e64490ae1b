// STUB: placeholder so the skeleton links. Replaced by the console services.
#include "platform/console.h"
#include "platform/host.h"

bool KeyPressed() { return false; }
std::uint8_t ReadKey() { return 27; }
void Sound(unsigned) {}
void NoSound() {}
void Delay(unsigned) {}
void TextMode(int) {}
void TextColor(int) {}
void Write(std::string_view) {}
void WriteLn(std::string_view) {}
void CheckBreak(bool) {}
void Halt(int status) { throw ProgramHalt{status}; }
