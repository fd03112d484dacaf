// What the settings file means on every host: [Names] (the code page of
// names) and [Aliases] (the directories of the database aliases). Each host
// reads the file by its own means and adds what is its own.
#ifndef VASTOR_PLATFORM_SETTINGS_RULES_H_
#define VASTOR_PLATFORM_SETTINGS_RULES_H_

#include <cstdio>
#include <optional>
#include <string>

#include "platform/settings.h"

namespace platform {

// Applies name=value of a [Names] or [Aliases] section to settings: the
// problem in words, "" when there is none; nullopt when the section is
// neither of them.
std::optional<std::string> ApplySharedSetting(Settings& settings, const std::string& section,
                                              const std::string& name, const std::string& value);
// The whole text of the settings file open as file (named path in messages);
// raises SettingsError when it cannot be read, is above 1 MiB or is not text.
std::string ReadSettingsText(std::FILE* file, const std::string& path);
// The upper-case letter of a one-letter text; nullopt for anything else.
std::optional<char> DriveLetter(const std::string& text);
// Equal without regard to the case of ASCII letters.
bool SameAscii(const std::string& a, const std::string& b);

}  // namespace platform

#endif  // VASTOR_PLATFORM_SETTINGS_RULES_H_
