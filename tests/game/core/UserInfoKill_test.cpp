// A process killed at any moment of play leaves the balance and the total earned in step: a coin change
// reaches the store as one transaction.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/store/SqlitePreferenceStore.h"
#include "game/core/UserInfo.h"

namespace game {
namespace {

namespace fs = std::filesystem;

struct Balance {
    double coin;
    double total;
};

// Earns in a child process, acknowledging each change over a pipe once it returned, and kills the
// child with SIGKILL after `killAfter` acknowledgements. Returns the last acknowledged balance.
Balance EarnAndKill(const fs::path& dir, int killAfter) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, -1};
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        engine::SqlitePreferenceStore store({.dataDir = dir.string()});
        UserInfo user(store);
        for (int i = 0; i < 10000000; ++i) {
            user.UserCoinChange(1.5, true);
            Balance now{user.Coin(), user.TotalCoin()};
            if (write(fds[1], &now, sizeof now) != static_cast<ssize_t>(sizeof now)) break;
        }
        _exit(0);
    }
    close(fds[1]);
    Balance last{-1, -1};
    Balance value{};
    int received = 0;
    while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
        last = value;
        if (++received == killAfter) kill(child, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child must die mid-play";
    return last;
}

TEST(UserInfoKillTest, AKillNeverLeavesTheTotalBehindTheBalance) {
    char pattern[] = "/tmp/quorbital-userinfo-kill-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    // Every change earns, so balance and total move together from 2000 and 2000. A kill between two
    // separate writes would leave the balance one payout ahead, which rounds of random kill times find.
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        Balance acked = EarnAndKill(dir, 5 + 17 * round);
        ASSERT_GE(acked.coin, 2000.0);
        engine::SqlitePreferenceStore store({.dataDir = dir.string()});
        ASSERT_TRUE(store.IsPersistent());
        UserInfo nextRun(store);
        EXPECT_EQ(nextRun.Coin(), nextRun.TotalCoin());
        EXPECT_GE(nextRun.Coin(), acked.coin) << "an acknowledged change was lost";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
