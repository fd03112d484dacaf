// The tree a restore writes below: folders made and entered without
// following a link, files made and put in place in them, names matched
// without regard to case as everywhere on the drives.
#include "platform/target_tree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/file_system.h"
#include "tests/support/status_assertions.h"
#include "tests/support/test_drives.h"

namespace {

using namespace platform;

class TargetTreeTest : public ::testing::Test {
 protected:
  FileSystem& fs() { return drives_.fs(); }

  // Makes a file through a tree, as a restore does, and gives its bytes.
  static void Put(TargetTree& tree, const std::string& path, const std::string& bytes) {
    ASSERT_OK(tree.ForceDirectories(ExtractDir(path)));
    std::string temp;
    std::unique_ptr<FileStream> stream = tree.OpenTempFile(ExtractDir(path), "~vst", temp);
    ASSERT_NE(stream, nullptr) << path;
    ASSERT_EQ(stream->Write(bytes.data(), static_cast<int64_t>(bytes.size())),
              static_cast<int64_t>(bytes.size()));
    stream.reset();
    ASSERT_OK(tree.ReplaceFile(temp, path));
  }
  static std::string ExtractDir(const std::string& path) {
    return path.substr(0, path.rfind('\\'));
  }

  test_support::TestDrives drives_;
};

// A file system's own tree, whichever walk it has.
TEST_F(TargetTreeTest, MakesFoldersAndPutsFilesInPlace) {
  ASSERT_OK(fs().ForceDirectories("C:\\T\\Data"));
  drives_.WriteFile("C:\\T\\Data\\A.DB", "previous");
  std::unique_ptr<TargetTree> tree = fs().OpenTargetTree("C:\\T");
  ASSERT_NE(tree, nullptr);
  ASSERT_OK(tree->ForceDirectories("C:\\T\\data\\sub\\deeper"));
  EXPECT_TRUE(fs().DirectoryExists("C:\\T\\Data\\sub\\deeper"));
  EXPECT_EQ(tree->GetAttributes("C:\\t\\DATA\\a.db") & (kFaDirectory | kFaReadOnly), 0);
  EXPECT_EQ(tree->GetAttributes("C:\\T\\Data\\sub") & kFaDirectory, kFaDirectory);
  EXPECT_EQ(tree->GetAttributes("C:\\T\\Data\\none.db"), -1);
  // The existing spelling takes the new file.
  Put(*tree, "C:\\T\\data\\a.db", "restored");
  Put(*tree, "C:\\T\\Data\\sub\\deeper\\b.db", "b");
  const std::vector<SearchRec> found = fs().FindFiles("C:\\T\\Data\\*.*", kFaAnyFile);
  std::set<std::string> names;
  for (const SearchRec& rec : found) names.insert(rec.Name);
  EXPECT_EQ(names, (std::set<std::string>{"A.DB", "sub"}));
  EXPECT_EQ(drives_.ReadFile("C:\\T\\Data\\A.DB"), "restored");
  EXPECT_EQ(drives_.ReadFile("C:\\T\\Data\\sub\\deeper\\b.db"), "b");
  // Nothing outside the tree goes through it.
  EXPECT_EQ(tree->ForceDirectories("C:\\Other\\x").code(), kErrorInvalidParameter);
  EXPECT_FALSE(fs().DirectoryExists("C:\\Other"));
  EXPECT_EQ(fs().OpenTargetTree("C:\\Missing"), nullptr);
}

TEST_F(TargetTreeTest, ReadOnlyFileAndDirectoryAreNotReplaced) {
  ASSERT_OK(fs().ForceDirectories("C:\\T\\dir.db"));
  drives_.WriteFile("C:\\T\\ro.db", "kept");
  ASSERT_OK(fs().SetAttributes("C:\\T\\ro.db", kFaReadOnly));
  std::unique_ptr<TargetTree> tree = fs().OpenTargetTree("C:\\T");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetAttributes("C:\\T\\ro.db") & kFaReadOnly, kFaReadOnly);
  for (const char* target : {"C:\\T\\ro.db", "C:\\T\\dir.db"}) {
    std::string temp;
    ASSERT_NE(tree->OpenTempFile("C:\\T", "~vst", temp), nullptr);
    EXPECT_EQ(tree->ReplaceFile(temp, target).code(), kErrorAccessDenied) << target;
    EXPECT_OK(tree->DeleteFile(temp));
  }
  EXPECT_EQ(drives_.ReadFile("C:\\T\\ro.db"), "kept");
  const std::vector<SearchRec> left = fs().FindFiles("C:\\T\\~vst*", kFaAnyFile);
  EXPECT_TRUE(left.empty());
}

// The walk through path calls, for file systems without one of their own:
// a folder that the file system calls a link is not entered.
TEST_F(TargetTreeTest, PathTreeRefusesALinkOnTheWayNamingIt) {
  ASSERT_OK(fs().ForceDirectories("C:\\T\\x\\link"));
  PathTargetTree tree(fs(), "C:\\T", [](const std::string& folder) {
    return folder == "C:\\T\\x\\link" || folder == "C:\\T\\x\\LINK";
  });
  ASSERT_OK(tree.ForceDirectories("C:\\T\\x\\made"));
  EXPECT_TRUE(fs().DirectoryExists("C:\\T\\x\\made"));
  const Status refused = tree.ForceDirectories("C:\\T\\x\\LINK\\below");
  EXPECT_EQ(refused.code(), kErrorStoppedOnLink);
  EXPECT_EQ(LinkNamedBy(refused), "C:\\T\\x\\LINK");
  EXPECT_FALSE(fs().DirectoryExists("C:\\T\\x\\link\\below"));
  std::string temp;
  EXPECT_EQ(tree.OpenTempFile("C:\\T\\x\\link", "~vst", temp), nullptr);
  EXPECT_EQ(temp, "");
  EXPECT_EQ(tree.GetAttributes("C:\\T\\x\\link\\a.db"), -1);
}

#ifndef _WIN32
// The walk with descriptors: a link at any point of the way is refused,
// and a folder held open that is removed meanwhile is walked to again.
TEST_F(TargetTreeTest, DescriptorWalkRefusesLinksAndWalksAgainToARemovedFolder) {
  namespace sfs = std::filesystem;
  const std::string host = drives_.HostPath("C:\\T");
  sfs::create_directories(host + "/x");
  sfs::create_directories(drives_.HostPath("C:\\Elsewhere"));
  sfs::create_directory_symlink(drives_.HostPath("C:\\Elsewhere"), host + "/x/Link");
  std::unique_ptr<TargetTree> tree = fs().OpenTargetTree("C:\\T");
  ASSERT_NE(tree, nullptr);
  const Status refused = tree->ForceDirectories("C:\\T\\x\\link\\below");
  EXPECT_EQ(refused.code(), kErrorStoppedOnLink);
  EXPECT_EQ(LinkNamedBy(refused), "C:\\T\\x\\Link");
  EXPECT_EQ(tree->GetAttributes("C:\\T\\x\\link"), kFaSymLink);
  EXPECT_TRUE(sfs::is_empty(drives_.HostPath("C:\\Elsewhere")));

  Put(*tree, "C:\\T\\x\\sub\\a.db", "a");
  sfs::remove_all(host + "/x/sub");
  ASSERT_OK(tree->ForceDirectories("C:\\T\\x\\sub"));
  Put(*tree, "C:\\T\\x\\sub\\b.db", "b");
  EXPECT_EQ(drives_.ReadFile("C:\\T\\x\\sub\\b.db"), "b");
  // More folders than are held open at once.
  for (int i = 0; i < 150; ++i) {
    Put(*tree, "C:\\T\\many\\f" + std::to_string(i) + "\\c.db", std::to_string(i));
  }
  EXPECT_EQ(drives_.ReadFile("C:\\T\\many\\f149\\c.db"), "149");
}

// A name missing in its exact spelling is found in another one the folder
// has, whether it was there before the tree looked or made by the tree;
// once removed, by the tree or by someone else, it is found no more.
TEST_F(TargetTreeTest, DescriptorWalkFindsOtherSpellingsTheFolderHasNow) {
  namespace sfs = std::filesystem;
  const std::string host = drives_.HostPath("C:\\T");
  sfs::create_directories(host);
  // Two spellings of one name: the first in the directory's order wins.
  drives_.WriteFile("C:\\T\\ab.db", "lower");
  std::ofstream(host + "/AB.db") << "upper";
  drives_.WriteFile("C:\\T\\gone.db", "gone");
  std::unique_ptr<TargetTree> tree = fs().OpenTargetTree("C:\\T");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetAttributes("C:\\T\\none.db"), -1);
  ASSERT_OK(tree->DeleteFile("C:\\T\\Ab.DB"));
  EXPECT_FALSE(sfs::exists(host + "/AB.db"));
  EXPECT_TRUE(sfs::exists(host + "/ab.db"));
  EXPECT_EQ(tree->GetAttributes("C:\\T\\aB.db"), 0);

  // Made by the tree after the folder was read.
  Put(*tree, "C:\\T\\Mixed.db", "first");
  EXPECT_EQ(tree->GetAttributes("C:\\T\\MIXED.DB"), 0);
  Put(*tree, "C:\\T\\mixed.DB", "second");
  EXPECT_EQ(drives_.ReadFile("C:\\T\\Mixed.db"), "second");
  EXPECT_FALSE(sfs::exists(host + "/mixed.DB"));
  ASSERT_OK(tree->DeleteFile("C:\\T\\MIXED.db"));
  EXPECT_EQ(tree->GetAttributes("C:\\T\\mixed.db"), -1);
  EXPECT_EQ(tree->DeleteFile("C:\\T\\mixed.db").code(), kErrorFileNotFound);

  // Removed by someone else, whether or not the folder's change shows.
  sfs::remove(host + "/gone.db");
  EXPECT_EQ(tree->GetAttributes("C:\\T\\Gone.db"), -1);
  Put(*tree, "C:\\T\\GONE.DB", "new");
  EXPECT_TRUE(sfs::exists(host + "/GONE.DB"));
}
#endif  // _WIN32

}  // namespace
