// The framework's part in error handling: an exception that leaves an event
// handler is shown in the standard error box and the program goes on with
// its event loop. No exception may cross Qt's event loop, so every handler
// runs through RunGuarded, and the application object catches whatever still
// reaches it while it delivers an event.
#ifndef VASTOR_APP_APPLICATION_H_
#define VASTOR_APP_APPLICATION_H_

#include <QApplication>
#include <exception>
#include <functional>

#include "platform/message_boxes.h"

namespace app {

// The program's name: the application's title where a box shows it.
inline constexpr char kProgramName[] = "vastor-backup";

// The standard error box: the exception's message (ANSI, shown in UTF-8, a
// full stop added unless it ends in one or in another character that sorts
// before it) with the application's title, the error icon and an OK button.
void ShowException(platform::MessageBoxes& boxes, const std::exception& error);

// What every window of the program shares, for the program and its tests
// alike: Slovak texts (InstallSlovakTexts) and the focus cue of FocusStyle.
// Call once, after the application object exists; false when Qt's Slovak
// translation was not found.
bool SetUpTextsAndStyle();

// Runs handler; an exception that leaves it is shown by ShowException.
// Returns false when that happened.
bool RunGuarded(platform::MessageBoxes& boxes, const std::function<void()>& handler);

class VastorApplication : public QApplication {
 public:
  VastorApplication(int& argc, char** argv);
  // Delivers the event; an exception that leaves a receiver is shown with
  // the default services' boxes and the event counts as not handled.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace app

#endif  // VASTOR_APP_APPLICATION_H_
