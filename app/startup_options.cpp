/*
 * Turns the command line and the environment into a Startup that tells the caller whether to go on
 * to the windows. The arguments are read first, and a display is looked for only when none of them
 * asked for a text, so --help and --version also work without a graphical session. Nothing is
 * printed here: the text, its stream and the exit status go back in the result.
 */
#include "app/startup_options.h"

#include <string_view>

#include "app/application.h"
#include "engine/backup_file.h"
#include "vastor/version.h"

namespace app {
namespace {

// A variable that is set but empty counts as not set, so "DISPLAY=" does not pass for a display.
bool IsSet(const std::function<const char*(const char*)>& environment, const char* name) {
  const char* value = environment(name);
  return value != nullptr && *value != '\0';
}

// Whether Qt can open a window here: a platform chosen on the command line or
// in QT_QPA_PLATFORM, or an X11 or Wayland display. Windows always has one.
bool HasDisplay(int argc, const char* const* argv,
                const std::function<const char*(const char*)>& environment) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  (void)environment;
  return true;
#else
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-platform" || arg == "--platform") return true;
  }
  return IsSet(environment, "QT_QPA_PLATFORM") || IsSet(environment, "DISPLAY") ||
         IsSet(environment, "WAYLAND_DISPLAY");
#endif
}

std::string HelpText() {
  return std::string("Použitie: ") + kProgramName +
         " [--help] [--version]\n"
         "Zálohuje a obnovuje súbory tabuliek Vastoru (Data a Ciselniky) na diskety\n"
         "alebo do adresára. Pracuje v okne; na príkazovom riadku zálohuje a obnovuje\n"
         "program bck (bck --help).\n"
         "Nastavenia: $VASTOR_BACKUP_CONFIG, inak $XDG_CONFIG_HOME/vastor-backup/vastor.ini.\n";
}

}  // namespace

Startup ReadStartup(int argc, const char* const* argv,
                    const std::function<const char*(const char*)>& environment) {
  Startup startup;
  // The first of these words decides: "--version --help" gives the version. Other arguments are
  // passed over without complaint.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      startup.run = false;
      startup.text = HelpText();
      return startup;
    }
    if (arg == "--version") {
      startup.run = false;
      startup.text = std::string(kProgramName) + " " + VASTOR_VERSION + " (archívy verzie " +
                     engine::TBackupFile::kVersion + ")\n";
      return startup;
    }
  }
  // Startup's defaults mean "run", so a display that is found leaves the result as it was built.
  if (!HasDisplay(argc, argv, environment)) {
    startup.run = false;
    startup.exit_status = 1;
    startup.to_error = true;
    startup.text = std::string(kProgramName) +
                   ": program pracuje v okne a potrebuje grafické prostredie, ale premenná "
                   "DISPLAY ani WAYLAND_DISPLAY nie je nastavená.\n"
                   "Na príkazovom riadku zálohuje a obnovuje program bck (bck --help).\n";
  }
  return startup;
}

}  // namespace app
