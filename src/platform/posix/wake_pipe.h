// A self-pipe: a signal handler writes a byte, so that a wait in poll wakes for the signal even
// when it arrives just before the wait begins.
#pragma once

namespace murvex {

// Makes the pipe, once; both ends close on exec and never block. False when it cannot be made
// (the waits then still wake for a signal that arrives during them, as poll is interrupted).
bool OpenWakePipe();
// The end to poll for reading; -1 before OpenWakePipe.
int WakeFd();
// Async-signal-safe: wakes the current or next wait.
void WakeFromSignal();
// Takes every byte written so far, so that the next wait sleeps again.
void DrainWake();

}  // namespace murvex
