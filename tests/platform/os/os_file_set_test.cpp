// Writing a set of files all or none, and never through a linked folder.
#include "platform/os/os_file_set.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string contents_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class OsFileSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-set-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Everything under a folder, links as links, "name" or "name -> target".
  std::string listing(const std::string& root) {
    std::string out;
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      std::string name = e.path().lexically_relative(root).string();
      if (e.is_symlink()) name += " -> " + fs::read_symlink(e.path()).string();
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) out += n + "\n";
    return out;
  }
  std::string dir_;
};

OsFileSet sample_set(const std::string& folder) {
  return {folder, {"lib", "lib/sub"}, {{"lib/a.txt", "A"}, {"b.txt", "B"}, {"kept.txt", "new", true}}};
}

TEST_F(OsFileSetTest, WritesEveryFileAndKeepsWhatIsKeptWhenPresent) {
  const std::string out = dir_ + "/out";
  OsFileSetFailure failure;
  ASSERT_TRUE(os_write_file_set(sample_set(out), &failure));
  EXPECT_EQ(listing(out), "b.txt\nkept.txt\nlib\nlib/a.txt\nlib/sub\n");
  EXPECT_EQ(contents_of(out + "/lib/a.txt"), "A");
  EXPECT_EQ(contents_of(out + "/kept.txt"), "new");

  // Again, with the kept file changed meanwhile (in other letters too).
  fs::remove(out + "/kept.txt");
  put(out + "/KEPT.TXT", "mine");
  put(out + "/b.txt", "old");
  ASSERT_TRUE(os_write_file_set(sample_set(out), &failure));
  EXPECT_EQ(contents_of(out + "/KEPT.TXT"), "mine");
  EXPECT_EQ(contents_of(out + "/b.txt"), "B");
  EXPECT_EQ(listing(out), "KEPT.TXT\nb.txt\nlib\nlib/a.txt\nlib/sub\n");
}

TEST_F(OsFileSetTest, AFileThatCannotBeWrittenLeavesNothingAndTakesTheFoldersAway) {
  const std::string out = dir_ + "/out";
  fs::create_directory(out);
  put(out + "/b.txt", "old");
  fs::create_directory(out + "/kept.txt");  // present, so kept: no failure from it
  OsFileSet set = sample_set(out);
  set.files.push_back({"b.txt/c.txt", "under a file"});
  OsFileSetFailure failure;
  EXPECT_FALSE(os_write_file_set(set, &failure));
  EXPECT_EQ(failure.step, OsFileSetStep::WRITE_FILE);
  EXPECT_EQ(failure.path, out + "/b.txt/c.txt");
  EXPECT_EQ(failure.error, ENOTDIR);
  EXPECT_EQ(listing(out), "b.txt\nkept.txt\n");
  EXPECT_EQ(contents_of(out + "/b.txt"), "old");

  // A folder that cannot be made: the reason, and nothing made.
  EXPECT_FALSE(os_write_file_set(sample_set(out + "/b.txt/deeper"), &failure));
  EXPECT_EQ(failure.step, OsFileSetStep::MAKE_FOLDER);
  EXPECT_EQ(failure.path, out + "/b.txt/deeper");
  EXPECT_EQ(failure.error, ENOTDIR);
}

// A folder of the set that is a link (here to a folder outside) is refused
// before anything is made or written; a file that is a link is replaced by
// the file, and what it pointed to stays as it was.
TEST_F(OsFileSetTest, NothingIsWrittenThroughALink) {
  const std::string out = dir_ + "/out", outside = dir_ + "/outside";
  fs::create_directory(out);
  fs::create_directory(outside);
  put(outside + "/a.txt", "outside");
  fs::create_directory_symlink(outside, out + "/lib");
  OsFileSetFailure failure;
  EXPECT_FALSE(os_write_file_set(sample_set(out), &failure));
  EXPECT_EQ(failure.step, OsFileSetStep::LINKED_FOLDER);
  EXPECT_EQ(failure.path, out + "/lib");
  EXPECT_EQ(listing(out), "lib -> " + outside + "\n");
  EXPECT_EQ(listing(outside), "a.txt\n");
  EXPECT_EQ(contents_of(outside + "/a.txt"), "outside");

  // A link in other letters is found as the folder's name would be.
  fs::remove(out + "/lib");
  fs::create_directory_symlink(outside, out + "/LIB");
  EXPECT_FALSE(os_write_file_set({out, {}, {{"lib/a.txt", "A"}}}, &failure));
  EXPECT_EQ(failure.step, OsFileSetStep::LINKED_FOLDER);
  EXPECT_EQ(failure.path, out + "/LIB");
  EXPECT_EQ(contents_of(outside + "/a.txt"), "outside");
  fs::remove(out + "/LIB");

  // Files that are links: replaced, their targets untouched.
  fs::create_directory(out + "/lib");
  fs::create_symlink(outside + "/a.txt", out + "/lib/a.txt");
  fs::create_symlink(outside + "/gone.txt", out + "/b.txt");  // dangling
  ASSERT_TRUE(os_write_file_set(sample_set(out), &failure));
  EXPECT_FALSE(fs::is_symlink(out + "/lib/a.txt"));
  EXPECT_EQ(contents_of(out + "/lib/a.txt"), "A");
  EXPECT_FALSE(fs::is_symlink(out + "/b.txt"));
  EXPECT_EQ(contents_of(out + "/b.txt"), "B");
  EXPECT_EQ(listing(outside), "a.txt\n");
  EXPECT_EQ(contents_of(outside + "/a.txt"), "outside");
}

}  // namespace
