/*
 * Replaces the main window for each test and drops the controls object before the form it was
 * built on, both here and on destruction. Form1 and dgWorking are set only once the new form
 * exists.
 */
#include "tests/app/app_fixture.h"

namespace app_test {

AppTest::AppTest() {
  services_ = drives_.services();
  services_.loop = &loop_;
  MakeForm(drives_.settings());
}

AppTest::~AppTest() {
  controls_.reset();
  form_.reset();
  app::Form1 = nullptr;
}

void AppTest::MakeForm(const platform::Settings& settings) {
  controls_.reset();
  form_.reset();
  // Cleared after the old form is gone, so Closed() speaks of the new window alone.
  closed_ = false;
  form_ = std::make_unique<app::TForm1>(services_, settings);
  controls_ = std::make_unique<FormControls>(*form_);
  app::Form1 = form_.get();
  app::dgWorking = new app::TdgWorking(form_.get());
  QObject::connect(form_.get(), &app::TForm1::closed, [this] { closed_ = true; });
  form_->show();
}

void AppTest::MakeForm(const platform::Services& services) {
  services_ = services;
  MakeForm(drives_.settings());
}

std::vector<std::string> AppTest::BoxTexts() {
  std::vector<std::string> texts;
  for (const platform::ShownBox& box : drives_.boxes().Shown()) texts.push_back(box.text);
  return texts;
}

}  // namespace app_test
