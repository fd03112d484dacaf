// The application object. No exception may cross Qt's event loop: every
// handler runs through RunGuarded (guarded_run.h), and the application
// object catches whatever still reaches it while it delivers an event.
#ifndef VASTOR_APP_APPLICATION_H_
#define VASTOR_APP_APPLICATION_H_

#include <QApplication>

namespace app {

// The program's name: the application's title where a box shows it.
inline constexpr char kProgramName[] = "vastor-backup";

// What every window of the program shares, for the program and its tests
// alike: Slovak texts (InstallSlovakTexts) and the focus cue of FocusStyle.
// Call once, after the application object exists; false when Qt's Slovak
// translation was not found.
bool SetUpTextsAndStyle();

class VastorApplication : public QApplication {
 public:
  VastorApplication(int& argc, char** argv);
  // Delivers the event; an exception that leaves a receiver is shown with
  // the default services' boxes and the event counts as not handled.
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace app

#endif  // VASTOR_APP_APPLICATION_H_
