// The PC keyboard's extended keys and the scan codes they deliver after a 0 character: one table
// for every source of keys (the terminal's escape sequences, the window's key events).
#pragma once

#include <cstdint>
#include <string>

namespace murvex {

enum class PcKey : uint8_t {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  ShiftTab,
};

struct PcModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The scan code of `key` with `modifiers`. The PC gives one code per key: Alt wins over Ctrl, Ctrl
// over Shift, as its keyboard did; Shift changes no cursor key's code.
uint8_t PcScanCode(PcKey key, PcModifiers modifiers);

// The two characters an extended key delivers: 0, then its scan code.
std::string PcExtendedCharacters(uint8_t scan_code);

}  // namespace murvex
