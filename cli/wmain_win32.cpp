// bck's entry on Windows: the arguments arrive in UTF-16 and go on in UTF-8,
// the encoding of every text the command line handles; the console shows
// UTF-8 and the progress bar's control sequences.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

int BckMain(int argc, char** argv);

int wmain(int argc, wchar_t** wargv) {
  SetConsoleOutputCP(CP_UTF8);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(err, &mode)) SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(platform::win32::WideToUtf8(wargv[i]));
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return BckMain(argc, argv.data());
}
