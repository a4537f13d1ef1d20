/*
 * Turns the parameters into a scheme, a drive number and an optional pause for changing disks,
 * which happens during parsing and so before QueryDisk asks the drive.
 */
#include "flow/command_line.h"

#include <string>

#include "flow/color_scheme.h"
#include "platform/console/text_console.h"
#include "platform/dos/command_tail.h"
#include "platform/keyboard/keyboard.h"

namespace murvex {

uint16_t DriveNumber = 0;

void ParseCommandLine() {
  for (int i = 1; i <= ParamCount(); ++i) {
    const std::string parameter = ParamStr(i);
    if (parameter == "/m" || parameter == "/M") InstallScheme(MonoScheme);
    if (parameter == "/w" || parameter == "/W") PromptForDisk();
    // Every parameter, switches included, may select a drive by its first letter.
    char first = parameter[0];
    if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 'a' + 'A');
    // The last match wins: "a: E" gives 1, then 5; "/m" starts with a slash and changes nothing.
    if (first >= 'A' && first <= 'E') DriveNumber = static_cast<uint16_t>(first - 'A' + 1);
  }
}

void PromptForDisk() {
  ClrScr();
  TextColor(7);
  GotoXY(20, 10);
  Write("Insert disk and hit any key");
  while (!KeyPressed()) {
  }
  // Takes the key, which would otherwise end WaitForKey at once.
  ReadKey();
  ClrScr();
}

}  // namespace murvex
