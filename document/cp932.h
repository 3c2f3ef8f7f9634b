#pragma once

#include <string>
#include <string_view>

// Texts are UTF-8 inside the program and code page 932 in ".net" files.
// ASCII passes through unchanged without touching the converter.

// False when `cp932` holds bytes that are not code page 932 text.
bool Cp932ToUtf8(std::string_view cp932, std::string* utf8);

// False when the text holds a character that code page 932 cannot store so
// that it reads back unchanged (an emoji, or a sign the code page folds into
// another one, such as the yen sign into the backslash).
bool Utf8ToCp932(std::string_view utf8, std::string* cp932);

// UTF-16LE code units to UTF-8; false for an unpaired surrogate.
bool Utf16ToUtf8(std::u16string_view utf16, std::string* utf8);

// UTF-8 to UTF-16; malformed UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
