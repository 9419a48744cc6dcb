// velmora convert on small archives: the tree of outputs and their bytes,
// the report and the index, damaged and hostile drawings among good ones,
// the second run, progress on a terminal, and refused inputs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "support/scenario.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the velmora program on small archives built in a temporary folder from one example
// schematic and the library's definition files, and checks the files written, the text printed and
// the exit status. make_archive builds the usual tree, report_of and drawing_in read the JSON
// report back, and convert_singly makes reference files with the single-drawing commands for
// expect_same_outputs to compare byte by byte. Snapshots before and after a run show whether a
// source was touched. Variables set through ScopedVariable are inherited by the program and bring
// faults, a short timeout or another temporary folder into some runs.
const std::string LIBRARY = std::string(VELMORA_SOURCE_DIR) + "/library";
const std::string EXAMPLE = LIBRARY + "/EXAMPLE.SCH";
// The outputs that are one file each, named by the drawing's stem. The KiCad export is a folder
// and is compared apart from these.
const char* const OUTPUT_FILES[] = {".pdf", ".svg", ".png", ".dxf", ".nlt", ".csv"};

// An environment variable set for one test's runs of the program.
struct ScopedVariable {
  // setenv copies the value, so a temporary string will do for it. The name is kept as a pointer
  // for the destructor and must outlive the object, as a string literal does.
  ScopedVariable(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
  ~ScopedVariable() { unsetenv(name); }
  const char* name;
};

// The copy throws if a file is already there, so a folder can be given its parts only once; a test
// that wants other contents overwrites them afterwards.
void copy_library_parts(const std::string& folder) {
  fs::create_directories(folder);
  fs::copy(LIBRARY + "/defiles", folder + "/defiles", fs::copy_options::recursive);
}

// Makes the parent folders as needed. The copy throws if the path exists, so each schematic is put
// in place once.
void put_example(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  fs::copy_file(EXAMPLE, path);
}

// An archive of nested folders: a/'s parts serve a/ and a/deep/; b/ has
// parts of its own (a pin layout that differs), c/ has none.
std::string make_archive(const TempDir& dir) {
  // The returned path is the full one for the tests' own file access; the commands run inside the
  // temporary folder and call the same tree "archive".
  const std::string root = dir.file("archive");
  copy_library_parts(root + "/a");
  put_example(root + "/a/FIRST.SCH");
  put_example(root + "/a/deep/second.sch");
  copy_library_parts(root + "/b");
  // Replaces the copied definition with another pin layout, so the footprint made for Third tells
  // whether b's parts or a's were used.
  write_file(root + "/b/defiles/TO92.DEF",
             "1 5\r\n0 0 0\r\n3\r\n0 0\r\n0 2\r\n0 4\r\n0 0 0 0 0\r\n0 0 0 0 0\r\n0 0 0 0 0\r\n");
  put_example(root + "/b/Third.Sch");
  // Neither c/ nor a folder above it holds definition files, so this drawing gets no footprints
  // unless a library is named.
  put_example(root + "/c/FOURTH.SCH");
  return root;
}

// Every file under a folder with its bytes, to tell that a source was not touched.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Links are looked at first because is_regular_file follows them and would record the target's
    // bytes. The iterator does not descend into linked folders. Folders get an entry too, so a
    // newly made empty one shows as a difference.
    if (entry.is_symlink())
      files[entry.path().string()] = "link to " + fs::read_symlink(entry.path()).string();
    else if (entry.is_regular_file())
      files[entry.path().string()] = read_file(entry.path().string());
    else
      files[entry.path().string()] = "folder";
  }
  return files;
}

json report_of(const std::string& outdir) { return json::parse(read_file(outdir + "/report.json")); }

// The output is the path below the output folder without extension, such as "a/deep/second". The
// result refers into the report passed in, so that report must outlive it; a temporary one serves
// only within the same expression.
const json& drawing_in(const json& report, const std::string& output) {
  for (const json& d : report["drawings"])
    if (d["output"] == output) return d;
  // Static, so that the reference returned for a missing drawing stays valid; the failure is
  // recorded and the caller goes on with a null value.
  static const json none;
  ADD_FAILURE() << "no drawing " << output << " in the report";
  return none;
}

// The single conversions of a schematic, in a folder of their own with the
// given definition files beside it.
void convert_singly(const TempDir& dir, const std::string& schematic, const std::string& defiles,
                    const std::string& folder) {
  fs::create_directories(folder);
  const std::string name = fs::path(schematic).filename().string();
  fs::copy_file(schematic, folder + "/" + name);
  // An empty defiles string means the drawing gets no definition files, as for c/ in the archive.
  if (!defiles.empty()) fs::copy(defiles, folder + "/defiles", fs::copy_options::recursive);
  const std::string stem = fs::path(schematic).stem().string();
  // Names are relative because the commands run in the folder itself. The outputs take the
  // schematic's stem, as convert names them, since the KiCad files carry that name too.
  const std::string words[] = {"print " + name + " " + stem + ".pdf",
                               "print " + name + " " + stem + ".svg",
                               "render " + name + " " + stem + ".png",
                               "export-dxf " + name + " " + stem + ".dxf",
                               "export-netlist " + name + " " + stem + ".nlt",
                               "export-bom " + name + " " + stem + ".csv",
                               "export-kicad " + name + " kicad"};
  for (const std::string& w : words) {
    std::string output;
    // A fatal failure returns from this helper only; the calling test carries on with its
    // comparison.
    ASSERT_EQ(run_command_line(folder, w, &output), 0) << w << "\n" << output;
  }
  (void)dir;
}

void expect_same_outputs(const std::string& single, const std::string& converted, const std::string& stem) {
  for (const char* ext : OUTPUT_FILES) {
    const std::string a = read_file(single + "/" + stem + ext), b = read_file(converted + "/" + stem + ext);
    // Without this, two empty results would compare as equal.
    ASSERT_FALSE(b.empty()) << converted << "/" << stem << ext;
    EXPECT_EQ(a, b) << stem << ext;
  }
  // The KiCad folder: the same files, each with the same bytes.
  auto files_in = [](const std::string& folder) {
    // Keys are paths relative to the folder, so two trees in different places can be compared as
    // maps, which covers missing and extra files as well as changed bytes.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file())
        files[fs::relative(entry.path(), folder).string()] = read_file(entry.path().string());
    return files;
  };
  const auto kicad = files_in(single + "/kicad");
  // Rules out two empty folders passing as equal.
  EXPECT_GE(kicad.size(), 3u);
  EXPECT_EQ(files_in(converted + "/kicad"), kicad);
}

TEST(Archive, MirrorsTheTreeWithTheSingleConversionsBytes) {
  TempDir dir;
  const std::string root = make_archive(dir);
  const auto before = snapshot(root);
  std::string output;
  // Three jobs at once, so the comparison also shows that drawings converted side by side do not
  // mix their outputs.
  ASSERT_EQ(run_command_line(dir.path(), "convert -j 3 archive out", &output), 0) << output;
  EXPECT_EQ(snapshot(root), before);

  // Each drawing beside the parts it was given: its own, the nearest parent's, its own, none.
  convert_singly(dir, root + "/a/FIRST.SCH", root + "/a/defiles", dir.file("one/a"));
  expect_same_outputs(dir.file("one/a"), dir.file("out/a/FIRST"), "FIRST");
  // a/deep has no parts of its own, so the reference is made with those of a/.
  convert_singly(dir, root + "/a/deep/second.sch", root + "/a/defiles", dir.file("one/deep"));
  expect_same_outputs(dir.file("one/deep"), dir.file("out/a/deep/second"), "second");
  convert_singly(dir, root + "/b/Third.Sch", root + "/b/defiles", dir.file("one/b"));
  expect_same_outputs(dir.file("one/b"), dir.file("out/b/Third"), "Third");
  convert_singly(dir, root + "/c/FOURTH.SCH", "", dir.file("one/c"));
  expect_same_outputs(dir.file("one/c"), dir.file("out/c/FOURTH"), "FOURTH");
  // b's own pin layout is not the top's: its TO92 footprint differs.
  EXPECT_NE(read_file(dir.file("out/b/Third/kicad/Third.pretty/TO92_PAD0p07in.kicad_mod")),
            read_file(dir.file("out/a/FIRST/kicad/FIRST.pretty/TO92_PAD0p07in.kicad_mod")));
}

TEST(Archive, TheLibraryServesDrawingsWithNoPartsOfTheirOwn) {
  TempDir dir;
  put_example(dir.file("archive/x/ALONE.SCH"));
  std::string output;
  // The library is named by the folder that holds defiles, not by defiles itself. The quotes keep
  // a path with spaces together.
  ASSERT_EQ(run_command_line(dir.path(), "convert --to bom,kicad --library '" + LIBRARY + "' archive out", &output), 0)
      << output;
  convert_singly(dir, dir.file("archive/x/ALONE.SCH"), LIBRARY + "/defiles", dir.file("one"));
  EXPECT_EQ(read_file(dir.file("out/x/ALONE/ALONE.csv")), read_file(dir.file("one/ALONE.csv")));
  EXPECT_EQ(read_file(dir.file("out/x/ALONE/kicad/ALONE.net")), read_file(dir.file("one/kicad/ALONE.net")));
  // Only what --to asked for.
  EXPECT_FALSE(file_exists(dir.file("out/x/ALONE/ALONE.pdf")));
  EXPECT_FALSE(file_exists(dir.file("out/x/ALONE/ALONE.dxf")));
  // Every part found: the only notes are the example's references numbered for KiCad.
  const json report = report_of(dir.file("out"));
  for (const json& warning : drawing_in(report, "x/ALONE")["warnings"])
    EXPECT_NE(warning.get<std::string>().find("KiCad takes a reference that does not end in a digit"),
              std::string::npos)
        << warning;
}

// The definition files' folder in another letter case is found as the single
// conversion finds it; beside one of the exact name, that one is taken.
TEST(Archive, DefinitionFilesAreFoundAsTheSingleConversionFindsThem) {
  TempDir dir;
  const std::string root = dir.file("archive");
  put_example(root + "/upper/UP.SCH");
  fs::copy(LIBRARY + "/defiles", root + "/upper/DEFILES", fs::copy_options::recursive);
  put_example(root + "/both/BOTH.SCH");
  fs::copy(LIBRARY + "/defiles", root + "/both/defiles", fs::copy_options::recursive);
  fs::create_directories(root + "/both/DEFILES");  // empty: taken, no footprint would be made
  std::string output;
  ASSERT_EQ(run_command_line(dir.path(), "convert --to bom,kicad archive out", &output), 0) << output;
  fs::create_directories(dir.file("one"));
  for (const char* drawing : {"upper/UP", "both/BOTH"}) {
    const std::string stem = fs::path(drawing).filename().string();
    // Runs the single export inside the archive's own folder, so both routes search the same
    // folders for parts. Its output goes outside the archive, which therefore gains nothing.
    ASSERT_EQ(run_command_line(root + "/" + fs::path(drawing).parent_path().string(),
                               "export-kicad " + stem + ".SCH '" + dir.file("one/" + stem) + "'"),
              0);
    EXPECT_EQ(read_file(dir.file("out/" + std::string(drawing) + "/kicad/" + stem + ".net")),
              read_file(dir.file("one/" + stem + "/" + stem + ".net")))
        << drawing;
    // Equal netlists alone would also result if both routes had missed the parts; a footprint name
    // in the list shows they were found.
    EXPECT_NE(read_file(dir.file("out/" + std::string(drawing) + "/" + stem + ".csv")).find("TO92_PAD0p07in"),
              std::string::npos)
        << drawing;
  }
}

TEST(Archive, ExportBomWritesOneRowAComponent) {
  TempDir dir;
  put_example(dir.file("EXAMPLE.SCH"));
  copy_library_parts(dir.path());
  std::string output;
  ASSERT_EQ(run_command_line(dir.path(), "export-bom EXAMPLE.SCH parts.csv", &output), 0) << output;
  // The rows end in CR LF. The name C1 to GND order is compared too, as the whole file must match
  // byte for byte.
  EXPECT_EQ(read_file(dir.file("parts.csv")),
            "designation,name,definition file,footprint,pin count\r\n"
            "C1,Input capacitor,AXIAL2.DEF,AXIAL2_PAD0p06in,2\r\n"
            "R1,Base resistor,AXIAL2.DEF,AXIAL2_PAD0p06in,2\r\n"
            "Q1,Transistor,TO92.DEF,TO92_PAD0p07in,3\r\n"
            "R2,Load resistor,AXIAL2.DEF,AXIAL2_PAD0p06in,2\r\n"
            "VCC,Supply,SINGLE.DEF,SINGLE_PAD0p05in,1\r\n"
            "GND,Ground,SINGLE.DEF,SINGLE_PAD0p05in,1\r\n");
  // A missing output name is a usage error with status 2. The next command is well formed and
  // fails with status 1: its output name differs from the input's only in letter case, and the
  // schematic must keep its bytes.
  EXPECT_EQ(run_command_line(dir.path(), "export-bom EXAMPLE.SCH", &output), 2);
  EXPECT_NE(output.find("usage: velmora export-bom IN.sch OUT.csv"), std::string::npos) << output;
  EXPECT_EQ(run_command_line(dir.path(), "export-bom EXAMPLE.SCH example.sch", &output), 1);
  EXPECT_EQ(read_file(dir.file("EXAMPLE.SCH")), read_file(EXAMPLE));
}

// The forms people type: -j2, --to=LIST, --library=DIR.
TEST(Archive, TakesTheOptionsWithTheirValuesAttached) {
  TempDir dir;
  make_archive(dir);
  std::string output;
  // The lone -- ends the options; the two words after it are still taken as source and output
  // folder.
  ASSERT_EQ(run_command_line(dir.path(), "convert -j2 --to=netlist,bom --library=archive/a -- archive out", &output), 0)
      << output;
  const json report = report_of(dir.file("out"));
  EXPECT_EQ(report["outputs"], json({"netlist", "bom"}));
  // c/ has no parts of its own: the library's.
  EXPECT_NE(read_file(dir.file("out/c/FOURTH/FOURTH.csv")).find("TO92_PAD0p07in"), std::string::npos);
  EXPECT_TRUE(file_exists(dir.file("out/c/FOURTH/FOURTH.nlt")));
  ASSERT_EQ(run_command_line(dir.path(), "convert --help", &output), 0);
  // Only the first 38 characters are compared, which ends inside the word LIST, so the rest of the
  // usage text is free to change.
  EXPECT_EQ(output.substr(0, 38), "usage: velmora convert [-j N] [--to LI");
}

TEST(Archive, TheReportAndTheIndexHoldEveryDrawing) {
  TempDir dir;
  const std::string root = make_archive(dir);
  std::string output;
  // With no --to, all seven outputs are made, which the count of links further down relies on.
  ASSERT_EQ(run_command_line(dir.path(), "convert archive out", &output), 0) << output;
  const json report = report_of(dir.file("out"));
  EXPECT_EQ(report["summary"]["drawings"], 4);
  EXPECT_EQ(report["summary"]["converted"], 4);
  EXPECT_EQ(report["summary"]["failed"], 0);
  const json& first = drawing_in(report, "a/FIRST");
  EXPECT_EQ(first["folder"], "a");
  EXPECT_EQ(first["name"], "FIRST");
  EXPECT_EQ(first["status"], "converted");
  EXPECT_TRUE(first["error"].is_null());
  ASSERT_EQ(first["components"].size(), 6u);
  // Components keep the order of the parts list, C1, R1, Q1, so index 2 is the transistor. JSON
  // objects compare by key, so the order of the fields here does not matter.
  EXPECT_EQ(first["components"][2], json({{"designation", "Q1"},
                                          {"name", "Transistor"},
                                          {"definition_file", "TO92.DEF"},
                                          {"footprint", "TO92_PAD0p07in"},
                                          {"pin_count", 3}}));
  // File paths in the report are relative to the output folder.
  EXPECT_EQ(first["files"]["kicad"], "a/FIRST/kicad");
  // The drawing without parts: every component's footprint missing, named in warnings.
  const json& fourth = drawing_in(report, "c/FOURTH");
  // A missing footprint is an empty string, not null or an absent field.
  EXPECT_EQ(fourth["components"][0]["footprint"], "");
  ASSERT_FALSE(fourth["warnings"].empty());
  EXPECT_NE(fourth["warnings"][0].get<std::string>().find("has no footprint"), std::string::npos);

  const std::string index = read_file(dir.file("out/index.html"));
  EXPECT_NE(index.find("<input id=\"find\""), std::string::npos);
  for (const char* name : {"FIRST", "second", "Third", "FOURTH"})
    EXPECT_NE(index.find("<h2>" + std::string(name) + "</h2>"), std::string::npos) << name;
  // Nothing is fetched: every link and picture is a file beside the index.
  std::smatch link;
  std::string rest = index;
  int links = 0, pictures = 0;
  // Each round takes the first href or src left in the text. The pattern leaves out targets that
  // are empty or hold a '#', so links within the page are not counted.
  while (std::regex_search(rest, link, std::regex("(href|src)=\"([^\"#]+)\""))) {
    const std::string target = link[2];
    EXPECT_EQ(target.substr(0, 2), "./") << target;
    EXPECT_TRUE(fs::exists(dir.file("out/" + target.substr(2)))) << target;
    ++(link[1] == "src" ? pictures : links);
    // The match points into rest, so everything needed from it is used before rest is replaced by
    // what follows the match.
    rest = link.suffix();
  }
  EXPECT_EQ(pictures, 4);
  EXPECT_EQ(links, 4 * 8);  // the picture and the seven outputs
  // The search text is in lower case: the drawing's name, its folder, then the designations in
  // component order.
  EXPECT_NE(index.find("data-find=\"first a c1 r1 q1 r2 vcc gnd\""), std::string::npos);
}

TEST(Archive, ADamagedACrashingAndAHangingDrawingFailAloneWithTheirReasons) {
  TempDir dir;
  const std::string root = make_archive(dir);
  // The first 300 bytes only, so the schematic breaks off before its end.
  write_file(root + "/a/TORN.SCH", read_file(EXAMPLE).substr(0, 300));
  put_example(root + "/a/CRASH.SCH");
  put_example(root + "/c/HANG.SCH");
  const auto before = snapshot(root);
  // One second is the limit for a conversion, so the hanging drawing is ended soon; the error text
  // checked below repeats the number.
  ScopedVariable timeout("VELMORA_CONVERT_TIMEOUT", "1");
  fs::create_directories(dir.file("tmp"));
  // Sends the program's temporary files to a folder of this test, so that anything left behind can
  // be seen at the end.
  ScopedVariable temporary("TMPDIR", dir.file("tmp").c_str());
  {
    // The fault is given as kind and drawing name. The inner block removes the variable again
    // before the second run sets it to another fault.
    ScopedVariable fault("VELMORA_CONVERT_FAULT", "crash:CRASH");
    std::string output;
    // One failed drawing is enough for status 1, though the others are converted.
    EXPECT_EQ(run_command_line(dir.path(), "convert --to dxf,netlist archive out", &output), 1) << output;
    EXPECT_NE(output.find("CRASH.SCH: the dxf conversion crashed (signal 11"), std::string::npos) << output;
  }
  ScopedVariable fault("VELMORA_CONVERT_FAULT", "hang:HANG");
  std::string output;
  EXPECT_EQ(run_command_line(dir.path(), "convert -j 2 --to svg,bom archive out2", &output), 1) << output;
  EXPECT_EQ(snapshot(root), before);
  const json report = report_of(dir.file("out2"));
  EXPECT_EQ(report["summary"]["failed"], 2);
  // Seven drawings: the usual four plus TORN, CRASH and HANG. The crash fault is no longer set, so
  // CRASH converts this time, leaving TORN and HANG as the two failures and five converted.
  EXPECT_EQ(report["summary"]["converted"], 5);
  EXPECT_EQ(drawing_in(report, "c/HANG")["error"],
            "ended after 1 s while making the svg: the conversion did not finish");
  EXPECT_EQ(drawing_in(report, "a/TORN")["error"],
            "svg: archive/a/TORN.SCH is not a complete schematic file; nothing was written");
  // A failed drawing lists no files, and nothing of it is left in the output folder.
  EXPECT_TRUE(drawing_in(report, "a/TORN")["files"].empty());
  EXPECT_TRUE(file_exists(dir.file("out2/c/FOURTH/FOURTH.svg")));
  EXPECT_FALSE(file_exists(dir.file("out2/a/TORN/TORN.svg")));
  const std::string index = read_file(dir.file("out2/index.html"));
  EXPECT_NE(index.find("2 failed"), std::string::npos);
  EXPECT_NE(index.find("Failed: ended after 1 s"), std::string::npos);
  // The staging folders, the killed conversion's too, were taken away.
  EXPECT_TRUE(fs::is_empty(dir.file("tmp")));
}

// Interrupted, it ends the drawings' processes (each in a group of its own,
// out of the terminal's reach) and takes their staging folders away.
TEST(Archive, AnInterruptEndsTheConversionsUnderWay) {
  TempDir dir;
  make_archive(dir);
  fs::create_directories(dir.file("tmp"));
  ScopedVariable temporary("TMPDIR", dir.file("tmp").c_str());
  ScopedVariable fault("VELMORA_CONVERT_FAULT", "hang:FIRST");
  // Started directly and not through run_command_line, because the test needs the process id to
  // send the signal to.
  const pid_t pid = fork();
  if (pid == 0) {
    // The child leaves through _exit, so the test program's exit handlers and buffered output do
    // not run a second time in the copy.
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    const int none = open("/dev/null", O_WRONLY);
    dup2(none, 1);
    dup2(none, 2);
    execl(VELMORA_BINARY, VELMORA_BINARY, "convert", "--to", "dxf", "archive", "out", nullptr);
    _exit(127);
  }
  // Until the hanging drawing's process is under way.
  for (int i = 0; i < 500 && fs::is_empty(dir.file("tmp")); ++i) usleep(10000);
  // A further 0.2 s lets the drawing's process get going after its folder has appeared.
  usleep(200000);
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The program must end by the signal itself and not by an ordinary exit, so that a calling shell
  // can tell it was interrupted.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_TRUE(fs::is_empty(dir.file("tmp")));
  // The report is not written for a run that was cut short.
  EXPECT_FALSE(file_exists(dir.file("out/report.json")));
}

// The modification time serves as the sign of whether a run wrote the file again.
fs::file_time_type written(const std::string& path) { return fs::last_write_time(path); }

TEST(Archive, ASecondRunConvertsOnlyWhatChanged) {
  TempDir dir;
  const std::string root = make_archive(dir);
  std::string output;
  ASSERT_EQ(run_command_line(dir.path(), "convert --to dxf,kicad archive out", &output), 0) << output;
  const auto first_dxf = written(dir.file("out/a/FIRST/FIRST.dxf"));

  ASSERT_EQ(run_command_line(dir.path(), "convert --to dxf,kicad archive out", &output), 0) << output;
  json report = report_of(dir.file("out"));
  // Nothing was touched since the first run, so all four are skipped, and the file time below
  // confirms that the old output was left in place.
  EXPECT_EQ(report["summary"]["unchanged"], 4) << output;
  EXPECT_EQ(written(dir.file("out/a/FIRST/FIRST.dxf")), first_dxf);
  // Unchanged drawings keep their facts.
  EXPECT_EQ(drawing_in(report, "a/FIRST")["components"].size(), 6u);
  EXPECT_FALSE(drawing_in(report, "c/FOURTH")["warnings"].empty());

  // A schematic changed, b's parts changed, c's output removed: those three again.
  write_file(root + "/a/deep/second.sch", read_file(EXAMPLE));
  // One added space in a definition file must reach Third, the drawing served by b's parts, and
  // leave FIRST, served by a's, unchanged.
  write_file(root + "/b/defiles/AXIAL2.DEF", read_file(root + "/b/defiles/AXIAL2.DEF") + " ");
  // The sources of c/ stay as they were; a recorded output that has gone missing is itself a
  // reason to convert.
  fs::remove(dir.file("out/c/FOURTH/kicad/FOURTH.net"));
  ASSERT_EQ(run_command_line(dir.path(), "convert --to dxf,kicad archive out", &output), 0) << output;
  report = report_of(dir.file("out"));
  EXPECT_EQ(drawing_in(report, "a/FIRST")["status"], "unchanged");
  EXPECT_EQ(drawing_in(report, "a/deep/second")["status"], "converted");
  EXPECT_EQ(drawing_in(report, "b/Third")["status"], "converted");
  EXPECT_EQ(drawing_in(report, "c/FOURTH")["status"], "converted");
  EXPECT_TRUE(file_exists(dir.file("out/c/FOURTH/kicad/FOURTH.net")));

  // Other outputs asked for are another conversion; --force converts all.
  ASSERT_EQ(run_command_line(dir.path(), "convert --to dxf archive out", &output), 0) << output;
  EXPECT_EQ(report_of(dir.file("out"))["summary"]["converted"], 4);
  ASSERT_EQ(run_command_line(dir.path(), "convert --force --to dxf archive out", &output), 0) << output;
  EXPECT_EQ(report_of(dir.file("out"))["summary"]["converted"], 4);
  // The comparison is with the time from the very first run, so it shows that the file has been
  // written again since then.
  EXPECT_NE(written(dir.file("out/a/FIRST/FIRST.dxf")), first_dxf);
}

// The program's output through a pseudo-terminal, as a user's terminal shows it.
std::string run_on_terminal(const std::string& dir, const std::vector<std::string>& args, int* status) {
  int master = -1;
  // forkpty makes the pseudo-terminal the child's standard input, output and error, so the program
  // finds a terminal there.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    // execv wants an array of char pointers ended by a null one. It does not change the strings,
    // hence the casts, and args keeps them alive until the call.
    std::vector<char*> argv{const_cast<char*>(VELMORA_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(VELMORA_BINARY, argv.data());
    _exit(127);
  }
  std::string text;
  char buffer[4096];
  // Once the child has closed its side, Linux reports an error on the master rather than an end of
  // file; the loop ends on either.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(master);
  // Waiting comes after reading to the end: a child blocked on a full terminal buffer would never
  // exit if it were waited for first.
  waitpid(pid, status, 0);
  return text;
}

TEST(Archive, ProgressIsOneLineRedrawnOnATerminalAndOneLineADrawingElsewhere) {
  TempDir dir;
  make_archive(dir);
  int status = 0;
  // One job at a time, so the count goes up drawing by drawing.
  const std::string shown =
      run_on_terminal(dir.path(), {"convert", "-j", "1", "--to", "dxf", "archive", "out"}, &status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Redrawn in place: back to the line's start, cleared after; never a new line before the summary.
  EXPECT_NE(shown.find("\r0 of 4 drawings, 0 failed\033[K"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r4 of 4 drawings, 0 failed, "), std::string::npos) << shown;
  // An intermediate state also shows the rate and the time left, for example "2 of 4 drawings, 0
  // failed, 3.1 a second, 0:01 left". The escape sequence at the end clears what a longer earlier
  // line left behind.
  EXPECT_TRUE(std::regex_search(
      shown, std::regex("\r[123] of 4 drawings, 0 failed, [0-9.]+ a second, [0-9]+:[0-9]{2} left\033\\[K")))
      << shown;
  EXPECT_EQ(shown.substr(0, shown.find("velmora convert:")).find('\n'), std::string::npos) << shown;
  // The progress line is wiped before the summary takes its place, so no remnant stands in front
  // of it.
  EXPECT_NE(shown.find("\r\033[Kvelmora convert: 4 drawings: 4 converted, 0 unchanged, 0 failed"), std::string::npos)
      << shown;

  std::string output;
  // Here the output is captured and not shown on a terminal, so there is no carriage return, and
  // each drawing gets a line of its own. --force is needed because the drawings are already
  // converted.
  ASSERT_EQ(run_command_line(dir.path(), "convert --force --to dxf archive out", &output), 0);
  EXPECT_EQ(output.find('\r'), std::string::npos);
  for (const char* drawing : {"a/FIRST.SCH", "a/deep/second.sch", "b/Third.Sch", "c/FOURTH.SCH"})
    EXPECT_NE(output.find("converted archive/" + std::string(drawing) + "\n"), std::string::npos) << output;

  ASSERT_EQ(run_command_line(dir.path(), "convert --quiet --force --to dxf archive out", &output), 0);
  // Cut before " in " because the time taken, which follows, differs from run to run.
  EXPECT_EQ(output.substr(0, output.find(" in ")),
            "velmora convert: 4 drawings: 4 converted, 0 unchanged, 0 failed, 0 warnings,");
  // The first newline is also the last character, so the summary is the only line.
  EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
}

// One refused command: words are its arguments, status its exit code and message a part of what it
// must print. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
struct RefusedInput {
  const char* name;
  const char* words;
  int status;
  const char* message;
};

class ArchiveRefuses : public ::testing::TestWithParam<RefusedInput> {};

TEST_P(ArchiveRefuses, WithAClearMessageAndNothingWritten) {
  TempDir dir;
  const std::string root = make_archive(dir);
  // A folder holding just another folder, so the search for drawings must come back empty after
  // looking below it. The plain file serves the case whose output folder would lie under it.
  fs::create_directories(dir.file("empty/sub"));
  write_file(dir.file("afile"), "x");
  // The whole temporary folder is recorded and not only the archive, so an output folder made
  // before the refusal would show up as well.
  const auto before = snapshot(dir.path());
  std::string output;
  EXPECT_EQ(run_command_line(dir.path(), GetParam().words, &output), GetParam().status);
  EXPECT_NE(output.find(GetParam().message), std::string::npos) << output;
  auto after = snapshot(dir.path());
  // convert.log is the one new file allowed; erasing it does nothing if it is absent.
  after.erase(dir.file("convert.log"));
  EXPECT_EQ(after, before);
}

// Paths are relative to the temporary folder, so "." is the folder that holds the archive, and a
// source inside the output folder is refused just as the reverse is. Wrong arguments and places
// give status 2; a folder without drawings is a valid request with nothing to do and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveRefuses,
    ::testing::Values(RefusedInput{"AMissingSource", "convert archive nowhere out", 2,
                                   "velmora convert: the source nowhere does not exist"},
                      RefusedInput{"AnOutdirInsideASource", "convert archive archive/a/out", 2,
                                   "archive/a/out lies inside the source archive; nothing is written into a source"},
                      RefusedInput{"TheSourceItself", "convert archive archive", 2, "lies inside the source archive"},
                      RefusedInput{"ASourceInsideTheOutdir", "convert archive/a .", 2, "lies inside the output folder"},
                      RefusedInput{"AnOutdirUnderAFile", "convert archive afile/out", 2,
                                   "cannot make the output folder"},
                      RefusedInput{"AFolderOfNoDrawings", "convert empty out", 1,
                                   "velmora convert: the folder empty holds no drawings (*.sch)"},
                      RefusedInput{"AnUnknownOutput", "convert --to pdf,gerber archive out", 2,
                                   "--to takes some of pdf,svg,png,dxf,netlist,bom,kicad, not 'gerber'"},
                      RefusedInput{"NoOutdir", "convert archive", 2, "needs the output folder after the sources"},
                      RefusedInput{"ABadJobCount", "convert -j 0 archive out", 2, "-j takes a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Archive, LinksAndNamesOtherToolsRefuseAreNamedAndNeverFollowedOut) {
  TempDir dir;
  const std::string root = make_archive(dir);
  put_example(dir.file("outside/STRAY.SCH"));
  // A link to a folder outside the archive: STRAY must be neither converted nor listed.
  fs::create_directory_symlink(dir.file("outside"), root + "/away");
  fs::create_symlink(root + "/a/FIRST.SCH", root + "/c/ALIAS.SCH");  // inside: taken
  put_example(root + "/c/odd:name.sch");
  // Opening a pipe that nobody writes to blocks, so the program has to tell by the file's type,
  // before reading, that this is no drawing.
  ASSERT_EQ(mkfifo((root + "/c/PIPE.SCH").c_str(), 0644), 0);
  // An output place that is a link out of OUTDIR is not written through.
  fs::create_directories(dir.file("out/b/Third"));
  fs::create_directories(dir.file("elsewhere"));
  // The link's target does not exist, so a write through it would create victim.dxf, which is
  // checked for at the end.
  fs::create_symlink(dir.file("elsewhere/victim.dxf"), dir.file("out/b/Third/Third.dxf"));
  std::string output;
  // Status 1 comes from Third, whose output cannot be written; the later run on archive/c meets
  // the same pipe and still ends with 0.
  EXPECT_EQ(run_command_line(dir.path(), "convert --to dxf archive out", &output), 1) << output;
  EXPECT_NE(output.find("the link archive/away leads out of the source archive (to " + dir.file("outside") + ")"),
            std::string::npos)
      << output;
  EXPECT_NE(
      output.find("archive/c/PIPE.SCH is not a regular file (a pipe, a device or a socket); it was not converted"),
      std::string::npos)
      << output;
  const json report = report_of(dir.file("out"));
  // Six drawings: the usual four, ALIAS and odd:name. The pipe and the drawing behind the outward
  // link are not counted.
  EXPECT_EQ(report["summary"]["drawings"], 6);
  EXPECT_EQ(drawing_in(report, "c/ALIAS")["status"], "converted");
  EXPECT_EQ(read_file(dir.file("out/c/ALIAS/ALIAS.dxf")), read_file(dir.file("out/a/FIRST/FIRST.dxf")));
  EXPECT_NE(drawing_in(report, "c/odd:name")["warnings"][0].get<std::string>().find("holds ':'"), std::string::npos);
  EXPECT_EQ(drawing_in(report, "b/Third")["error"],
            dir.file("out/b/Third/Third.dxf") + " is a link; nothing was written through it");
  EXPECT_FALSE(fs::exists(dir.file("elsewhere/victim.dxf")));
  EXPECT_FALSE(fs::exists(dir.file("out/away")));
  // In the index the colon is written as %3A, while the folder on disk keeps the plain character.
  EXPECT_NE(read_file(dir.file("out/index.html")).find("./c/odd%3Aname/odd%3Aname.dxf"), std::string::npos);

  // A name the KiCad export changes: its project is linked, and found again.
  ASSERT_EQ(run_command_line(dir.path(), "convert --to kicad archive/c out2", &output), 0) << output;
  EXPECT_NE(read_file(dir.file("out2/index.html")).find("./odd%3Aname/kicad/odd_name.kicad_pro\""), std::string::npos);
  EXPECT_TRUE(file_exists(dir.file("out2/odd:name/kicad/odd_name.kicad_pro")));
  // The project file is called odd_name while the drawing is odd:name. The second run must look
  // for the changed name, or it would take the output as missing and convert again.
  ASSERT_EQ(run_command_line(dir.path(), "convert --to kicad archive/c out2", &output), 0) << output;
  EXPECT_EQ(drawing_in(report_of(dir.file("out2")), "odd:name")["status"], "unchanged");
}

}  // namespace
