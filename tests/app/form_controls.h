// The controls of a main window, found by their names in its definition:
// the window keeps its generated form to itself.
#ifndef VASTOR_TESTS_APP_FORM_CONTROLS_H_
#define VASTOR_TESTS_APP_FORM_CONTROLS_H_

#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include "app/directory_edit.h"
#include "app/radio_group.h"

namespace app_test {

struct FormControls {
  // Throws std::logic_error when form lacks one of them.
  explicit FormControls(QWidget& form);

  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QWidget* TabSheet2;
  app::TRadioGroup* RadioGroup1;
  QPushButton* btZaloha;
  app::TDirectoryEdit* DirectoryEdit1;
  app::TRadioGroup* rgTyp;
  app::TRadioGroup* RadioGroup2;
  QPushButton* btRestore;
  app::TDirectoryEdit* DirectoryEdit2;
};

}  // namespace app_test

#endif  // VASTOR_TESTS_APP_FORM_CONTROLS_H_
