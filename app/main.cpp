// vastor-backup: backs up and restores the table files of Vastor.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "app/application.h"
#include "app/data_directory_lock.h"
#include "app/data_set_locator.h"
#include "app/main_window.h"
#include "app/qt_message_boxes.h"
#include "app/startup_options.h"
#include "app/working_dialog.h"
#include "engine/lzrw1kh/lzrw1kh_module.h"
#include "platform/code_page.h"
#include "platform/services.h"
#include "platform/settings.h"

// Each stage needs the ones before it, and a failure in the codec, the settings or the directory
// lock ends the program with status 1. The locals are destroyed in reverse order, so the form goes
// before the lock, the file system, the boxes and the application it works with.
int main(int argc, char** argv) {
  const app::Startup startup = app::ReadStartup(
      argc, argv, [](const char* name) { return static_cast<const char*>(std::getenv(name)); });
  if (!startup.run) {
    std::fputs(startup.text.c_str(), startup.to_error ? stderr : stdout);
    return startup.exit_status;
  }

  // The codec module starts first; without it the program does not start.
  std::unique_ptr<engine::lzrw1kh::ScopedModule> codec;
  // No QApplication exists yet, so a failure here can only be told on stderr, not in a box.
  try {
    codec = std::make_unique<engine::lzrw1kh::ScopedModule>();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", app::kProgramName, error.what());
    return 1;
  }

  app::VastorApplication application(argc, argv);
  QCoreApplication::setApplicationName(app::kProgramName);
  // The program ends when its main window closes, whatever else is open.
  QApplication::setQuitOnLastWindowClosed(false);
  // A missing translation is only reported; the program goes on.
  if (!app::SetUpTextsAndStyle()) {
    std::fprintf(stderr, "%s: Qt's Slovak translation is missing; some texts stay English\n",
                 app::kProgramName);
  }

  app::QtMessageBoxes boxes(app::kProgramName);
  platform::Settings settings;
  std::unique_ptr<platform::FileSystem> file_system;
  try {
    settings = platform::Settings::Load(platform::Settings::DefaultPath());
    file_system = platform::NewHostFileSystem(settings);
  } catch (const std::exception& error) {
    boxes.Show(error.what(), boxes.ApplicationTitle(), platform::BoxIcon::kError,
               platform::BoxButtons::kOk);
    return 1;
  }
  const app::DataSetLocator locator(*file_system, settings);
  std::unique_ptr<platform::FileLock> data_directory_lock;
  // The lock belongs to a local of main, so it is held until the program ends.
  if (!app::LockDataDirectory(*file_system, boxes, locator, data_directory_lock)) return 1;
  app::QtEventLoop event_loop;
  const platform::Services services{file_system.get(), &boxes, &event_loop};
  platform::SetDefaultServices(services);

  auto form = std::make_unique<app::TForm1>(services, settings);
  app::Form1 = form.get();
  // Made before the window can start a job, because the form's progress handlers use dgWorking
  // without a null check.
  app::dgWorking = new app::TdgWorking(form.get());
  // Queued, so that quit runs from the event loop. A window closed before exec() starts would
  // otherwise call quit with no loop to end, and exec() would then run on.
  QObject::connect(form.get(), &app::TForm1::closed, &application, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  form->show();
  form->FinishInterruptedRestore();
  return application.exec();
}
