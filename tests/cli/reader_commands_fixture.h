// bck restore, list and test run as the built program on test drives.
#ifndef VASTOR_TESTS_CLI_READER_COMMANDS_FIXTURE_H_
#define VASTOR_TESTS_CLI_READER_COMMANDS_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bck_runner.h"
#include "tests/engine/reader/archive_bytes.h"
#include "tests/support/test_drives.h"

namespace bck_test {

class ReaderCommandsTest : public testing::Test {
 protected:
  // bck <command> with C: and A: mapped to the test drives, then args.
  BckResult Bck(const std::string& command, std::vector<std::string> args,
                const std::string& stdin_text = "") {
    std::vector<std::string> all = {command, "--drive", "C=" + drives_.HostPath("C:\\"), "--drive",
                                    "A=" + drives_.HostPath("A:\\")};
    all.insert(all.end(), args.begin(), args.end());
    return bck_.Run(all, stdin_text);
  }
  void Put(const std::string& path, const testing_support::Bytes& bytes) {
    drives_.WriteFile(path, testing_support::AsString(bytes));
  }

  test_support::TestDrives drives_;
  BckRunner bck_{drives_.Root()};
};

}  // namespace bck_test

#endif  // VASTOR_TESTS_CLI_READER_COMMANDS_FIXTURE_H_
