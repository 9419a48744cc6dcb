// The program as a user of the installed editor meets it: --version,
// --help, and --workspace, the folder in the home made on first use with the
// starter library and left as the user changed it on every later start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "scenarios/components_fixture.h"
#include "store/store.h"
#include "support/scenario.h"
#include "ui/session.h"

namespace {

namespace fs = std::filesystem;
using namespace components_fixture;

const std::string LIBRARY = std::string(VELMORA_SOURCE_DIR) + "/library";

int run_words(const TempDir& dir, const std::string& words, std::string* output) {
  return run_command_line(dir.path(), words, output);
}

TEST(CommandLine, VersionAndHelpListEveryOptionAndConversion) {
  TempDir dir;
  std::string output;
  ASSERT_EQ(run_words(dir, "--version", &output), 0);
  EXPECT_EQ(output, std::string("velmora ") + VELMORA_VERSION + "\n");

  ASSERT_EQ(run_words(dir, "--help", &output), 0);
  for (const char* word : {"--integer-scale", "--workspace", "--script FILE", "--screenshot PNG", "--video-mode",
                           "--version", "--help", "-h,", "--  ", "velmora export-dxf IN.sch OUT.dxf",
                           "velmora export-netlist IN.sch OUT.nlt", "velmora export-kicad IN.sch OUTDIR",
                           "velmora render IN.sch OUT.png",
                           "velmora print IN.sch OUT.pdf|OUT.svg"})
    EXPECT_NE(output.find(word), std::string::npos) << word << " is missing from\n" << output;
  EXPECT_FALSE(file_exists(dir.file("defiles")));  // it printed and did nothing else
}

// HOME pointed at a fresh folder for one test.
class Workspace : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = getenv("HOME");
    if (home) saved_home_ = home;
    setenv("HOME", home_.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_home_.empty())
      unsetenv("HOME");
    else
      setenv("HOME", saved_home_.c_str(), 1);
  }
  std::string workspace(const std::string& name = "") const { return home_.file("Velmora") + (name.empty() ? "" : "/" + name); }
  TempDir home_, started_in_;
  std::string saved_home_;
};

// Every file of the starter library, as its path below the library.
std::vector<std::string> library_files() {
  std::vector<std::string> files;
  for (const char* sub : {"defiles", "diagrams"})
    for (const auto& f : fs::directory_iterator(LIBRARY + "/" + sub))
      files.push_back(std::string(sub) + "/" + f.path().filename().string());
  files.push_back("EXAMPLE.SCH");
  return files;
}

TEST_F(Workspace, MadeOnFirstUseSoThatAComponentIsPlacedAtOnce) {
  Entry resistor;
  resistor.name = "Load resistor";
  resistor.designation = "R1";
  resistor.definition = "axial2";
  resistor.pad_choice = "3";
  resistor.symbol = "res";
  resistor.place_x = 1;
  resistor.place_y = 1;
  resistor.label = false;
  const std::string script = "key Space\nmenu Components > Place Component\nkey A\n" + entry_keys(resistor) +
                             "key Esc\nkey N\nmenu File > Save Diagram\ntype amp\nkey Enter\nkey y\n";
  ASSERT_EQ(run_in_process(started_in_.path(), script, {"--workspace"}), 0);

  ASSERT_EQ(drawing_store.component_count, 1);
  EXPECT_EQ(list_length(drawing_store.slots[1].lines), 9);  // the RES symbol, from the copied library
  for (const std::string& f : library_files())
    EXPECT_EQ(read_file(workspace(f)), read_file(LIBRARY + "/" + f)) << f;
  // The editor worked in the workspace, not where it was started.
  EXPECT_TRUE(file_exists(workspace("AMP.SCH")));
  EXPECT_FALSE(file_exists(started_in_.file("AMP.SCH")));
  EXPECT_FALSE(file_exists(started_in_.file("defiles")));
}

TEST_F(Workspace, LaterStartsKeepWhatTheUserChangedAndRestoreWhatIsMissing) {
  std::string output;
  ASSERT_EQ(run_velmora(started_in_.path(), "key Space\n", {"--workspace"}, &output), 0) << output;
  ASSERT_TRUE(file_exists(workspace("diagrams/RES.DIA")));

  write_file(workspace("diagrams/RES.DIA"), "changed by the user\r\n");
  fs::remove(workspace("diagrams/CAP.DIA"));
  // A symbol the user keeps under another letter case is the same file to
  // the editor, so the starter's is not added beside it.
  fs::rename(workspace("diagrams/GND.DIA"), workspace("diagrams/gnd.dia"));
  write_file(workspace("EXAMPLE.SCH"), "my own example");

  ASSERT_EQ(run_velmora(started_in_.path(), "key Space\n", {"--workspace"}, &output), 0) << output;
  EXPECT_EQ(read_file(workspace("diagrams/RES.DIA")), "changed by the user\r\n");
  EXPECT_EQ(read_file(workspace("diagrams/CAP.DIA")), read_file(LIBRARY + "/diagrams/CAP.DIA"));
  EXPECT_FALSE(file_exists(workspace("diagrams/GND.DIA")));
  EXPECT_EQ(read_file(workspace("diagrams/gnd.dia")), read_file(LIBRARY + "/diagrams/GND.DIA"));
  EXPECT_EQ(read_file(workspace("EXAMPLE.SCH")), "my own example");
  EXPECT_EQ(output, "");
}

TEST_F(Workspace, ASchematicNamedBesideItIsTakenFromWhereTheProgramStarted) {
  std::string output;
  ASSERT_EQ(run_velmora(started_in_.path(), "key Space\n", {"--workspace"}, &output), 0) << output;
  // Given from the home folder, the example inside the workspace opens by its plain name.
  ASSERT_EQ(run_in_process(home_.path(), "key Space\n", {"--workspace", "Velmora/EXAMPLE.SCH"}), 0);
  EXPECT_EQ(std::string(current_file_name), "EXAMPLE.SCH");
  EXPECT_GT(drawing_store.component_count, 0);
}

TEST_F(Workspace, ABareNameTheStartFolderLacksIsTheWorkspaces) {
  std::string output;
  ASSERT_EQ(run_velmora(started_in_.path(), "key Space\n", {"--workspace"}, &output), 0) << output;
  // In any letter case, as every name is opened.
  ASSERT_EQ(run_in_process(started_in_.path(), "key Space\n", {"--workspace", "example.sch"}), 0);
  EXPECT_EQ(std::string(current_file_name), "example.sch");
  ASSERT_GT(drawing_store.component_count, 1);
  EXPECT_STREQ(drawing_store.slots[1].designation, "C1");
  // One the start folder holds is still that one.
  write_file(started_in_.file("EXAMPLE.SCH"), schematic({{"R9", 2, 1, 1, 3, 2}}, {}));
  ASSERT_EQ(run_in_process(started_in_.path(), "key Space\n", {"--workspace", "EXAMPLE.SCH"}), 0);
  ASSERT_EQ(drawing_store.component_count, 1);
  EXPECT_STREQ(drawing_store.slots[1].designation, "R9");
}

TEST_F(Workspace, ADrawingOpenedFromElsewhereIsEditedInItsOwnFolder) {
  // As the desktop opens a file: by a full path far longer than a file name.
  TempDir documents;
  const std::string folder = documents.file("circuits");
  fs::create_directory(folder);
  fs::copy_file(LIBRARY + "/EXAMPLE.SCH", folder + "/EXAMPLE.SCH");
  ASSERT_GE((folder + "/EXAMPLE.SCH").size(), 16u);
  const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(folder + "/EXAMPLE.SCH", long_ago);
  std::string output;
  ASSERT_EQ(run_velmora(started_in_.path(), "key Space\nkey Ctrl+S\n", {"--workspace", folder + "/EXAMPLE.SCH"},
                        &output),
            0);
  EXPECT_NE(output.find("velmora: " + folder + "/EXAMPLE.SCH lies outside the workspace; the editor works in its folder " +
                        folder + "\n"),
            std::string::npos)
      << output;
  // Loaded under its plain name, so Ctrl+S wrote it back where it was.
  EXPECT_GT(fs::last_write_time(folder + "/EXAMPLE.SCH"), long_ago);
  EXPECT_EQ(read_file(folder + "/EXAMPLE.SCH"), read_file(LIBRARY + "/EXAMPLE.SCH"));
  EXPECT_FALSE(file_exists(started_in_.file("EXAMPLE.SCH")));
  ASSERT_EQ(run_in_process(started_in_.path(), "key Space\n", {"--workspace", folder + "/EXAMPLE.SCH"}), 0);
  EXPECT_EQ(std::string(current_file_name), "EXAMPLE.SCH");
  EXPECT_GT(drawing_store.component_count, 0);
  EXPECT_TRUE(file_exists(workspace("EXAMPLE.SCH")));  // the workspace was still made
}

TEST_F(Workspace, VelmoraWorkspaceNamesTheFolderInPlaceOfTheHomes) {
  TempDir elsewhere;
  const std::string chosen = elsewhere.file("work");
  setenv("VELMORA_WORKSPACE", chosen.c_str(), 1);
  std::string output;
  const int status =
      run_velmora(started_in_.path(), "key Space\nmenu File > Save Diagram\ntype x\nkey Enter\nkey y\n", {"--workspace"}, &output);
  unsetenv("VELMORA_WORKSPACE");
  ASSERT_EQ(status, 0) << output;
  for (const std::string& f : library_files())
    EXPECT_EQ(read_file(chosen + "/" + f), read_file(LIBRARY + "/" + f)) << f;
  EXPECT_TRUE(file_exists(chosen + "/X.SCH"));
  EXPECT_FALSE(file_exists(workspace()));
}

TEST_F(Workspace, AnUnusableHomeIsReportedAndNothingRuns) {
  TempDir dir;
  write_file(dir.file("file"), "");
  setenv("HOME", dir.file("file").c_str(), 1);  // a file, not a folder
  std::string output;
  EXPECT_EQ(run_velmora(started_in_.path(), "key Space\n", {"--workspace"}, &output), 1);
  EXPECT_NE(output.find("velmora: cannot make the folder " + dir.file("file") + "/Velmora: Not a directory"),
            std::string::npos)
      << output;
}

}  // namespace
