// The multiplexer the environment names, where it can be asked.
#pragma once

#include <memory>

#include "platform/seams/multiplexer.h"
#include "platform/terminal/terminal_environment.h"

namespace murvex {

// The multiplexer that may stand between the program and the terminal: tmux, asked through the
// server TMUX names. Where TMUX names none (unset, or not passed on over ssh) tmux can still be
// in between, as the terminal's answers tell: then only its passthrough is known, and its pane
// is never known. Whether it is in between at all is the profile's to say.
std::unique_ptr<Multiplexer> OpenMultiplexer(const TerminalEnvironment& environment);

}  // namespace murvex
