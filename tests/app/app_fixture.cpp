#include "tests/app/app_fixture.h"

#include <random>

namespace app_test {

std::string Incompressible(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

AppTest::AppTest() {
  services_ = drives_.services();
  services_.loop = &loop_;
  MakeForm(drives_.settings());
}

AppTest::~AppTest() {
  form_.reset();
  app::Form1 = nullptr;
}

void AppTest::MakeForm(const platform::Settings& settings) {
  form_.reset();
  closed_ = false;
  form_ = std::make_unique<app::TForm1>(services_, settings);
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
