#pragma once
// Which edge of a widened button keeps its place (see GameBaseBtn::SetWidthScale).

namespace game {

enum class AdaptAlignment { None = 0, Left = 1, Right = 2, Middle = 3 };

}  // namespace game
