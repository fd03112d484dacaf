// A main window on a pair of test drives: C: and A: in a temporary folder,
// boxes answered by ScriptedMessageBoxes, the engine letting Qt process its
// events as in the program. Form1 and dgWorking are set as at program start.
// The tests of the jobs themselves need no window (jobs_fixture.h).
#ifndef VASTOR_TESTS_APP_APP_FIXTURE_H_
#define VASTOR_TESTS_APP_APP_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/qt_message_boxes.h"
#include "app/working_dialog.h"
#include "platform/scripted_message_boxes.h"
#include "tests/app/form_controls.h"
#include "tests/app/test_tables.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace app_test {

class AppTest : public ::testing::Test {
 protected:
  AppTest();
  ~AppTest() override;

  platform::FileSystem& fs() { return *services_.fs; }
  platform::ScriptedMessageBoxes& boxes() { return drives_.boxes(); }
  app::TForm1& form() { return *form_; }
  // The window's controls.
  FormControls& controls() { return *controls_; }

  // A new main window on these services and settings (the drives' own by
  // default), shown.
  void MakeForm(const platform::Settings& settings);
  void MakeForm(const platform::Services& services);
  // The texts of the boxes shown so far, in order.
  std::vector<std::string> BoxTexts();
  // The main window has closed (the program would end).
  bool Closed() const { return closed_; }

  test_support::TestDrives drives_;
  app::QtEventLoop loop_;
  platform::Services services_;
  std::unique_ptr<app::TForm1> form_;
  std::unique_ptr<FormControls> controls_;
  bool closed_ = false;
};

}  // namespace app_test

#endif  // VASTOR_TESTS_APP_APP_FIXTURE_H_
