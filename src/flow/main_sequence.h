#pragma once

namespace murvex {

// The whole program, from the start time to the exit report; ends through Halt.
void RunMainSequence();

}  // namespace murvex
