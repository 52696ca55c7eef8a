/*
 * Turns the names of child objects into grid coordinates and stores each object with its centre,
 * so that cells can be shown, hidden or located by column and row. Init fills the grid array, plus
 * a side list for coordinates outside it, and Find is the lookup over both. SetGameLine only
 * hides, ExpandGameLine only shows and SetMapLock does either, so where they touch the same cell
 * the last call decides.
 */
#include "game/board/GameModelSlotsCtrl.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "engine/scene/SceneObject.h"
#include "game/core/GameZone.h"
#include "game/foundation/GameUtils.h"

namespace game {

namespace {

// A decimal integer filling the whole text, or 0.
int ParseOrZero(std::string_view text) {
    // Ten characters are the length of 2147483647; longer text is refused before conversion. Text
    // with a tail, such as "3a", gives 0 and not 3.
    if (text.empty() || text.size() > 10) return 0;
    std::string buffer(text);
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(buffer.c_str(), &end, 10);
    if (errno != 0 || end == buffer.c_str() || *end != '\0' || v < -2147483647L || v > 2147483647L) return 0;
    return static_cast<int>(v);
}

}  // namespace

void GameModelSlotsCtrl::Init(engine::SceneObject* slotsParent) {
    cells_ = {};
    others_.clear();
    if (!slotsParent) return;
    engine::SceneObject* model = slotsParent->Parent();
    for (engine::SceneObject* child : slotsParent->Children()) {
        const std::string& name = child->Name();
        std::string_view view(name);
        std::size_t split = view.find(GameZone::Split_Underline);
        // Without a separator the whole name is read as the column and the row is 0, so "5"
        // becomes (5, 0).
        int x = ParseOrZero(view.substr(0, split));
        int y = split == std::string_view::npos ? 0 : ParseOrZero(view.substr(split + 1));
        engine::Vector2 pos{static_cast<float>(x), static_cast<float>(y)};
        GameZone::slotsNameToMapPos()[name] = pos;

        engine::SceneObject* collider = GameUtils::GetChild("Collider", child);
        // The centre comes from the "Collider" child where there is one, and is stored relative to
        // the parent of slotsParent, or in world space if there is no parent.
        engine::Vector3 world = (collider ? collider : child)->Position();
        Cell cell{child, model ? model->InverseTransformPoint(world) : world};
        // Cells lie row by row: "3_5" goes to index 5 * 7 + 3 = 38.
        if (x >= 0 && x < kColumns && y >= 0 && y < kRows)
            cells_[y * kColumns + x] = cell;
        else
            others_.push_back({x, y, cell});
    }
}

const GameModelSlotsCtrl::Cell* GameModelSlotsCtrl::Find(int x, int y) const {
    if (x >= 0 && x < kColumns && y >= 0 && y < kRows) {
        // A grid entry with no object behind it counts as an unknown cell.
        const Cell& c = cells_[y * kColumns + x];
        return c.go ? &c : nullptr;
    }
    for (const OtherCell& o : others_)
        if (o.x == x && o.y == y) return &o.cell;
    return nullptr;
}

void GameModelSlotsCtrl::SetActive(int x, int y, bool show) {
    if (const Cell* c = Find(x, y)) GameUtils::SetActive(c->go, show);
}

void GameModelSlotsCtrl::SetGameLine(int targetLine) {
    // With targetLine 4, rows 5, 6 and 7 are hidden; the side list is then searched for higher
    // rows too.
    for (int y = targetLine + 1; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) SetActive(x, y, false);
    for (const OtherCell& o : others_)
        if (o.y > targetLine) GameUtils::SetActive(o.cell.go, false);
}

void GameModelSlotsCtrl::ExpandGameLine(int expandTarget) {
    for (int x = 0; x < kColumns; ++x) SetActive(x, expandTarget, true);
}

void GameModelSlotsCtrl::SetMapLock(const std::vector<std::string>& unlocksKey) {
    for (const auto& [key, data] : GameZone::MapLockDatas) {
        bool unlocked = std::find(unlocksKey.begin(), unlocksKey.end(), key) != unlocksKey.end();
        SetMapLockState(data, unlocked);
    }
}

void GameModelSlotsCtrl::SetMapLockState(const MapLockData& data, bool isUnlock) {
    int sx = static_cast<int>(data.startPos.x);
    int sy = static_cast<int>(data.startPos.y);
    // range_z counts rows: a start of (2, 3) with ranges 2 and 3 covers columns 2 to 3 and rows 3
    // to 5. Cells that do not exist are skipped.
    for (int i = 0; i < data.range_x; ++i)
        for (int j = 0; j < data.range_z; ++j) SetActive(sx + i, sy + j, isUnlock);
}

engine::Vector3 GameModelSlotsCtrl::GetRealPos(engine::Vector2 target) const {
    const Cell* c = Find(static_cast<int>(target.x), static_cast<int>(target.y));
    // The casts drop fractions, so (2.5, 1) would find cell (2, 1); comparing with the original
    // values turns it down.
    if (!c || target.x != static_cast<float>(static_cast<int>(target.x)) ||
        target.y != static_cast<float>(static_cast<int>(target.y)))
        return {0, 0, 0};
    return c->realPos;
}

engine::Vector3 GameModelSlotsCtrl::GetZeroPosition() const {
    // Reads the object's present position, not the centre recorded by Init, so the result follows
    // a board that has moved.
    const Cell* c = Find(0, 0);
    return c ? c->go->Position() : engine::Vector3{};
}

engine::SceneObject* GameModelSlotsCtrl::SlotGo(engine::Vector2 pos) const {
    // Fractions are simply cut off here, unlike in GetRealPos.
    const Cell* c = Find(static_cast<int>(pos.x), static_cast<int>(pos.y));
    return c ? c->go : nullptr;
}

}  // namespace game
