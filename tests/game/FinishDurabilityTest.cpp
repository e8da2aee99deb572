// A level's finish under SIGKILL: a player process finishes level after level through the
// finish screen, telling the parent after each finish; the parent kills it at random
// moments, opens the store as the next start of the game would, and checks that it reads
// cleanly and holds the count of the last finish told or of the one in flight. The run is
// counted in kills, never in time, so a busy machine only makes it slower.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/GameSetup.h"
#include "game/Levels.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefab.h"
#include "platform/core/PrefsStore.h"
#include "platform/ui/UiSystem.h"
#include "scene/RavoSceneController.h"
#include "scene/TouchUiPreviewScene.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

/// Finishes level `from`, then each later one, through the level's finish screen (opened,
/// then closed again by the next finish); after the last it finishes the last again, for as
/// long as it lives. One level scene serves for all, told which level it is, so nearly all
/// of a step is the finish itself.
[[noreturn]] void player(const fs::path& file, int from, int ackFd) {
    Log::setSink([](LogLevel, std::string_view) {});
    PrefsStore store(file);
    Engine engine;
    engine.setPrefs(&store);
    engine.addSystem<UiSystem>().setScreenSize(Vec2(1280.0f, 720.0f));
    for (int n = 1; n <= Levels::NUMBER_OF_LEVELS; ++n)
        engine.scenes().add(Levels::sceneName(n), n, [](Engine& e) {
            return Prefab::instantiate(e, kLevelUiPrefab) != nullptr;
        });
    if (!engine.loadSceneNow(Levels::sceneName(from))) ::_exit(4);
    engine.runFrame(1.0f / 60.0f);
    RavoSceneController* c = RavoSceneController::findInScene(engine);
    if (!c) ::_exit(4);
    for (int n = from;; n = std::min(n + 1, Levels::NUMBER_OF_LEVELS)) {
        if (c->pause) c->Mobile_Pause(true);  // the finish screen of the level before closes
        c->currentLevel = n;
        c->Mobile_Pause(true);  // the finish zone's call: the finish screen opens
        if (::write(ackFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(3);
    }
}

std::vector<std::string> temporaries(const fs::path& file) {
    std::vector<std::string> names;
    const std::string prefix = file.filename().string() + ".tmp";
    for (const auto& e : fs::directory_iterator(file.parent_path()))
        if (e.path().filename().string().starts_with(prefix))
            names.push_back(e.path().filename().string());
    return names;
}

/// Fast scratch space: the kills are survived by rename(), which tmpfs has too.
fs::path scratch(const std::string& name) {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) {
        const fs::path dir =
            fs::path("/dev/shm") / ("skyway-test-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir, ec);
        if (fs::create_directories(dir, ec)) return dir;
    }
    return test::tempDir(name);
}

TEST(FinishDurability, AKilledFinishLeavesTheOldCountOrTheNew) {
    registerAllComponentsOnce();
    const fs::path dir = scratch("finish-kill");
    const fs::path file = dir / "prefs.json";
    constexpr int kKills = 100, kInsideSave = 30, kMaxKills = 5000, kMeanAcks = 4;
    std::mt19937 rng(77);
    int kills = 0, insideSave = 0, broken = 0, lastAck = 0, rounds = 0;
    std::string firstProblem;
    double stepSeconds = 1e-3;  // refined from the acknowledgements
    while ((kills < kKills || insideSave < kInsideSave) && kills < kMaxKills) {
        if (lastAck >= Levels::NUMBER_OF_LEVELS) {
            // Every level finished: a fresh player's store, and round again.
            fs::remove(file);
            lastAck = 0;
            ++rounds;
        }
        const std::vector<std::string> before = temporaries(file);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            player(file, lastAck + 1, fds[1]);
        }
        ::close(fds[1]);
        std::string received;
        auto acks = [&] { return static_cast<int>(received.size() / sizeof(int)); };
        auto readSome = [&] {
            char buffer[256];
            const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
            if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
            return n > 0;
        };
        const int target = std::uniform_int_distribution<int>(0, 2 * kMeanAcks)(rng);
        const auto started = std::chrono::steady_clock::now();
        bool gone = false;
        while (acks() < target && !gone) gone = !readSome();
        if (acks() > 1)
            stepSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() /
                acks();
        // Asleep, never spinning, so the player is stopped anywhere in a step.
        std::this_thread::sleep_for(std::chrono::duration<double>(
            std::uniform_real_distribution<double>(0.0, stepSeconds)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        while (readSome()) {
        }
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the player stopped by itself with status " << status;
        ++kills;
        if (acks() > 0)
            std::memcpy(&lastAck, received.data() + (acks() - 1) * sizeof(int), sizeof(int));
        for (const std::string& t : temporaries(file))
            if (std::find(before.begin(), before.end(), t) == before.end()) {
                ++insideSave;
                break;
            }

        LogCapture log;
        PrefsStore store(file);
        const int count = store.getInt(Levels::completedLevels, 0);
        std::string problem;
        if (!log.lines().empty())
            problem = log.lines()[0].text;
        else if (count != lastAck && count != std::min(lastAck + 1, Levels::NUMBER_OF_LEVELS))
            problem = "holds " + std::to_string(count) + " after the finish of " +
                      std::to_string(lastAck) + " was told";
        if (!problem.empty() && broken++ == 0) firstProblem = problem;
        // The next player goes on from what the store holds.
        lastAck = count;
    }
    std::printf("finish player: %d kills, %d inside a save, %d rounds of the levels, %d broken\n",
                kills, insideSave, rounds, broken);
    EXPECT_EQ(broken, 0) << firstProblem;
    EXPECT_GE(kills, kKills);
    EXPECT_GE(insideSave, kInsideSave) << "most kills fell between saves and proved little";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sky
