// The tests run inside the program's application object, with its texts and
// style, on Qt's offscreen platform unless another is chosen.
#include <gtest/gtest.h>

#include "app/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  app::VastorApplication application(argc, argv);
  app::SetUpTextsAndStyle();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
