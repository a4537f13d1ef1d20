// The characters the grid may write and their bytes: those the user's locale writes in one cell
// (Host::OneCellCharacter), asked once for every character the grid can use.
#pragma once

#include <array>
#include <string>
#include <unordered_map>

namespace murvex {

class Host;

class CellAlphabet {
 public:
  // UTF-8, every character one cell wide.
  CellAlphabet() = default;
  // What the host's locale says.
  explicit CellAlphabet(Host& host);

  bool Has(char32_t character) const;
  // Appends the bytes of `character`; a '?' where it cannot be written, as the C library writes
  // what a codeset lacks.
  void Append(std::string& out, char32_t character) const;

 private:
  bool any_ = true;  // every character, in UTF-8
  std::unordered_map<char32_t, std::string> bytes_;
  // The bytes of the characters below 128 as bytes_ has them, looked up without a hash: most cells
  // of a grid are blanks.
  std::array<std::string, 128> ascii_{};
};

}  // namespace murvex
