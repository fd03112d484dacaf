/*
 * Starts bck.exe once a call, waits for it to end and hands back its exit status with what it
 * wrote. The three standard streams are files in the caller's folder, not pipes, so the child
 * cannot block on a full pipe while the caller only waits. Their names are fixed, so two runs must
 * not use one folder at the same time.
 */
#include "tests/cli/win32/bck_process.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/win32/wide_text.h"

namespace bck_test {
namespace {

namespace fs = std::filesystem;

fs::path BckPath() {
  wchar_t self[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  // A path too long for the buffer is cut and MAX_PATH returned, so that value counts as failure
  // too.
  if (n == 0 || n == MAX_PATH) throw std::runtime_error("the test program has no path");
  return fs::path(std::wstring(self, n)).parent_path() / L"bck.exe";
}

// One argument quoted as the C runtime splits a command line: backslashes
// are literal unless they precede a quote.
std::wstring Quote(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // A run of n backslashes before a quote becomes 2n + 1, the last one escaping the quote: one
    // becomes three. Before any other character the run stays as it was.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // The closing quote follows, so trailing backslashes are doubled; otherwise the last would
  // escape it and the argument would run on into the next.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

HANDLE Inheritable(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  const HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
  return handle;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

BckResult RunBck(const std::string& folder, const std::vector<std::string>& args,
                 const std::string& stdin_text) {
  const fs::path dir = platform::win32::Utf8ToWide(folder);
  std::ofstream(dir / "stdin.txt", std::ios::binary) << stdin_text;
  const fs::path settings = dir / "settings.ini";
  // Settings already in the folder are kept, so a test can put its own there before the run.
  if (!fs::exists(settings))
    std::ofstream(settings, std::ios::binary) << "[Names]\nCodePage=1250\n";

  std::wstring command = Quote(BckPath().wstring());
  for (const std::string& arg : args) command += L" " + Quote(platform::win32::Utf8ToWide(arg));
  const HANDLE in = Inheritable(dir / "stdin.txt", GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = Inheritable(dir / "stdout.txt", GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE err = Inheritable(dir / "stderr.txt", GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  SetEnvironmentVariableW(L"VASTOR_BACKUP_CONFIG", settings.c_str());
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, hence the mutable buffer. The null environment
  // passes on this process's own, with the variable just set.
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  // The child holds its own inherited handles; these are closed before the check so that a failed
  // start leaks none.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  BckResult result;
  if (!started) return result;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  result.status = static_cast<int>(status);
  result.out = ReadAll(dir / "stdout.txt");
  result.err = ReadAll(dir / "stderr.txt");
  return result;
}

}  // namespace bck_test
