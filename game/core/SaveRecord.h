#pragma once
// The player's whole record (every key of the game the store holds) as one text to keep or carry
// to another installation:
//
//   quorbital-save/1:BASE64:end
//
// The payload is a JSON object, one member per key: integers as JSON integers, reals as JSON
// numbers, texts as JSON strings and the stored lists (the board, the waiting slots, the unlocked
// areas, the tutorial's steps) as JSON arrays. A text read back is checked as a whole before
// anything is written: every key must be one the game knows, every value of its key's type, in its
// range and finite, and the board lists consistent with each other and placeable on the board the
// record describes (known block values on open cells, no overlaps, three waiting slots of blocks or
// empty).

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class PreferenceStore;
}

namespace game {

class SaveRecord {
public:
    static constexpr std::string_view TextName = "quorbital-save";
    static constexpr int FormatVersion = 1;

    // The export text of the record in the store. A stored value the game cannot use (a text where a
    // number belongs, a real that is not finite, a board that does not fit, a key the game does not
    // know) is left out and named, with the reason, in leftOut.
    static std::string Export(engine::PreferenceStore& store, std::vector<std::string>* leftOut = nullptr);

    // Reads and checks an export text; false with a one-line reason otherwise.
    static bool Read(std::string_view text, nlohmann::json& record, std::string& error);

    // Replaces everything in the store with a record Read accepted, in one write group: a process
    // killed meanwhile leaves the old store or the new one.
    static void Apply(const nlohmann::json& record, engine::PreferenceStore& store);

    // Checks a record's members; empty when it is sound, else the reason.
    static std::string Problem(const nlohmann::json& record);
};

}  // namespace game
