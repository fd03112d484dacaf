#include "cli/console_progress.h"

#include <cstdio>

#include "cli/stop_signals.h"
#include "platform/console.h"

namespace cli {
namespace {

constexpr int kBarWidth = 20;

// The last columns of a UTF-8 text, cut at a character boundary, with "..."
// in front when cut: the end of a path says most.
std::string Tail(const std::string& text, int columns) {
  int count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  if (count <= columns) return text;
  int skip = count - columns + 3;
  size_t at = 0;
  while (at < text.size() && (skip > 0 || (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) --skip;
    ++at;
  }
  return "..." + text.substr(at);
}

}  // namespace

bool ConsoleProgress::StderrIsTerminal() { return platform::StderrIsTerminal(); }

void ConsoleProgress::Show(int percent, const std::function<std::string()>& file) {
  if (!enabled_ || (!limiter_.Due() && percent < 100)) return;
  if (percent < 0) {
    const int room = platform::TerminalColumns() - 1;
    std::fprintf(stderr, "\r%s\033[K", room > 3 ? Tail(file(), room).c_str() : "");
    std::fflush(stderr);
    line_open_ = true;
    return;
  }
  const int filled = percent * kBarWidth / 100;
  const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '-');
  // "\r[bar] 100% " takes kBarWidth + 8 columns; keep one free for the cursor.
  const int room = platform::TerminalColumns() - kBarWidth - 9;
  const std::string name = room > 3 ? Tail(file(), room) : std::string();
  std::fprintf(stderr, "\r[%s] %3d%% %s\033[K", bar.c_str(), percent, name.c_str());
  std::fflush(stderr);
  line_open_ = true;
}

void ConsoleProgress::EndLine() {
  if (!line_open_) return;
  std::fputc('\n', stderr);
  std::fflush(stderr);
  line_open_ = false;
}

platform::BoxResult ProgressSafeBoxes::Show(const std::string& text, const std::string& caption,
                                            platform::BoxIcon icon, platform::BoxButtons buttons) {
  progress_.EndLine();
  // A stop asked for before the question: no one is to be kept waiting.
  if (StopFlag()->load()) {
    return platform::ClosedAnswer(buttons);
  }
  return boxes_.Show(text, caption, icon, buttons);
}

}  // namespace cli
