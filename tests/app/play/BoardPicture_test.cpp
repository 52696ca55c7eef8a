// The headless board print against the window's picture: column 0 and the inlet on the right,
// row 0 at the bottom.

#include <gtest/gtest.h>

#include "app/HeadlessRun.h"
#include "tests/app/play/GamePlayFixture.h"

namespace quorbital {
namespace {

class BoardPictureTest : public GamePlayTest {};

TEST_F(BoardPictureTest, ColumnZeroAndTheInletAreOnTheRightOfRowZero) {
    Boot(
        "pref float coin 1000\n"
        "call buy-block\ncall buy-block\ncall buy-block\nwait 5\n"
        "drag slot 0 slot 1\ndrag slot 1 cell 0 0\ndrag slot 2 cell 6 0\nwait 5\n");
    const std::string picture = BoardPicture();
    // The 2 stands on cell (0, 0) and covers (1, 0); the 1 is on cell (6, 0), the screen's left.
    EXPECT_NE(picture.find("  row 0 |    1  .    .    .    .    #      2| <- inlet\n"), std::string::npos)
        << picture;
    EXPECT_NE(picture.find("   column  6    5    4    3    2    1    0\n"), std::string::npos) << picture;
}

}  // namespace
}  // namespace quorbital
