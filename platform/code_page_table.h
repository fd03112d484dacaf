// Where a code page's bytes get their characters: the host's converter
// (iconv on POSIX, the Win32 conversion calls on Windows).
#ifndef VASTOR_PLATFORM_CODE_PAGE_TABLE_H_
#define VASTOR_PLATFORM_CODE_PAGE_TABLE_H_

namespace platform {

// Fills table[b] with the code point of byte b, or no_character when b has
// none; throws std::invalid_argument when the host does not know the code
// page or it is not a single-byte one.
void ReadCodePageTable(int number, char32_t no_character, char32_t* table);

}  // namespace platform

#endif  // VASTOR_PLATFORM_CODE_PAGE_TABLE_H_
