// pellow-draw as a person runs it: a packet file in, a PNG out, a clear failure otherwise.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "ChartPainter.h"
#include "GuiApplication.h"
#include "ImageProbe.h"
#include "PacketFixture.h"

namespace fis::pellow {
namespace {

namespace fs = std::filesystem;

// The directory has a fixed name and is not emptied, so files from an earlier run may still be
// there. Creating it again when it exists is no error.
fs::path workDir() {
  const char* tmp = std::getenv("FISCANA_TEST_TMP");
  fs::path d = fs::path(tmp ? tmp : "/tmp") / "pellow_draw_tool";
  fs::create_directories(d);
  return d;
}

void writeFile(const fs::path& p, const com::Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Runs the tool; returns its exit code and leaves its error output in `err`.
int runTool(const std::string& args, std::string& err) {
  // One file serves all runs: the shell's 2> empties it before each run, so `err` never holds text
  // of an earlier call.
  const fs::path errFile = workDir() / "stderr.txt";
  const char* bin = std::getenv("FISCANA_BIN");
  const std::string cmd = std::string(bin ? bin : ".") + "/pellow-draw " + args + " 2>" + errFile.string();
  int status = std::system(cmd.c_str());
  std::ifstream in(errFile);
  err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // std::system returns a wait status, not the exit code itself. A run that did not exit normally
  // gives -1, which matches none of the expected codes.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PellowDrawTool, PacketFileToPng) {
  ensureGuiApplication();
  const fs::path in = workDir() / "bar.packet", out = workDir() / "bar.png";
  // Without this, a picture left by an earlier run could pass the checks below even if the tool
  // wrote nothing.
  fs::remove(out);
  writeFile(in, testing::chartPacket({{"柱图", 0, 1, "收入", "一月", 10}, {"柱图", 0, 1, "收入", "二月", 20}}).asBytes());
  std::string err;
  ASSERT_EQ(runTool(in.string() + " " + out.string(), err), 0) << err;
  QImage png(QString::fromStdString(out.string()));
  // A missing or unreadable file loads as a null image of size 0 x 0, so the test stops here
  // before it looks at pixels.
  ASSERT_EQ(png.size(), QSize(400, 250));
  // Two separate runs of columns in the first series' colour mean two bars, one for each row.
  EXPECT_EQ(testing::ImageProbe(png).columnsTallerThan(seriesColor(0), 3).size(), 2u);
}

// Exit code 2 stands for a call without its arguments, 1 for a packet that cannot be opened, read
// or drawn. The last case shows that buildChart's own message about a missing column reaches the
// error output.
TEST(PellowDrawTool, RefusesWhatItCannotDraw) {
  const fs::path d = workDir();
  writeFile(d / "garbage.packet", com::Bytes{'F', 'D', 'S', 'P', 9, 9});
  writeFile(d / "area.packet", testing::chartPacket({{"面积图", 0, 1, "a", "x", 1}}).asBytes());
  writeFile(d / "nofield.packet", testing::chartPacket({{"饼图", 0, 1, "a", "x", 1}}, {"Flabel"}).asBytes());
  struct Case {
    std::string args;
    int code;
    const char* message;
  } table[] = {
      {"", 2, "usage: pellow-draw"},
      {(d / "missing.packet").string() + " " + (d / "x.png").string(), 1, "cannot open"},
      {(d / "garbage.packet").string() + " " + (d / "x.png").string(), 1, "Not a data packet"},
      {(d / "area.packet").string() + " " + (d / "x.png").string(), 1, "not a chart kind that is drawn"},
      {(d / "nofield.packet").string() + " " + (d / "x.png").string(), 1, "Field 'Flabel' not found"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.args);
    std::string err;
    EXPECT_EQ(runTool(c.args, err), c.code);
    // Only a part of the output is compared, so the tool may print more around the message.
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace fis::pellow
