/*
 * Finds the main window's controls once, by name and type, and hands them to the tests as plain
 * pointers that the window still owns.
 */
#include "tests/app/form_controls.h"

#include <stdexcept>
#include <string>

namespace app_test {
namespace {

// A control of another class under the same name counts as missing too. Throwing names the
// control, where a null pointer would crash some later test line.
template <class T>
T* Find(QWidget& form, const char* name) {
  T* control = form.findChild<T*>(name);
  if (control == nullptr) throw std::logic_error(std::string("the window has no ") + name);
  return control;
}

}  // namespace

FormControls::FormControls(QWidget& form)
    : PageControl1(Find<QTabWidget>(form, "PageControl1")),
      TabSheet1(Find<QWidget>(form, "TabSheet1")),
      TabSheet2(Find<QWidget>(form, "TabSheet2")),
      RadioGroup1(Find<app::TRadioGroup>(form, "RadioGroup1")),
      btZaloha(Find<QPushButton>(form, "btZaloha")),
      DirectoryEdit1(Find<app::TDirectoryEdit>(form, "DirectoryEdit1")),
      rgTyp(Find<app::TRadioGroup>(form, "rgTyp")),
      RadioGroup2(Find<app::TRadioGroup>(form, "RadioGroup2")),
      btRestore(Find<QPushButton>(form, "btRestore")),
      DirectoryEdit2(Find<app::TDirectoryEdit>(form, "DirectoryEdit2")) {}

}  // namespace app_test
