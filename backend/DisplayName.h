#pragma once
// Display names as players see them and as the server compares them. Two names are the same name
// when they read the same: the comparison key folds compatibility forms (NFKC), case, white space
// runs, invisible characters and letters of other scripts that look alike ("Сhampion" with a
// Cyrillic С is "Champion"). The shown name keeps the player's letters and case, tidied: trimmed,
// inner spaces collapsed, composed (NFC).
#include <string>

namespace backend {

enum class NameProblem {
    None,
    Invalid,    // not UTF-8
    Control,    // control characters (C0, C1, DEL)
    Invisible,  // zero-width characters, bidirectional controls and other invisible formatting
    Blank,      // nothing visible is left once tidied
};

struct NormalizedName {
    NameProblem problem = NameProblem::None;
    std::string shown;  // what is stored and sent back
    std::string key;    // what uniqueness and look-ups compare
};

NormalizedName NormalizeDisplayName(const std::string& raw);

// The comparison key of a name already stored (whatever it holds); the same as
// NormalizeDisplayName(name).key for every name that passes.
std::string DisplayNameKey(const std::string& name);

// Changes whenever keys of the same names could come out differently (our rules, or the Unicode
// data of the library); stores rebuild their name keys when it differs from the one they hold.
std::string DisplayNameKeyVersion();

}  // namespace backend
