#pragma once

namespace murvex {

// Keeps the clock running until a key is waiting, then takes one character.
void WaitForKey();

}  // namespace murvex
