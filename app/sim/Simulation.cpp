#include "app/sim/Simulation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <utility>

#include "app/GameSession.h"
#include "app/StateDump.h"
#include "app/scenario/GameScenarioHost.h"
#include "app/scenario/ScenarioPlayer.h"
#include "engine/core/Platform.h"
#include "engine/physics/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/board/BlockInfo.h"
#include "game/board/GameModelManager.h"
#include "game/core/GameZone.h"
#include "game/core/PlayerStatistics.h"
#include "game/core/UserInfo.h"
#include "game/play/MyTest.h"
#include "game/play/RobotFingerManager.h"
#include "game/ui/RewardVideoAvailability.h"

namespace quorbital {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// A drop's move and the HUD's own reactions settle within this; a gate closed longer than
// kStuckGateFrames with no dialog up is a game that no longer takes input.
constexpr int kSettleLimitFrames = 120;
constexpr int kStuckGateFrames = 1200;
constexpr int kIdleFrames = 30;
// A pulse cannot come sooner than its press animation ends (0.2 s down, 0.2 s up).
constexpr int kShortestPulseFrames = 25;
// Corrections of a steered drag before the finger lets go where it is.
constexpr int kSteerSteps = 8;
// Presses on a dialog's buttons before it counts as one that does not close.
constexpr int kDialogAnswers = 5;

using Cell = std::pair<int, int>;  // column, row
using Lines = std::vector<std::string>;

std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
    return buffer;
}

std::vector<Cell> ShapeAt(int value, Cell base) {
    std::vector<Cell> cells;
    const game::BlockData* data = game::GameZone::FindBlockData(value);
    if (!data) return cells;
    std::vector<engine::Vector2> out;
    game::GameModelManager::OccupiedCells(*data, {float(base.first), float(base.second)}, out);
    for (engine::Vector2 v : out) cells.emplace_back(int(v.x), int(v.y));
    return cells;
}

bool Fits(const std::vector<Cell>& shape, const std::set<Cell>& freeCells) {
    if (shape.empty()) return false;
    for (const Cell& c : shape)
        if (!freeCells.count(c)) return false;
    return true;
}

// The board as the bot reads it before each move.
struct BoardView {
    struct Block {
        const game::BlockInfo* info;
        int value;
        Cell base;
        bool earning;
        std::vector<Cell> cells;
    };
    std::array<int, 3> slots{};
    std::vector<Block> blocks;
    std::set<Cell> open, freeCells, earningCells;

    static BoardView Read() {
        game::GameModelManager& model = game::GameModelManager::Instance();
        BoardView view;
        view.slots = model.WaitingSlotValues();
        for (engine::Vector2 c : model.OpenCells()) view.open.emplace(int(c.x), int(c.y));
        view.freeCells = view.open;
        for (engine::Vector2 c : model.CoveredCells()) view.freeCells.erase({int(c.x), int(c.y)});
        const auto& earning = model.EarningBlocks();
        for (const game::BlockInfo* b : model.BoardBlocks()) {
            Block block{b, b->blockValue, {int(b->mapPos.x), int(b->mapPos.y)}, false, {}};
            block.earning = std::find(earning.begin(), earning.end(), b) != earning.end();
            block.cells = ShapeAt(block.value, block.base);
            if (block.earning) view.earningCells.insert(block.cells.begin(), block.cells.end());
            view.blocks.push_back(std::move(block));
        }
        return view;
    }
    int FreeSlot() const {
        for (int i = 0; i < 3; ++i)
            if (slots[i] <= 0) return i;
        return -1;
    }
    // Whether a block on these cells would join the earning group (or start it on the inlet).
    bool Connects(const std::vector<Cell>& shape, const std::set<Cell>& earningGroup) const {
        for (const Cell& c : shape) {
            if (c == Cell{0, 0}) return true;
            for (const engine::Vector2& d : game::GameZone::RoundPos)
                if (earningGroup.count({c.first + int(d.x), c.second + int(d.y)})) return true;
        }
        return false;
    }
    // The lowest, then rightmost-on-screen base where a block of that value fits on these free cells
    // and earns; false when there is none.
    bool BestEarningBase(int value, const std::set<Cell>& cells, const std::set<Cell>& group,
                         Cell& out) const {
        for (int row = 0; row < game::GameZone::MAP_MAX_LINE; ++row)
            for (int col = 0; col < game::GameZone::MAP_MAX_SINGLE_LINE_COUNT; ++col) {
                std::vector<Cell> shape = ShapeAt(value, {col, row});
                if (Fits(shape, cells) && Connects(shape, group)) {
                    out = {col, row};
                    return true;
                }
            }
        return false;
    }
    bool FitsAnywhere(int value, const std::set<Cell>& cells) const {
        for (const Cell& c : cells)
            if (Fits(ShapeAt(value, c), cells)) return true;
        return false;
    }
};

std::string CellTarget(Cell c) {
    return "cell " + std::to_string(c.first) + " " + std::to_string(c.second);
}
std::string SlotTarget(int i) {
    return "slot " + std::to_string(i);
}

// Screen points of the board's places, as a player's finger meets them.
engine::Vector3 PivotWorld(int value, Cell base) {
    game::GameModelManager& model = game::GameModelManager::Instance();
    const game::BlockData* data = game::GameZone::FindBlockData(value);
    engine::Vector3 pivot = model.BlocksObject()->TransformPoint(
        model.PlacementPosition(*data, {float(base.first), float(base.second)}));
    pivot.y = 0;
    return pivot;
}
engine::Vector3 CellWorld(Cell c) {
    game::GameModelManager& model = game::GameModelManager::Instance();
    return model.BoardObject()->TransformPoint(model.CellPosition({float(c.first), float(c.second)}));
}
engine::Vector3 Screen(engine::Vector3 world) {
    return engine::Runtime::Current().GetPhysics().MainCamera()->WorldToScreenPoint(world);
}
bool CanAim(int value) {
    game::GameModelManager& model = game::GameModelManager::Instance();
    return game::GameZone::FindBlockData(value) && model.BlocksObject() && model.BoardObject() &&
           model.WaitingSlotsObject() && engine::Runtime::Current().GetPhysics().MainCamera();
}

// A drag is steered the way a player does it: press, hold until the block lifts, move the finger
// towards where the block should go and correct by where the floating block actually is, until the
// game shows the drop it will make; then let go. The bot's plan for one is an internal line:
//   @drag PRESS_X PRESS_Y TARGET_X TARGET_Z slot I | cell X Y
// (screen pixels for the press, world x and z for the pivot's goal).
constexpr float kFloatHeight = 0.17f;
std::string SteeredDrag(engine::Vector3 press, engine::Vector3 toPivot, const std::string& target) {
    const engine::Vector3 p = Screen(press);
    return Format("@drag %.2f %.2f %.4f %.4f ", p.x, p.y, toPivot.x, toPivot.z) + target;
}

// A block on the board is pressed where the finger meets it and not a block in front of it: on
// the top of one of its cells, the one nearest its pivot that a ray from the camera reaches first.
engine::Vector3 GripPoint(const game::BlockInfo* info, int value, Cell base, bool earning) {
    engine::Runtime& runtime = engine::Runtime::Current();
    engine::Camera* camera = runtime.GetPhysics().MainCamera();
    const engine::Vector3 pivot = PivotWorld(value, base);
    std::vector<Cell> cells = ShapeAt(value, base);
    auto distance = [&](const Cell& c) {
        engine::Vector3 w = CellWorld(c);
        return (w.x - pivot.x) * (w.x - pivot.x) + (w.z - pivot.z) * (w.z - pivot.z);
    };
    std::stable_sort(cells.begin(), cells.end(),
                     [&](const Cell& a, const Cell& b) { return distance(a) < distance(b); });
    const std::uint32_t pressLayers = game::GameZone::LayerMask_Block | game::GameZone::LayerMask_Expand |
                                      game::GameZone::LayerMask_MapLock |
                                      game::GameZone::LayerMask_AdMaxBlock;
    engine::Vector3 first{};
    for (const Cell& c : cells) {
        engine::Vector3 top = CellWorld(c);
        top.y = earning ? 0.15f : 0.1f;
        if (&c == &cells.front()) first = top;
        const engine::Vector3 s = Screen(top);
        engine::RaycastHit hit;
        if (!runtime.GetPhysics().Raycast(camera->ScreenPointToRay({s.x, s.y}), 32.0f, pressLayers, hit))
            continue;
        engine::SceneObject* root =
            hit.object && hit.object->Parent() ? hit.object->Parent()->Parent() : nullptr;
        if (root && root->GetComponent<game::BlockInfo>() == info) return top;
    }
    return first;
}

engine::Vector3 SlotWorld(int slot) {
    return game::GameModelManager::Instance().WaitingSlotsObject()->Child(slot)->Position();
}

Lines SlotToCell(int slot, int value, Cell base) {
    if (!CanAim(value)) return {"drag " + SlotTarget(slot) + " " + CellTarget(base)};
    return {"# waiting slot " + std::to_string(slot) + " to the board, base " + CellTarget(base),
            SteeredDrag(SlotWorld(slot), PivotWorld(value, base), CellTarget(base))};
}

Lines CellToSlot(const game::BlockInfo* info, int value, Cell base, bool earning, int slot) {
    if (!CanAim(value)) return {"drag " + CellTarget(base) + " " + SlotTarget(slot)};
    return {"# the block at " + CellTarget(base) + " onto waiting slot " + std::to_string(slot),
            SteeredDrag(GripPoint(info, value, base, earning), SlotWorld(slot), SlotTarget(slot))};
}

Lines CellToCell(const game::BlockInfo* info, int value, Cell from, bool earning, Cell to) {
    if (!CanAim(value)) return {"drag " + CellTarget(from) + " " + CellTarget(to)};
    return {"# the block at " + CellTarget(from) + " to " + CellTarget(to),
            SteeredDrag(GripPoint(info, value, from, earning), PivotWorld(value, to), CellTarget(to))};
}

bool Showing(engine::World& world, const char* path) {
    engine::SceneObject* o = world.Find(path);
    return o && o->ActiveInHierarchy();
}

class Bot {
public:
    Bot(const SimulationOptions& options, SimulationReport& report) : options_(options), report_(report) {}

    bool Run(std::string& error) {
        Script start;
        if (!options_.startScript.empty()) {
            auto loaded = LoadScript(options_.startScript, error);
            if (!loaded) return false;
            start = std::move(*loaded);
        }
        GameSessionDesc desc;
        desc.memoryStore = true;
        desc.runtime.platform = std::make_unique<engine::HeadlessPlatform>(engine::Vector2{1080, 1920});
        // A player past the tutorial unless the start state says otherwise.
        desc.prefs.push_back(Command{
            .kind = Command::Kind::Pref, .prefType = "text", .key = "noviceguidance", .value = "[20]"});
        desc.prefs.insert(desc.prefs.end(), start.prefs.begin(), start.prefs.end());
        session_ = std::make_unique<GameSession>(std::move(desc));
        if (!session_->Start(error)) return false;
        host_ = std::make_unique<GameScenarioHost>(session_->GetRuntime());
        Runtime().Step();
        // Every video the player starts is watched to its reward.
        if (!Play({"ad reward"}, error)) return false;
        Sample();

        const double limit = options_.minutes * 60.0;
        while (Seconds() < limit) {
            if (!Settle(error)) return false;
            if (!report_.softLocks.empty()) break;
            Lines move = Decide();
            const std::string plan = Joined(move);
            if (!move.empty() && refusedUntil_.count(plan) && Seconds() < refusedUntil_[plan]) move.clear();
            if (move.empty()) {
                if (std::string why; IsSoftLocked(why)) {
                    RecordSoftLock(why);
                    break;
                }
                if (!Idle(error)) return false;
            } else {
                const std::string before = Fingerprint();
                if (!Move(move, error)) return false;
                NoteRefusal(plan, Fingerprint() == before);
            }
            NoteBlocks();
            if (Seconds() >= nextSample_) Sample();
        }
        Sample();
        report_.seconds = Seconds();
        report_.videosWatched = game::PlayerStatistics::Instance().VideosWatched();
        report_.finalDump = DumpState(Runtime());
        host_.reset();
        session_.reset();
        return true;
    }

private:
    engine::Runtime& Runtime() { return session_->GetRuntime(); }
    double Seconds() { return Runtime().Clock().FrameCount() * kFrameSeconds; }
    game::GameModelManager& Model() { return game::GameModelManager::Instance(); }
    game::UserInfo& User() { return game::UserInfo::GetInstance(); }

    // A move of the player's: remembered with the state before it, so that a soft-lock can be
    // replayed from a few moves back.
    bool Move(const Lines& lines, std::string& error) {
        Recent entry{PrefLines(), lines};
        ++report_.actions;
        const bool ok = Act(entry.move, error);
        recent_.push_back(std::move(entry));
        if (recent_.size() > kMovesKept) recent_.pop_front();
        return ok;
    }

    // Plays the plan's lines; a steered drag becomes the pointer lines it took.
    bool Act(Lines& lines, std::string& error) {
        Lines played;
        for (const std::string& line : lines) {
            if (line.rfind("@drag ", 0) != 0) {
                if (!Play({line}, error)) return false;
                played.push_back(line);
            } else if (!Steer(line, played, error)) {
                return false;
            }
        }
        lines = std::move(played);
        return true;
    }

    bool Steer(const std::string& plan, Lines& played, std::string& error) {
        float px = 0, py = 0, tx = 0, tz = 0;
        char kind[8] = {};
        int a = 0, b = 0;
        const int n =
            std::sscanf(plan.c_str(), "@drag %f %f %f %f %7s %d %d", &px, &py, &tx, &tz, kind, &a, &b);
        const bool toSlot = n >= 6 && std::string(kind) == "slot";
        if (n < 6 || (!toSlot && n < 7)) {
            error = "bad drag plan: " + plan;
            return false;
        }
        auto play = [&](const std::string& line) {
            played.push_back(line);
            return Play({line}, error);
        };
        if (!play(Format("press screen %.2f %.2f", px, py)) ||
            !play("wait " + std::to_string(ScenarioPlayer::kDragHoldFrames)))
            return false;
        game::MyTest* driver = game::MyTest::Instance();
        engine::Vector3 goal{tx, kFloatHeight, tz};
        engine::Vector2 pointer{px, py};
        const game::RayClickType wanted = toSlot && Model().WaitingSlotValues()[a] > 0
                                              ? game::RayClickType::BlockMerge
                                              : game::RayClickType::BlockPlace;
        for (int i = 0; driver && driver->isLongPress && driver->mousingTrans && i < kSteerSteps; ++i) {
            engine::Vector3 at = driver->mousingTrans->Position();
            const bool onTarget = toSlot ? driver->mousingNotInMapPosIdx == a
                                         : driver->mousingInMapPos.x == a && driver->mousingInMapPos.y == b;
            if (i > 0 && driver->rayClickType == wanted && onTarget) break;
            at.y = kFloatHeight;
            const engine::Vector3 correction = Screen(goal) - Screen(at);
            pointer = pointer + engine::Vector2{correction.x, correction.y};
            if (!play(Format("move screen %.2f %.2f", pointer.x, pointer.y))) return false;
        }
        return play("release") && play("wait " + std::to_string(ScenarioPlayer::kDragSettleFrames));
    }

    bool Play(const Lines& lines, std::string& error) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        const long long frame = Runtime().Clock().FrameCount();
        if (frame > loggedFrame_) report_.moves += "wait " + std::to_string(frame - loggedFrame_) + "\n";
        report_.moves += text;
        auto script = ParseScript(text, "bot", error);
        if (!script) return false;
        ScenarioPlayer player(Runtime(), *Runtime().Headless(), *host_, *script);
        if (!player.PlayAll(error)) {
            error = "the move \"" + lines.front() + "\" failed: " + error;
            return false;
        }
        loggedFrame_ = Runtime().Clock().FrameCount();
        return true;
    }

    // Steps until the input gate is open again after a drop; a dialog that opened by itself is
    // answered. A gate that stays closed with no dialog up is recorded as a soft-lock.
    bool Settle(std::string& error) {
        int closedFor = 0, answered = 0;
        while (!game::GameZone::CanAction() || AnyDialog()) {
            if (AnyDialog()) {
                if (++answered > kDialogAnswers) {
                    RecordSoftLock("a dialog stays open whatever the player presses");
                    return true;
                }
                if (!AnswerDialog(error)) return false;
                continue;
            }
            if (++closedFor > kStuckGateFrames) {
                RecordSoftLock(
                    "the board takes no input: the input gate stayed closed for 20 s with no dialog open");
                return true;
            }
            Wait(1);
        }
        return true;
    }

    bool AnyDialog() {
        engine::World& world = Runtime().GetWorld();
        return Showing(world, "/UICanvas/Pop/AdMaxBlocks") || Showing(world, "/UICanvas/Pop/OfflineEarn") ||
               Showing(world, "/UICanvas/Tip/HavingFun") || Showing(world, "/UICanvas/Tip/NetError") ||
               Showing(world, "/UICanvas/Pop/PopTools") || Showing(world, "/UICanvas/Pop/Setting");
    }

    // The dialogs that open on their own: the offered block after a merge record, the offline
    // earnings. With videos the offer is watched for; otherwise the plain way out is taken once it
    // shows.
    bool AnswerDialog(std::string& error) {
        engine::World& world = Runtime().GetWorld();
        for (const char* name : {"AdMaxBlocks", "OfflineEarn"}) {
            const std::string root = std::string("/UICanvas/Pop/") + name;
            if (!Showing(world, root.c_str())) continue;
            const bool slotFree = Model().NotInMapCanAdd() || std::string(name) == "OfflineEarn";
            if (OfferVideos() && VideoAllowed() && slotFree) {
                NoteVideo();
                return Move({"tap ui Pop/" + std::string(name) + "/OKBtn", "wait 2"}, error);
            }
            // The way out is pressable only after a short delay: the player waits for it.
            for (int i = 0; i < 600 && !Pressable((root + "/CancelBtn").c_str()); ++i) Wait(1);
            return Move({"tap ui Pop/" + std::string(name) + "/CancelBtn", "wait 2"}, error);
        }
        if (Showing(world, "/UICanvas/Pop/PopTools"))
            return Play({"tap ui Pop/PopTools/Middle/CloseBtn"}, error);
        if (Showing(world, "/UICanvas/Pop/Setting")) return Play({"tap ui Pop/Setting/CloseBtn"}, error);
        if (Showing(world, "/UICanvas/Tip/HavingFun")) return Play({"tap ui Tip/HavingFun/OKBtn"}, error);
        if (Showing(world, "/UICanvas/Tip/NetError")) return Play({"tap ui Tip/NetError/OKBtn"}, error);
        return true;
    }

    static std::string Joined(const Lines& lines) {
        std::string out;
        for (const std::string& line : lines) out += line + "\n";
        return out;
    }

    // What a move can change, coins aside (they flow on their own): the board, the slots, the
    // record's counts and areas, the open dialogs, the robot finger.
    std::string Fingerprint() {
        game::UserInfo& user = User();
        std::string f;
        for (int v : Model().WaitingSlotValues()) f += std::to_string(v) + ",";
        for (const game::BlockInfo* b : Model().BoardBlocks())
            f += std::to_string(b->blockValue) + "@" + std::to_string(int(b->mapPos.x)) + "." +
                 std::to_string(int(b->mapPos.y)) + ",";
        f += std::to_string(user.CmnCoinBuyBlockCount()) + "/" +
             std::to_string(user.BlockMoneyIncomeBuyCount()) + "/" +
             std::to_string(user.AutoClickSpeedBuyCount()) + "/" +
             std::to_string(user.OfflineEarningBuyCount()) + "/" + std::to_string(user.GameLine()) + "/" +
             std::to_string(user.MapUnlockKey().size()) + "/" + std::to_string(user.MergeAdBlockValue()) +
             "/" + std::to_string(game::PlayerStatistics::Instance().VideosWatched()) + "/" +
             std::to_string(AnyDialog()) + std::to_string(game::RobotFingerManager::Instance().isRoboting);
        return f;
    }

    // A move that changed nothing three times running is one the game refuses: it is reported and
    // not tried again for a minute of game time.
    void NoteRefusal(const std::string& plan, bool changedNothing) {
        if (!changedNothing) {
            refusedRun_ = 0;
            return;
        }
        refusedRun_ = plan == refusedPlan_ ? refusedRun_ + 1 : 1;
        refusedPlan_ = plan;
        if (refusedRun_ < kRefusalsBeforeBan) return;
        refusedUntil_[plan] = Seconds() + 60.0;
        ++report_.refusedMoves;
        if (report_.refusedExamples.size() < 5) {
            std::string oneLine = plan;
            std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
            report_.refusedExamples.push_back(Format("%.0f s: ", Seconds()) + oneLine);
        }
        refusedRun_ = 0;
    }

    // Frames that pass between the player's moves; the replay of the recent moves waits them too.
    void Wait(int frames) {
        Runtime().StepFrames(frames);
        if (recent_.empty()) return;
        Lines& move = recent_.back().move;
        int before = 0;
        if (!move.empty() && std::sscanf(move.back().c_str(), "wait %d", &before) == 1)
            move.back() = "wait " + std::to_string(before + frames);
        else
            move.push_back("wait " + std::to_string(frames));
    }

    bool Pressable(const char* path) {
        engine::SceneObject* o = Runtime().GetWorld().Find(path);
        if (!o || !o->ActiveInHierarchy()) return false;
        const engine::Button* button = o->GetComponent<engine::Button>();
        return !button || button->interactable;
    }

    // Whether the player watches the videos that give blocks, areas and boosters.
    bool OfferVideos() const { return options_.videos && !options_.onlyUpgradeVideos; }

    bool VideoReady() { return game::RewardVideoAvailability::GetInstance().IsReady(); }
    bool VideoAllowed() { return VideoReady() && Seconds() >= lastVideo_ + options_.videoGapSeconds; }
    // A video asked for: the next one waits the gap the player keeps between videos.
    void NoteVideo() { lastVideo_ = Seconds(); }

    // ---- the strategy

    Lines Decide() {
        BoardView view = BoardView::Read();
        game::UserInfo& user = User();
        const double coins = user.Coin();

        // Merge: two equal waiting blocks, or a board block onto the waiting block of its value.
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                if (view.slots[i] > 0 && view.slots[i] == view.slots[j] &&
                    view.slots[i] < game::GameZone::BLOCK_VALUE_MAX)
                    return {"drag " + SlotTarget(j) + " " + SlotTarget(i)};
        for (int i = 0; i < 3; ++i)
            for (const BoardView::Block& b : view.blocks)
                if (b.value == view.slots[i] && b.value < game::GameZone::BLOCK_VALUE_MAX &&
                    (options_.greedyMerge || MergeKeepsEarning(view, b)))
                    return CellToSlot(b.info, b.value, b.base, b.earning, i);

        // Buy whenever a slot is free and the coins reach the price.
        const int freeSlot = view.FreeSlot();
        const int price = game::GameZone::GetCmnMoneyBuyBlockCost();
        if (freeSlot >= 0 && coins >= price) return {"call buy-block", "wait 2"};

        // A board block that does not earn goes where it does.
        for (const BoardView::Block& b : view.blocks) {
            if (b.earning) continue;
            std::set<Cell> cells = view.freeCells;
            cells.insert(b.cells.begin(), b.cells.end());
            Cell base;
            if (view.BestEarningBase(b.value, cells, view.earningCells, base) && base != b.base)
                return CellToCell(b.info, b.value, b.base, b.earning, base);
        }

        // Place the largest waiting block that earns where it lands, when the slots are full or the
        // next block is not affordable yet.
        if (freeSlot < 0 || coins < price) {
            int best = -1;
            Cell bestBase;
            for (int i = 0; i < 3; ++i) {
                if (view.slots[i] <= 0 || (best >= 0 && view.slots[i] <= view.slots[best])) continue;
                Cell base;
                if (view.BestEarningBase(view.slots[i], view.freeCells, view.earningCells, base)) {
                    best = i;
                    bestBase = base;
                }
            }
            if (best >= 0) return SlotToCell(best, view.slots[best], bestBase);
        }

        if (options_.videos && VideoAllowed()) {
            Lines video = VideoMove(view, price, coins);
            if (!video.empty()) {
                NoteVideo();
                return video;
            }
        }

        // More room when the blocks waiting find none: the cheapest area or row the coins reach.
        bool roomWanted = freeSlot < 0;
        for (int i = 0; i < 3 && roomWanted; ++i) {
            Cell base;
            if (view.slots[i] > 0 &&
                view.BestEarningBase(view.slots[i], view.freeCells, view.earningCells, base))
                roomWanted = false;
        }
        if (roomWanted) {
            Lines room = RoomMove(coins);
            if (!room.empty()) return room;
        }

        // The upgrade with the best return for its price.
        return UpgradeMove(view, coins, false);
    }

    // Whether taking this board block into a merge leaves the board earning: other blocks still
    // earn, or the doubled block finds an earning place where it stood.
    bool MergeKeepsEarning(const BoardView& view, const BoardView::Block& b) {
        for (const BoardView::Block& other : view.blocks)
            if (&other != &b && other.earning) return true;
        std::set<Cell> cells = view.freeCells;
        cells.insert(b.cells.begin(), b.cells.end());
        Cell base;
        return view.BestEarningBase(b.value * 2, cells, {}, base);
    }

    // Coins the machine pays per second now, and what one more income or speed level would add.
    struct Returns {
        double income = 0, speed = 0;
    };
    Returns UpgradeReturns() {
        game::GameModelManager& model = Model();
        double payout = 0;
        for (const game::BlockInfo* b : model.EarningBlocks())
            payout += b->blockValue + game::GameZone::GetBlockIncomeValue();
        payout *= model.totalMultiple();
        const double pulse = std::max(game::GameZone::GetAutoClickValue(), kShortestPulseFrames);
        // The panel shows the next speed as a factor of the base interval of 60 frames.
        const double nextPulse = std::max(
            60.0 / game::GameZone::GetAutoClickNextValue() + game::GameZone::AutoClickSpace_Value_Min,
            double(kShortestPulseFrames));
        Returns r;
        r.income = 0.1 * double(model.EarningBlocks().size()) * model.totalMultiple() * 60.0 / pulse;
        r.speed = payout * 60.0 * (1.0 / nextPulse - 1.0 / pulse);
        return r;
    }

    Lines UpgradeMove(const BoardView&, double coins, bool forVideo) {
        game::UserInfo& user = User();
        const char* kPanel = "tap ui Main/Middle/ToolBtns/UpBtn";
        const char* kClose = "tap ui Pop/PopTools/Middle/CloseBtn";
        if (user.BlockMoneyIncomeFree() == 1) return {kPanel, "tap ui Pop/PopTools/Middle/IncomeBtn", kClose};
        if (user.AutoClickSpeedFree() == 1) return {kPanel, "tap ui Pop/PopTools/Middle/SpeedBtn", kClose};
        if (Model().EarningBlocks().empty()) return {};
        Returns r = UpgradeReturns();
        const double incomeCost = game::GameZone::GetBlockIncomeCost();
        const double speedCost = game::GameZone::GetAutoClickCost();
        const bool incomeBest = r.income / incomeCost >= r.speed / speedCost;
        if (forVideo) {
            // A video costs no coins: the larger gain.
            const bool income = r.income >= r.speed;
            if ((income ? r.income : r.speed) <= 0) return {};
            const double cost = income ? incomeCost : speedCost;
            if (coins >= cost) return {};
            return {kPanel,
                    income ? "tap ui Pop/PopTools/Middle/IncomeBtn" : "tap ui Pop/PopTools/Middle/SpeedBtn",
                    "wait 2", kClose};
        }
        const double cost = incomeBest ? incomeCost : speedCost;
        if ((incomeBest ? r.income : r.speed) <= 0 || coins < cost) return {};
        return {kPanel,
                incomeBest ? "tap ui Pop/PopTools/Middle/IncomeBtn" : "tap ui Pop/PopTools/Middle/SpeedBtn",
                kClose};
    }

    Lines RoomMove(double coins) {
        game::UserInfo& user = User();
        const std::vector<std::string>& open = user.MapUnlockKey();
        const game::MapLockData* cheapest = nullptr;
        std::string cheapestKey;
        for (const auto& [key, lock] : game::GameZone::MapLockDatas) {
            if (lock.unlockType != game::UnlockType::Money) continue;
            if (std::find(open.begin(), open.end(), key) != open.end()) continue;
            if (!cheapest || lock.unlockCost < cheapest->unlockCost) {
                cheapest = &lock;
                cheapestKey = key;
            }
        }
        if (cheapest && coins >= cheapest->unlockCost)
            return {"tap object /model_game/map_lock/" + cheapestKey + "/Collider", "wait 2"};
        auto row = game::GameZone::UnlockGameLineCost.find(user.GameLine() + 1);
        if (!cheapest && row != game::GameZone::UnlockGameLineCost.end() && coins >= row->second)
            return {"tap object /model_game/map_more_bg", "wait 2"};
        return {};
    }

    // A video offer worth taking now, in the order of what it gives: board areas, the offered
    // block, the robot finger, a block when coins fall short, an upgrade level.
    Lines VideoMove(const BoardView& view, int price, double coins) {
        if (options_.onlyUpgradeVideos) return UpgradeMove(view, coins, true);
        game::UserInfo& user = User();
        const std::vector<std::string>& open = user.MapUnlockKey();
        for (const auto& [key, lock] : game::GameZone::MapLockDatas)
            if (lock.unlockType == game::UnlockType::Ad &&
                std::find(open.begin(), open.end(), key) == open.end())
                return {"tap object /model_game/map_lock/" + key + "/Collider", "wait 2"};
        if (user.MergeAdBlockValue() > 0 && view.FreeSlot() >= 0 &&
            Showing(Runtime().GetWorld(), "/model_game/ad_max_block"))
            return {"tap object /model_game/ad_max_block", "wait 2"};
        game::RobotFingerManager& robot = game::RobotFingerManager::Instance();
        if (!robot.isRoboting && !Model().EarningBlocks().empty() && robot.robotFingerBtnGo &&
            robot.robotFingerBtnGo->ActiveInHierarchy() &&
            robot.robotFingerBtnGo->LocalPosition().x > game::RobotFingerManager::RobotFingerBtnShow_X - 1)
            return {"tap ui Main/RobotFingerBtn", "wait 2"};
        if (view.FreeSlot() >= 0 && coins < price)
            return {"tap ui Main/Middle/ToolBtns/AdBlockBtn", "wait 2"};
        return UpgradeMove(view, coins, true);
    }

    bool Idle(std::string& error) {
        if (options_.tapsPerSecond <= 0 || Model().EarningBlocks().empty()) {
            Wait(kIdleFrames);
            return true;
        }
        const int gap = std::max(2, int(std::lround(60.0 / options_.tapsPerSecond)));
        for (int done = 0; done < kIdleFrames; done += gap)
            if (!Play({"tap cell 0 0", "wait " + std::to_string(gap - 2)}, error)) return false;
        return true;
    }

    // ---- what the run finds

    bool IsSoftLocked(std::string& why) {
        BoardView view = BoardView::Read();
        game::UserInfo& user = User();
        const double coins = user.Coin();
        if (!Model().EarningBlocks().empty()) return false;
        if (view.FreeSlot() >= 0 && coins >= game::GameZone::GetCmnMoneyBuyBlockCost()) return false;
        if (OfferVideos() && view.FreeSlot() >= 0) return false;  // a block for a video
        for (int i = 0; i < 3; ++i) {
            if (view.slots[i] <= 0) continue;
            for (int j = 0; j < 3; ++j)
                if (j != i && view.slots[j] == view.slots[i]) return false;
            for (const BoardView::Block& b : view.blocks)
                if (b.value == view.slots[i]) return false;
            if (view.FitsAnywhere(view.slots[i], view.freeCells)) return false;
        }
        for (const BoardView::Block& b : view.blocks) {
            if (view.FreeSlot() >= 0) return false;
            std::set<Cell> cells = view.freeCells;
            cells.insert(b.cells.begin(), b.cells.end());
            for (const Cell& c : cells)
                if (c != b.base && Fits(ShapeAt(b.value, c), cells)) return false;
        }
        const std::vector<std::string>& open = user.MapUnlockKey();
        for (const auto& [key, lock] : game::GameZone::MapLockDatas) {
            if (std::find(open.begin(), open.end(), key) != open.end()) continue;
            if (lock.unlockType == game::UnlockType::Ad ? OfferVideos() : coins >= lock.unlockCost)
                return false;
        }
        auto row = game::GameZone::UnlockGameLineCost.find(user.GameLine() + 1);
        if (row != game::GameZone::UnlockGameLineCost.end() && coins >= row->second) return false;
        why = Format("nothing earns, the next block costs %.0f with %.0f coins",
                     game::GameZone::GetCmnMoneyBuyBlockCost(), coins);
        why += view.FreeSlot() >= 0 ? "" : " and no waiting slot is free";
        why += ", no waiting block fits on the board and no two blocks merge";
        if (game::GameZone::GetOfflineEarningValue() > 0)
            why += Format(" (only offline earnings of %.0f an hour remain)",
                          game::GameZone::GetOfflineEarningValue());
        return true;
    }

    void RecordSoftLock(const std::string& why) {
        SoftLock lock;
        lock.seconds = Seconds();
        lock.reason = why;
        lock.dump = DumpState(Runtime());
        lock.script = "# " + why + "\n# The saved state a few moves before, then those moves.\n";
        if (recent_.empty()) {
            for (const std::string& line : PrefLines()) lock.script += line + "\n";
        } else {
            for (const std::string& line : recent_.front().state) lock.script += line + "\n";
            for (const Recent& r : recent_)
                for (const std::string& line : r.move) lock.script += line + "\n";
        }
        lock.script += "wait 120\n";
        report_.softLocks.push_back(std::move(lock));
    }

    // The store as pref lines of a scenario script.
    Lines PrefLines() {
        Lines lines;
        engine::PreferenceStore& store = Runtime().Store();
        for (const std::string& key : store.Keys()) {
            switch (store.TypeOf(key)) {
                case engine::PrefType::Int:
                    lines.push_back("pref int " + key + " " + std::to_string(store.GetInt(key)));
                    break;
                case engine::PrefType::Float:
                    lines.push_back("pref float " + key + Format(" %.9g", store.GetDouble(key)));
                    break;
                case engine::PrefType::String: {
                    std::string text = store.GetString(key);
                    if (!text.empty() && text.find('\n') == std::string::npos)
                        lines.push_back("pref text " + key + " " + text);
                    break;
                }
                case engine::PrefType::None:
                    break;
            }
        }
        return lines;
    }

    void NoteBlocks() {
        BoardView view = BoardView::Read();
        auto note = [&](int value) {
            if (value > 0 && !report_.firstHeld.count(value)) report_.firstHeld[value] = Seconds();
        };
        for (int v : view.slots) note(v);
        for (const BoardView::Block& b : view.blocks) note(b.value);
    }

    void Sample() {
        game::UserInfo& user = User();
        SimulationSample s;
        s.seconds = Seconds();
        s.coins = user.Coin();
        s.totalEarned = user.TotalCoin();
        if (!report_.samples.empty()) {
            const SimulationSample& last = report_.samples.back();
            if (s.seconds - last.seconds < 1.0) return;
            s.coinsPerMinute = (s.totalEarned - last.totalEarned) / ((s.seconds - last.seconds) / 60.0);
        }
        s.incomeLevel = user.BlockMoneyIncomeBuyCount();
        s.speedLevel = user.AutoClickSpeedBuyCount();
        s.offlineLevel = user.OfflineEarningBuyCount();
        s.blocksBought = user.CmnCoinBuyBlockCount();
        s.highestBlock = report_.firstHeld.empty() ? 1 : report_.firstHeld.rbegin()->first;
        s.topRow = user.GameLine();
        s.locksOpen = int(user.MapUnlockKey().size());
        s.videosWatched = game::PlayerStatistics::Instance().VideosWatched();
        s.earningBlocks = int(Model().EarningBlocks().size());
        report_.samples.push_back(s);
        nextSample_ = s.seconds + options_.sampleSeconds;
    }

    const SimulationOptions& options_;
    SimulationReport& report_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<GameScenarioHost> host_;
    struct Recent {
        Lines state, move;
    };
    static constexpr std::size_t kMovesKept = 8;
    std::deque<Recent> recent_;
    static constexpr int kRefusalsBeforeBan = 3;
    std::map<std::string, double> refusedUntil_;
    std::string refusedPlan_;
    int refusedRun_ = 0;
    double nextSample_ = 0;
    double lastVideo_ = -1e9;
    long long loggedFrame_ = 0;
};

}  // namespace

bool RunSimulation(const SimulationOptions& options, SimulationReport& report, std::string& error) {
    report = SimulationReport{};
    report.options = options;
    Bot bot(report.options, report);
    return bot.Run(error);
}

}  // namespace quorbital
