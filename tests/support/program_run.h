// Runs the whole program in-process on a scripted host, as the real entry point does.
#pragma once

#include <string>

#include "platform/console/text_console.h"
#include "platform/seams/screen_view.h"
#include "support/scripted_host.h"

namespace murvex::testing {

struct ProgramResult {
  int exit_code = -1;
  TextScreen screen;  // the text screen as the program left it
};

// `tail` is the DOS command tail. Without a view the screen exists in memory only; with
// `screen_unseen` as well, as the real program runs without a view or a snapshot, not even there.
ProgramResult RunMurvex(ScriptedHost& host, const std::string& tail, ScreenView* view = nullptr,
                        const std::string& snapshot_path = {}, bool screen_unseen = false);
// The same, as --watch runs it.
ProgramResult RunMurvexWatching(ScriptedHost& host, const std::string& tail,
                                ScreenView* view = nullptr);

// A host whose current drive holds the example disk of 1,457,664 bytes with 1,213,952 free, whose
// clock stands at 10:15:40 on Wednesday, 7 October 2026, and with a key already typed.
ScriptedHost ExampleHost();

// The text of a row of the screen, 1-based, trailing blanks kept.
std::string RowText(const TextScreen& screen, int row);

}  // namespace murvex::testing
