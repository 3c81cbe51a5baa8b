// module_tool_test.cpp - INLocateModule on real trees: a program that finds
// its installation from its own code whatever argv[0] says, the example
// plugin loaded from an installation by a host that sits in none, and the
// tool started through the dynamic loader, whose /proc/self/exe names the
// loader.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/host.h"
#include "support/subprocess.h"
#include "support/tool_harness.h"

namespace {

using qvtest::dirAt;
using qvtest::plainEnvironment;
using qvtest::toolAt;
using qvtest::ToolRow;

// The share tree of the harness's installation, as the system names files.
std::string instShare() {
  return qvtest::onWindows() ? "{winroot}\\inst\\share\\pcb" : "{root}/inst/share/pcb";
}

std::string exe(const std::string &name) { return qvtest::onWindows() ? name + ".exe" : name; }

class ModuleTool : public qvtest::ToolHarness {};

// The probe's answer comes from the file its code sits in: an argv[0] that
// names another program, or none found, changes nothing.
TEST_F(ModuleTool, ProgramFindsItsInstallationFromItsOwnCode) {
  const std::string probe = exe("inst/tools/pcb/plugins/probe");
  makeTree({toolAt(probe, MODULE_PROBE_EXE), toolAt(exe("outside/probe"), MODULE_PROBE_EXE),
            dirAt("work/tools/T")});
  const std::string sep = qvtest::onWindows() ? "\\" : "/";
  const std::string inWork = (qvtest::onWindows() ? "{winroot}" : "{root}") + sep + "work" +
                             sep + "share" + sep + "T\n";
  expectAll({
      {.what = "argv[0] the probe's own path", .argv0 = "{root}/" + probe,
       .cwd = "elsewhere", .out = instShare() + "\n", .program = probe},
      {.what = "argv[0] a bare name that no PATH entry holds", .argv0 = "probe",
       .cwd = "elsewhere", .out = instShare() + "\n", .program = probe},
      {.what = "argv[0] another installation's tool", .argv0 = "{root}/inst2/tools/cad/bin/x",
       .cwd = "elsewhere", .out = instShare() + "\n", .program = probe},
      // Outside every installation the fallbacks decide, as for any start.
      {.what = "outside every installation", .argv0 = "probe", .cwd = "work/tools/T",
       .out = inWork, .program = exe("outside/probe")},
  });
}

// The plugin, built with the library in it, finds the installation it was
// copied into, loaded by a host outside every installation, by a full path
// and by one relative to the host's working directory.
TEST_F(ModuleTool, PluginFindsTheInstallationItSitsIn) {
  if (std::strlen(PLUGIN_HOST_EXE) == 0)
    GTEST_SKIP() << "this build links every program statically, and a static program "
                    "cannot load a plugin: the probe test tries INLocateModule here";
  const std::string plugin = qvtest::onWindows() ? "example.dll" : "example.so";
  makeTree({toolAt("inst/tools/pcb/plugins/" + plugin, EXAMPLE_PLUGIN),
            toolAt(exe("elsewhere/host"), PLUGIN_HOST_EXE),
            toolAt("inst2/tools/cad/plugins/" + plugin, EXAMPLE_PLUGIN),
            dirAt("inst2/share/cad")});
  const std::string host = exe("elsewhere/host");
  const std::string cadShare =
      qvtest::onWindows() ? "{winroot}\\inst2\\share\\cad\n" : "{root}/inst2/share/cad\n";
  expectAll({
      {.what = "a full path", .argv0 = "host", .args = {"{root}/inst/tools/pcb/plugins/" + plugin},
       .cwd = "elsewhere", .out = instShare() + "\n", .program = host},
      {.what = "a path relative to the working directory", .argv0 = "host",
       .args = {"../inst/tools/pcb/plugins/" + plugin}, .cwd = "elsewhere",
       .out = instShare() + "\n", .program = host},
      // No locator in inst2: its tools tree is still an installation's
      // layout only when the walk finds one, so the working directory decides.
      {.what = "a plugin in a tree with no locator", .argv0 = "host",
       .args = {"{root}/inst2/tools/cad/plugins/" + plugin}, .cwd = "inst2/tools/cad",
       .out = cadShare, .program = host},
  });
}

// The same plugin with the library as a shared library, libquorvel.so.1,
// beside it: the code INLocateModule is asked of is the plugin's, not the
// library's.
TEST_F(ModuleTool, PluginThroughTheSharedLibraryFindsItsInstallation) {
  if (std::strlen(SHARED_EXAMPLE_PLUGIN) == 0 || std::strlen(PLUGIN_HOST_EXE) == 0)
    GTEST_SKIP() << "no plugin with the shared library in this build (the home platform's "
                    "DLL is tested by the Windows package check)";
  makeTree({toolAt("inst3/tools/pcb/bin/basefind.exe"), dirAt("inst3/share/pcb"),
            toolAt("inst3/tools/pcb/plugins/example.so", SHARED_EXAMPLE_PLUGIN),
            toolAt("elsewhere/host", PLUGIN_HOST_EXE)});
  expectAll({
      {.what = "a full path", .argv0 = "host", .args = {"{root}/inst3/tools/pcb/plugins/example.so"},
       .cwd = "elsewhere", .out = "{root}/inst3/share/pcb\n",
       .program = path("elsewhere/host")},
  });
}

// The ELF interpreter a dynamically linked program names ("" when none).
std::string interpreterOf(const std::string &program) {
  std::ifstream file(program, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 64 || bytes.compare(0, 4, "\x7f" "ELF") != 0 || bytes[4] != 2)
    return "";  // 64-bit programs only: the loader test runs on a 64-bit host's own build
  auto word = [&](size_t at, size_t size) {
    unsigned long long value = 0;
    for (size_t i = 0; i < size; i++)
      value |= static_cast<unsigned long long>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
  };
  unsigned long long headers = word(32, 8), entrySize = word(54, 2), count = word(56, 2);
  for (unsigned long long i = 0; i < count; i++) {
    size_t at = headers + i * entrySize;
    if (at + 56 > bytes.size())
      return "";
    if (word(at, 4) == 3) {  // PT_INTERP
      size_t offset = word(at + 8, 8), size = word(at + 32, 8);
      if (offset + size > bytes.size() || size == 0)
        return "";
      return std::string(bytes.c_str() + offset);
    }
  }
  return "";
}

class LoaderStart : public qvtest::ToolHarness {
protected:
  LoaderStart() : ToolHarness(std::strlen(DYNAMIC_BASEFIND_EXE) != 0 ? DYNAMIC_BASEFIND_EXE
                                                                      : BASEFIND_EXE) {}
  void SetUp() override {
    if (std::strlen(DYNAMIC_BASEFIND_EXE) == 0)
      GTEST_SKIP() << "no dynamically linked tool in this build (Windows, macOS, or every "
                      "program linked statically)";
    loader_ = interpreterOf(DYNAMIC_BASEFIND_EXE);
    if (loader_.empty())
      GTEST_SKIP() << "the dynamic tool names no loader this test can read";
    qvtest::RunResult help = qvtest::runProcess({loader_, {loader_, "--help"}, {}, ""});
    if (help.out.find("--argv0") == std::string::npos)
      GTEST_SKIP() << loader_ << " takes no --argv0";
    ToolHarness::SetUp();
  }
  std::string loader_;
};

// The PATH hit is the program the loader runs, not the loader that
// /proc/self/exe names; so is the record, for a start that names no file.
TEST_F(LoaderStart, TheProgramIsTheFileMappedAsTheMainProgram) {
  const std::string tool = "{root}/inst/tools/pcb/bin/basefind.exe";
  const std::vector<std::string> env = {"PATH={root}/inst/tools/pcb/bin"};
  expectAll({
      {.what = "a bare name found in PATH", .argv0 = "ld.so",
       .args = {"--argv0", "basefind", tool, "-t"}, .env = env, .cwd = "elsewhere",
       .out = "{root}/inst/tools/pcb\n", .program = loader_},
      {.what = "a name no PATH entry holds, so the record decides", .argv0 = "ld.so",
       .args = {"--argv0", "nothing-of-that-name", tool, "-t"}, .env = env,
       .cwd = "elsewhere", .out = "{root}/inst/tools/pcb\n", .program = loader_},
      {.what = "the program's full path", .argv0 = "ld.so", .args = {tool, "-t"}, .env = env,
       .cwd = "elsewhere", .out = "{root}/inst/tools/pcb\n", .program = loader_},
  });
}

}  // namespace
