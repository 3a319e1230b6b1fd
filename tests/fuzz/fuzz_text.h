#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Turns fuzzer bytes into a field text. Bytes stand for themselves (Latin-1),
// except 0xC0-0xFF, which become Cyrillic letters, and 0x80-0x8F, which become
// surrogates, so the text can hold everything a pasted field can.
inline std::u16string FuzzText(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  text.reserve(size);
  for (std::size_t i = 0; i < size; ++i) {
    const char16_t byte = data[i];
    if (byte >= 0xC0) {
      text += static_cast<char16_t>(0x0410 + (byte - 0xC0));
    } else if (byte >= 0x80 && byte < 0x90) {
      text += static_cast<char16_t>(0xD800 + (byte - 0x80) * 0x100);
    } else {
      text += byte;
    }
  }
  return text;
}
