// Runs the programs in a real window under Xvfb and looks at the screenshots they write.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/desktop/Png.h"
#include "tests/support/TempFolder.h"

namespace engine::desktop {
namespace {

bool HaveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v Xvfb >/dev/null 2>&1") == 0;
}

// Runs a command line under a private X server big enough for every window size tested; returns
// the exit status. In a sanitizer build the program's leak check is off: the GL driver and the X
// libraries it loads keep allocations to the end on purpose, and their modules are unloaded before
// the report, so they cannot be told apart from ours (our own code's leaks show in the unit tests).
std::string ReadFile(const std::string& path);

int RunUnderXvfb(const std::string& commandLine, const std::string& logFile) {
    std::string cmd =
        "ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 2000x2000x24' " +
        commandLine + " >" + logFile + " 2>&1";
    // Other programs on the machine may start X servers too: a server that lost the race for its
    // display number is started again (the program itself never ran).
    int code = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int status = std::system(cmd.c_str());
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const std::string log = ReadFile(logFile);
        if (log.find("xvfb-run: error") == std::string::npos &&
            log.find("Fatal server error") == std::string::npos)
            break;
    }
    return code;
}

std::string ReadFile(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

struct PictureFacts {
    std::size_t distinctColours = 0;
    double commonestShare = 1;  // share of pixels with the most frequent colour
};

PictureFacts Examine(const std::vector<std::uint8_t>& rgba) {
    std::map<std::uint32_t, std::size_t> counts;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        ++counts[(std::uint32_t{rgba[i]} << 16) | (std::uint32_t{rgba[i + 1]} << 8) | rgba[i + 2]];
    std::size_t most = 0;
    for (const auto& [colour, n] : counts) most = n > most ? n : most;
    return {counts.size(),
            rgba.empty() ? 1.0 : static_cast<double>(most) / static_cast<double>(rgba.size() / 4)};
}

struct Program {
    const char* what;
    const char* binary;
    const char* extraArguments;
};

TEST(WindowScreenshot, HasTheWindowSizeAndShowsAPicture) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    struct Case {
        Program program;
        int width, height;
    };
    const Case cases[] = {
        {{"test scene, portrait default", "desktop_testscene", ""}, 540, 960},
        {{"test scene, wide window", "desktop_testscene", ""}, 1280, 720},
        {{"test scene, full design size", "desktop_testscene", ""}, 1080, 1920},
        {{"the game, portrait default", "quorbital", ""}, 540, 960},
        {{"the game, wide window", "quorbital", ""}, 1280, 720},
    };
    const testsupport::TempFolder folder("quorbital-window");
    const std::string& dir = folder.Path();
    for (const Case& c : cases) {
        const std::string png = dir + "/" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
        const std::string log = png + ".log";
        const std::string cmd = std::string(QUORBITAL_BINARY_DIR) + "/" + c.program.binary + " --window " +
                                std::to_string(c.width) + "x" + std::to_string(c.height) + " --screenshot " +
                                png + " --at-frame 3 " + c.program.extraArguments;
        ASSERT_EQ(RunUnderXvfb(cmd, log), 0) << c.program.what << "\n" << ReadFile(log);
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        ASSERT_TRUE(ReadPng(png, w, h, rgba)) << c.program.what << ": no PNG at " << png << "\n"
                                              << ReadFile(log);
        EXPECT_NE(ReadFile(log).find("screenshot of frame 3 ("), std::string::npos)
            << c.program.what << ": the log names the frame asked for\n"
            << ReadFile(log);
        EXPECT_EQ(w, c.width) << c.program.what;
        EXPECT_EQ(h, c.height) << c.program.what;
        PictureFacts facts = Examine(rgba);
        EXPECT_GT(facts.distinctColours, 64u) << c.program.what << ": too few colours for a drawn scene";
        EXPECT_LT(facts.commonestShare, 0.95) << c.program.what << ": mostly one colour (blank?)";
    }
}

// The font atlas is baked once and read back on every later start: baking it is a good part of a
// start. The first run may already find the atlas an earlier program kept.
TEST(WindowStart, ALaterStartReadsTheFontAtlasAnEarlierOneKept) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const testsupport::TempFolder folder("quorbital-window");
    const std::string& dir = folder.Path();
    std::string logs[2];
    for (int run = 0; run < 2; ++run) {
        const std::string base = dir + "/start" + std::to_string(run);
        const std::string cmd = std::string(QUORBITAL_BINARY_DIR) +
                                "/desktop_testscene --window 300x400 --screenshot " + base +
                                ".png --at-frame 1";
        ASSERT_EQ(RunUnderXvfb(cmd, base + ".log"), 0) << ReadFile(base + ".log");
        logs[run] = ReadFile(base + ".log");
    }
    EXPECT_NE(logs[0].find("font atlas "), std::string::npos) << logs[0];
    EXPECT_NE(logs[1].find("font atlas read from "), std::string::npos) << logs[1];
    EXPECT_EQ(logs[1].find("font atlas baked"), std::string::npos) << logs[1];
}

TEST(WindowScreenshot, ABadScreenshotPathFailsTheRun) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const testsupport::TempFolder folder("quorbital-window");
    const std::string& dir = folder.Path();
    const std::string cmd = std::string(QUORBITAL_BINARY_DIR) +
                            "/desktop_testscene --screenshot /nonexistent-dir/shot.png --at-frame 2";
    EXPECT_EQ(RunUnderXvfb(cmd, dir + "/bad.log"), 1) << ReadFile(dir + "/bad.log");
}

}  // namespace
}  // namespace engine::desktop

namespace engine::desktop {
namespace {

// SIGTERM while the window runs ends the game through its quit notice with exit code 0. The signal
// is sent once the program has reported its window (from then on it is handled).
TEST(WindowLifecycle, TerminateSignalQuitsCleanly) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const testsupport::TempFolder folder("quorbital-window");
    const std::string& dir = folder.Path();
    const std::string log = dir + "/run.log";
    const std::string script = dir + "/term.sh";
    if (FILE* f = std::fopen(script.c_str(), "w")) {
        std::fprintf(f,
                     "\"$1\" --window 300x400 >\"$2\" 2>&1 &\n"
                     "pid=$!\n"
                     "for i in $(seq 1 600); do grep -q '^window ' \"$2\" && break; sleep 0.05; done\n"
                     "kill -TERM $pid\n"
                     "wait $pid\n");
        std::fclose(f);
    }
    const std::string cmd = "sh " + script + " " + std::string(QUORBITAL_BINARY_DIR) + "/quorbital " + log;
    EXPECT_EQ(RunUnderXvfb(cmd, dir + "/xvfb.log"), 0) << ReadFile(log) << ReadFile(dir + "/xvfb.log");
    EXPECT_NE(ReadFile(log).find("terminate signal: quitting"), std::string::npos) << ReadFile(log);
}

}  // namespace
}  // namespace engine::desktop

namespace engine::desktop {
namespace {

// Keeps the board of a dump: the part that the pointer's clicks decide.
std::string BoardOf(const std::string& dump) {
    std::size_t start = dump.find("\"board\"");
    std::size_t end = dump.find("\"canAction\"");
    return start == std::string::npos || end == std::string::npos ? std::string()
                                                                  : dump.substr(start, end - start);
}

TEST(WindowScript, ClicksLandOnTheSameCellsAndSlotsAsHeadless) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const testsupport::TempFolder folder("quorbital-window");
    const std::string& dir = folder.Path();
    const std::string script = dir + "/play.txt";
    if (FILE* f = std::fopen(script.c_str(), "w")) {
        std::fputs(
            "call buy-block\ncall buy-block\ncall buy-block\nwait 5\n"
            "drag slot 0 cell 0 0\ndrag slot 1 slot 2\ndrag slot 2 cell 1 0\ntap cell 0 0\nwait 10\n",
            f);
        std::fclose(f);
    }
    const std::string game = std::string(QUORBITAL_BINARY_DIR) + "/quorbital";
    const std::string headless = game + " --headless --data-dir " + dir + "/h --script " + script +
                                 " --dump-state " + dir + "/h.json >" + dir + "/h.log 2>&1";
    ASSERT_EQ(std::system(headless.c_str()), 0) << ReadFile(dir + "/h.log");
    ASSERT_EQ(RunUnderXvfb(
                  game + " --data-dir " + dir + "/w --script " + script + " --dump-state " + dir + "/w.json",
                  dir + "/w.log"),
              0)
        << ReadFile(dir + "/w.log");
    const std::string h = BoardOf(ReadFile(dir + "/h.json")), w = BoardOf(ReadFile(dir + "/w.json"));
    ASSERT_NE(h.find("\"value\":2"), std::string::npos) << "the script merged and placed blocks:\n" << h;
    EXPECT_EQ(w, h);
}

}  // namespace
}  // namespace engine::desktop

namespace engine::desktop {
namespace {

void WriteText(const std::string& path, const std::string& text) {
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

// A textured quad in the world shows its texture the right way up: the texture's top row at the
// top of the face. The texture is red above and blue below; the camera looks straight at the quad.
TEST(WindowScreenshot, WorldQuadShowsItsTextureTheRightWayUp) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const testsupport::TempFolder folder("quorbital-window");
    const std::string& dir = folder.Path();
    ASSERT_EQ(std::system(("mkdir -p " + dir + "/scenes " + dir + "/textures").c_str()), 0);
    std::vector<std::uint8_t> texture;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool top = y < 4;
            texture.insert(texture.end(), {std::uint8_t(top ? 255 : 0), 0, std::uint8_t(top ? 0 : 255), 255});
        }
    ASSERT_TRUE(WritePng(dir + "/textures/updown.png", 8, 8, texture));
    WriteText(dir + "/scenes/updown.json", R"({
  "materials": {"picture": {"texture": "textures/updown.png", "color": "#ffffff"}},
  "objects": [
    {"name": "Camera", "position": [0, 0, -2],
     "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 0.5, "isMain": true}]},
    {"name": "Picture", "scale": [1, 1, 1],
     "components": [{"type": "MeshRenderer", "mesh": "Quad", "material": "picture"}]}
  ]
})");
    const std::string png = dir + "/shot.png", log = dir + "/shot.log";
    const std::string cmd = std::string(QUORBITAL_BINARY_DIR) + "/desktop_testscene --assets " + dir +
                            " --scene updown --window 200x200 --screenshot " + png + " --at-frame 3";
    ASSERT_EQ(RunUnderXvfb(cmd, log), 0) << ReadFile(log);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(ReadPng(png, w, h, rgba)) << ReadFile(log);
    ASSERT_EQ(w, 200);
    auto pixel = [&](int x, int y) { return &rgba[(static_cast<std::size_t>(y) * w + x) * 4]; };
    const std::uint8_t* top = pixel(100, 40);
    const std::uint8_t* bottom = pixel(100, 160);
    EXPECT_GT(top[0], 200) << "the top of the face is red";
    EXPECT_LT(top[2], 50);
    EXPECT_GT(bottom[2], 200) << "the bottom of the face is blue";
    EXPECT_LT(bottom[0], 50);
}

}  // namespace
}  // namespace engine::desktop
