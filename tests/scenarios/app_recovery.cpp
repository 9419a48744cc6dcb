// The recovery file: editors killed while they wait, and what the next start
// in their folder offers; records of a long command kept one by one; normal
// ends; damaged files and names that lead out of the folder; an unwritable
// folder; two editors in one folder; Ctrl+S.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "platform/headless/headless.h"
#include "platform/window_backend.h"
#include "scenarios/components_fixture.h"
#include "store/store.h"
#include "support/scenario.h"
#include "ui/session.h"

namespace fs = std::filesystem;

namespace {

const std::string EXAMPLE = std::string(VELMORA_SOURCE_DIR) + "/library/EXAMPLE.SCH";

// Changes of several kinds: lines with a dot, a circle, a text, a zoom.
const std::string CHANGES =
    "menu Entities > Draw > Line\nwclick 1 1\nwclick 2 1 right\nwclick 2 2\nwclick 3 3\nkey Esc\n"
    "menu Entities > Draw > Circle\nwclick 4 2\nwclick 4 2\nwclick 4.5 2\n"
    "menu Entities > Draw > Text\nwclick 1 4\ntype 0.25\nkey Enter\nkey y\ntype NOTE\nkey Enter\n"
    "menu Entities > Zoom > In\nwclick 0.5 0.5\nwclick 5 4\n";

std::string save(const std::string& name) { return "menu File > Save Diagram\ntype " + name + "\nkey Enter\nkey y\n"; }

const char* const QUESTION_START = "Recover unsaved changes to ";

// The recovery files in a folder, by name.
std::vector<std::string> recovery_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(".velmora-", 0) == 0) names.push_back(name);
  }
  return names;
}

// The schematic a recovery file holds, after its two header lines.
std::string body_of(const std::string& contents) {
  size_t first = contents.find('\n');
  size_t second = first == std::string::npos ? first : contents.find('\n', first + 1);
  return second == std::string::npos ? std::string() : contents.substr(second + 1);
}

std::string header_name_of(const std::string& contents) {
  size_t first = contents.find("\r\n");
  size_t second = contents.find("\r\n", first + 2);
  return contents.substr(first + 2, second - first - 2);
}

// An editor started from a script that ends with pause, in its own process.
pid_t start_paused(const std::string& dir, const std::string& script, const std::vector<std::string>& args = {}) {
  write_file(dir + "/paused-script.txt", script + "pause\n");
  return start_velmora(dir, "paused-script.txt", args);
}

// Waits until a recovery file of the folder holds the schematic; the
// editor keeps it within a second of each command.
bool wait_for_kept(const std::string& dir, const std::string& schematic, std::string* contents = nullptr) {
  for (int i = 0; i < 400; ++i) {
    for (const std::string& name : recovery_files(dir)) {
      std::string held = read_file(dir + "/" + name);
      if (name.size() > 9 && name.substr(name.size() - 9) == ".recovery" && body_of(held) == schematic) {
        if (contents) *contents = held;
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// SIGKILL: nothing of the editor runs after it.
void kill_editor(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

bool running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// The schematic that saving after the script gives, in a folder of its own.
std::string saved_directly(const std::string& script, const std::vector<std::string>& files = {},
                           const std::vector<std::string>& args = {}) {
  TempDir direct;
  for (const std::string& f : files) fs::copy(f, direct.file(fs::path(f).filename().string()), fs::copy_options::recursive);
  EXPECT_EQ(run_velmora(direct.path(), "key Space\n" + script + save("direct"), args), 0);
  return read_file(direct.file("DIRECT.SCH"));
}

std::string question_for(const std::string& name) { return QUESTION_START + name + "? (Y/N)"; }

// A folder holding the file an editor killed after CHANGES left.
struct KilledEditor {
  TempDir dir;
  std::string expected = saved_directly(CHANGES);
  std::string contents;
  KilledEditor() {
    pid_t pid = start_paused(dir.path(), "key Space\n" + CHANGES);
    EXPECT_TRUE(wait_for_kept(dir.path(), expected, &contents)) << "no recovery file holds the drawing";
    kill_editor(pid);
  }
};

TEST(Recovery, AKilledEditorsChangesComeBackAndSaveByteForByte) {
  KilledEditor killed;
  ASSERT_FALSE(killed.expected.empty());
  EXPECT_EQ(header_name_of(killed.contents), "temp1111.sch");
  // The question waits after the title screen's first key, over the drawing kept.
  ASSERT_EQ(run_in_process(killed.dir.path(), "key Space\n"), 0);
  EXPECT_TRUE(screen_contains(question_for("temp1111.sch")));
  EXPECT_NE(drawing_store.slots[0].lines.head, nullptr);
  // Unanswered, the file stays for the next start.
  ASSERT_EQ(run_in_process(killed.dir.path(), "key Space\nkey y\n" + save("back")), 0);
  EXPECT_FALSE(screen_contains(QUESTION_START));
  EXPECT_EQ(read_file(killed.dir.file("BACK.SCH")), killed.expected);
  EXPECT_EQ(recovery_files(killed.dir.path()), std::vector<std::string>{});
}

TEST(Recovery, EachConnectionOfALongVisitIsKeptAsItIsAccepted) {
  TempDir dir, model;
  const std::vector<std::string> start = components_fixture::load_at_start(dir, components_fixture::TWO_PARTS);
  components_fixture::load_at_start(model, components_fixture::TWO_PARTS);
  const std::string six = saved_directly(components_fixture::connection_keys(6), {model.file("START.SCH")}, start);
  std::string six_then_more = components_fixture::connection_keys(6);
  // Yes to another after the sixth, and the seventh's components picked.
  six_then_more.replace(six_then_more.rfind("key Esc\nkey N\n"), std::string::npos,
                        "key Enter\nwclick 2 1.5\nwclick 5 1.5\n");
  pid_t pid = start_paused(dir.path(), "key Space\n" + six_then_more, start);
  EXPECT_TRUE(wait_for_kept(dir.path(), six)) << "the six connections are not in the recovery file";
  EXPECT_TRUE(running(pid)) << "the editor is still inside Make Connection";
  kill_editor(pid);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n"), 0);
  EXPECT_TRUE(screen_contains(question_for("START.SCH")));
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nkey y\n" + save("back")), 0);
  EXPECT_EQ(drawing_store.connection_count, 6);
  EXPECT_EQ(read_file(dir.file("BACK.SCH")), six);
}

TEST(Recovery, EachComponentOfALongVisitIsKeptAsItIsAccepted) {
  TempDir dir;
  components_fixture::install_fixtures(dir);
  components_fixture::Entry first, second;
  first.label = second.label = false;
  second.designation = "R2";
  second.place_x = 5;
  const std::string two = "menu Components > Place Component\nkey A\n" + components_fixture::entry_keys(first) +
                          "key Enter\n" + components_fixture::entry_keys(second);
  const std::string expected = saved_directly(two + "key Esc\nkey N\n", {dir.file("defiles"), dir.file("diagrams")});
  // Killed while the third one's name is asked.
  pid_t pid = start_paused(dir.path(), "key Space\n" + two + "key Enter\ntype Thi\n");
  EXPECT_TRUE(wait_for_kept(dir.path(), expected)) << "the two components are not in the recovery file";
  kill_editor(pid);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nkey y\n" + save("back")), 0);
  EXPECT_EQ(drawing_store.component_count, 2);
  EXPECT_EQ(read_file(dir.file("BACK.SCH")), expected);
}

// utime plus stime of a process, in clock ticks.
long processor_ticks(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  size_t end = stat.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(end + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

TEST(Pause, TheEditorWaitsThereWithoutUsingTheProcessor) {
  TempDir dir;
  pid_t pid = start_paused(dir.path(), "key Space\n" + CHANGES);
  ASSERT_TRUE(wait_for_kept(dir.path(), saved_directly(CHANGES)));
  long before = processor_ticks(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  long after = processor_ticks(pid);
  EXPECT_TRUE(running(pid));
  EXPECT_LE(after - before, 1) << "ticks used while paused";
  kill_editor(pid);
}

TEST(Recovery, TheRecoveredDrawingIsUnsavedAndKeptAgainBeforeTheOldFileGoes) {
  KilledEditor killed;
  pid_t pid = start_paused(killed.dir.path(), "key Space\nkey y\n");
  std::string contents;
  EXPECT_TRUE(wait_for_kept(killed.dir.path(), killed.expected, &contents));
  // One file: the second editor's, the first one's gone once it was copied.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::vector<std::string> files = recovery_files(killed.dir.path());
  EXPECT_EQ(files.size(), 2u) << "the recovering editor's recovery file and lock";
  kill_editor(pid);
  // Killed again, the drawing is offered again.
  ASSERT_EQ(run_in_process(killed.dir.path(), "key Space\nkey y\n" + save("twice")), 0);
  EXPECT_EQ(read_file(killed.dir.file("TWICE.SCH")), killed.expected);
}

TEST(Recovery, NoDeletesTheFileAndNothingIsAskedAgain) {
  KilledEditor killed;
  ASSERT_EQ(run_in_process(killed.dir.path(), "key Space\nkey n\n" + save("after")), 0);
  EXPECT_EQ(recovery_files(killed.dir.path()), std::vector<std::string>{});
  // The drawing is the empty one, under the start-up name.
  EXPECT_EQ(read_file(killed.dir.file("AFTER.SCH")), saved_directly(""));
  ASSERT_EQ(run_in_process(killed.dir.path(), "key Space\n"), 0);
  EXPECT_FALSE(screen_contains(QUESTION_START));
}

struct EndCase {
  const char* test_name;
  const char* ending;
};

class NormalEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(NormalEnd, LeavesNothingToRecover) {
  TempDir dir;
  std::string output;
  EXPECT_EQ(run_velmora(dir.path(), "key Space\n" + CHANGES + GetParam().ending, {}, &output), 0) << output;
  EXPECT_EQ(recovery_files(dir.path()), std::vector<std::string>{});
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n"), 0);
  EXPECT_FALSE(screen_contains(QUESTION_START));
}

INSTANTIATE_TEST_SUITE_P(Endings, NormalEnd,
                         ::testing::Values(EndCase{"Exit", "menu File > Exit\nkey Enter\n"},
                                           EndCase{"AltX", "key Alt+X\nkey Enter\n"},
                                           EndCase{"CloseAnsweredOkay", "close\nkey Enter\n"},
                                           EndCase{"EndOfTheScript", ""}),
                         [](const auto& info) { return std::string(info.param.test_name); });

TEST(Recovery, ASavedDrawingLeavesNoFileAndAPrintedOneIsNotOffered) {
  // Saved, then nothing changed: a kill loses nothing, so nothing is asked.
  TempDir dir;
  pid_t pid = start_paused(dir.path(), "key Space\n" + CHANGES + save("kept"));
  for (int i = 0; i < 100 && !file_exists(dir.file("KEPT.SCH")); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill_editor(pid);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n"), 0);
  EXPECT_FALSE(screen_contains(QUESTION_START));
  // A recovery file that holds what its schematic on disk holds (the state
  // printing saves before it hands over) goes without a question.
  std::string schematic = read_file(dir.file("KEPT.SCH"));
  write_file(dir.file(".velmora-1.recovery"), "Velmora recovery\r\nkept.sch\r\n" + schematic);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n"), 0);
  EXPECT_FALSE(screen_contains(QUESTION_START));
  EXPECT_EQ(recovery_files(dir.path()), std::vector<std::string>{});
}

TEST(Recovery, ALoadedFileKeepsItsNameAndCtrlSWritesItWithoutAQuestion) {
  TempDir dir;
  fs::copy_file(EXAMPLE, dir.file("EXAMPLE.SCH"));
  const std::string change = "menu Entities > Draw > Line\nwclick 1 1\nwclick 6 4\nkey Esc\n";
  std::string expected = saved_directly(change, {EXAMPLE}, {"EXAMPLE.SCH"});
  pid_t pid = start_paused(dir.path(), "key Space\n" + change, {"EXAMPLE.SCH"});
  std::string contents;
  EXPECT_TRUE(wait_for_kept(dir.path(), expected, &contents));
  kill_editor(pid);
  EXPECT_EQ(header_name_of(contents), "EXAMPLE.SCH");
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n"), 0);
  EXPECT_TRUE(screen_contains(question_for("EXAMPLE.SCH")));
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nkey y\nkey Ctrl+S\n"), 0);
  EXPECT_STREQ(current_file_name, "EXAMPLE.SCH");
  EXPECT_EQ(screen_text(30, 1, 20), "Saved EXAMPLE.SCH   ");
  EXPECT_EQ(read_file(dir.file("EXAMPLE.SCH")), expected);
  EXPECT_EQ(recovery_files(dir.path()), std::vector<std::string>{});
}

TEST(CtrlS, OnTheStartUpNameItAsksSaveDiagramsQuestionsAndInsideACommandItIsAKeyLikeAnyOther) {
  TempDir dir;
  // In the pick of a line it is no command; at the bar it asks for the name.
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu Entities > Draw > Line\nwclick 1 1\nkey Ctrl+S\n"
                                       "wclick 2 2\nkey Esc\nkey Ctrl+S\ntype asked\nkey Enter\nkey y\n"),
            0);
  std::string direct = saved_directly("menu Entities > Draw > Line\nwclick 1 1\nwclick 2 2\nkey Esc\n");
  EXPECT_EQ(read_file(dir.file("ASKED.SCH")), direct);
  EXPECT_STREQ(current_file_name, "asked.sch");
  // Now the name is the drawing's own: the next Ctrl+S asks nothing.
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu File > Load Diagram\ntype asked\nkey Enter\nkey y\n"
                                       "menu Entities > Draw > Line\nwclick 3 3\nwclick 4 3\nkey Esc\nkey Ctrl+S\n"),
            0);
  EXPECT_EQ(screen_text(30, 1, 20), "Saved asked.sch     ");
  EXPECT_NE(read_file(dir.file("ASKED.SCH")), direct);
}

struct DamageCase {
  const char* test_name;
  std::string contents;  // of the recovery file; the schematic part is cut from the full drawing
  bool header_read;      // the header is ours, so what follows it is read
};

std::string example_cut(size_t size) { return read_file(EXAMPLE).substr(0, size); }

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFile, IsShownAsLoadShowsADamagedSchematicAndCanBeDeclined) {
  const DamageCase& c = GetParam();
  TempDir dir;
  write_file(dir.file(".velmora-77.recovery"), c.contents);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\n"), 0);
  EXPECT_TRUE(screen_contains("The file could not be read"));
  // What could be read is what Load reads of the same schematic part.
  const std::string part = c.header_read ? body_of(c.contents) : "";
  TempDir load;
  write_file(load.file("CUT.SCH"), part);
  ASSERT_EQ(run_in_process(load.path(), "key Space\nmenu File > Load Diagram\ntype cut\nkey Enter\nkey y\nkey Enter\n" +
                                            save("read")),
            0);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nkey Enter\nkey y\n" + save("read")), 0);
  EXPECT_EQ(read_file(dir.file("READ.SCH")), read_file(load.file("READ.SCH")));
  // Offered again (the last run took it and ended normally, so nothing is
  // left); a fresh copy is declined and deleted.
  write_file(dir.file(".velmora-77.recovery"), c.contents);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nkey Enter\n"), 0);
  EXPECT_TRUE(screen_contains(QUESTION_START));
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nkey Enter\nkey n\n"), 0);
  EXPECT_EQ(recovery_files(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFile,
    ::testing::Values(DamageCase{"Truncated", "Velmora recovery\r\nexample.sch\r\n" + example_cut(1500), true},
                      DamageCase{"NotOurs", "This is some other program's file\r\n" + example_cut(1000), false},
                      DamageCase{"UnreadableName", "Velmora recovery\r\nname-far-too-long-for-a-file.sch\r\n" +
                                                       read_file(EXAMPLE), false},
                      DamageCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.test_name); });

// A name line that leads out of the folder is not the drawing's name: the
// drawing is offered under the start-up's name, a box says why, and Ctrl+S
// after Y asks Save Diagram's questions instead of writing there.
TEST(Recovery, ANameThatLeadsOutOfTheFolderIsRefusedAndTheDrawingComesUnderTheStartUpName) {
  for (const std::string name : {"../x.SCH", "/dev/zero", "/x.SCH", "sub/x.SCH", "..", "a\\b.SCH"}) {
    SCOPED_TRACE(name);
    TempDir outer;
    const std::string folder = outer.file("work");
    fs::create_directories(folder + "/sub");
    const std::string schematic = read_file(EXAMPLE);
    write_file(folder + "/.velmora-77.recovery", "Velmora recovery\r\n" + name + "\r\n" + schematic);
    ASSERT_EQ(run_in_process(folder, "key Space\n"), 0);
    EXPECT_TRUE(screen_contains("The unsaved drawing was named " + name + ","));
    EXPECT_TRUE(screen_contains("which is no file name in this folder."));
    EXPECT_TRUE(screen_contains("It is offered as temp1111.sch."));
    ASSERT_EQ(run_in_process(folder, "key Space\nkey Enter\n"), 0);
    EXPECT_TRUE(screen_contains(question_for("temp1111.sch")));
    ASSERT_EQ(run_in_process(folder, "key Space\nkey Enter\nkey y\nkey Ctrl+S\ntype kept\nkey Enter\nkey y\n"), 0);
    EXPECT_STREQ(current_file_name, "kept.sch");
    EXPECT_EQ(read_file(folder + "/KEPT.SCH"), schematic);
    EXPECT_FALSE(file_exists(outer.file("x.SCH")));
    EXPECT_FALSE(file_exists(folder + "/sub/x.SCH"));
    EXPECT_EQ(recovery_files(folder), std::vector<std::string>{});
  }
}

// A folder nobody can write in, even the root user, whom permission bits
// do not stop: the system's own.
TEST(Recovery, AFolderThatCannotBeWrittenIsSaidOnceAndEditingGoesOn) {
  TempDir scripts;
  auto run_in = [&](const std::string& folder, const std::string& script) {
    write_file(scripts.file("script.txt"), script);
    fs::path previous = fs::current_path();
    fs::current_path(folder);
    std::string path = scripts.file("script.txt");
    std::vector<std::string> words = {"velmora", "--script", path};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    const BackendMakers backends = {make_headless_backend, headless_script_failed, headless_set_world_mapper,
                                    make_window_backend};
    int status = velmora_main(static_cast<int>(argv.size()), argv.data(), backends);
    fs::current_path(previous);
    return status;
  };
  const std::string line = "menu Entities > Draw > Line\nwclick 1 1\nwclick 2 2\nkey Esc\n";
  const std::string said = "Changes are not being kept: the folder cannot be written";
  ASSERT_EQ(run_in("/sys", "key Space\n" + line), 0);
  EXPECT_EQ(screen_text(30, 1, static_cast<int>(said.size())), said);
  ASSERT_EQ(run_in("/sys", "key Space\n" + line + line + line), 0);
  EXPECT_FALSE(screen_contains(said));
  EXPECT_NE(drawing_store.slots[0].lines.head, nullptr);
  EXPECT_EQ(list_length(drawing_store.slots[0].lines), 3);
}

TEST(Recovery, TwoEditorsInOneFolderLeaveEachOthersFilesAlone) {
  TempDir dir;
  std::string expected = saved_directly(CHANGES);
  pid_t first = start_paused(dir.path(), "key Space\n" + CHANGES);
  ASSERT_TRUE(wait_for_kept(dir.path(), expected));
  const std::vector<std::string> firsts = recovery_files(dir.path());
  // The second one offers nothing of the running first one's, keeps its own
  // changes beside it and takes away only its own file at its end.
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nmenu Entities > Draw > Line\nwclick 5 5\nwclick 6 5\nkey Esc\n"),
            0);
  EXPECT_FALSE(screen_contains(QUESTION_START));
  EXPECT_EQ(recovery_files(dir.path()), firsts);
  pid_t second = start_paused(dir.path(), "key Space\nmenu Entities > Draw > Line\nwclick 5 5\nwclick 6 5\nkey Esc\n");
  std::string other = saved_directly("menu Entities > Draw > Line\nwclick 5 5\nwclick 6 5\nkey Esc\n");
  ASSERT_TRUE(wait_for_kept(dir.path(), other));
  EXPECT_TRUE(running(first));
  EXPECT_TRUE(wait_for_kept(dir.path(), expected)) << "the second editor touched the first one's file";
  kill_editor(second);
  kill_editor(first);
  // Both gone: the next starts offer both, one at a time.
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nkey y\n" + save("one")), 0);
  ASSERT_EQ(run_in_process(dir.path(), "key Space\nkey y\n" + save("two")), 0);
  std::vector<std::string> got = {read_file(dir.file("ONE.SCH")), read_file(dir.file("TWO.SCH"))};
  std::sort(got.begin(), got.end());
  std::vector<std::string> want = {expected, other};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  EXPECT_EQ(recovery_files(dir.path()), std::vector<std::string>{});
}

}  // namespace
