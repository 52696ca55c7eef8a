#pragma once
// The statistics screen, opened from the settings dialog: total earned, time played, highest block,
// blocks merged, videos watched and offline earnings collected, each as a row of its own. The
// figures are filled in when the screen opens, and the time played goes on counting while it is up
// (its text changes once a second). It stands over the settings dialog, which keeps the
// action gate closed, so closing it goes back to the settings.
//
// Expected below the dialog: Rows/Total, Rows/Time, Rows/Highest, Rows/Merged, Rows/Videos,
// Rows/Offline (each with a "Value" text) and CloseBtn.

#include <string>

#include "engine/scene/Handle.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

namespace game {

class PopStatisticsUICtrl {
public:
    static PopStatisticsUICtrl& Instance();
    PopStatisticsUICtrl() = default;
    PopStatisticsUICtrl(const PopStatisticsUICtrl&) = delete;
    PopStatisticsUICtrl& operator=(const PopStatisticsUICtrl&) = delete;

    // Once per game-scene start; ends hidden.
    void InitUI(engine::SceneObject* dialog);
    void Show();
    void Hide();
    bool IsShowing() const;
    void ClickClose();
    // Writes the current figures into the rows.
    void Refresh();
    // Per frame while open: the time played, when its whole second changed.
    void Tick();

    // The texts shown for the figures.
    static std::string AmountText(double coins);
    static std::string TimeText(double seconds);

private:
    engine::Handle<engine::SceneObject> dialog_;
    engine::Handle<engine::Text> total_, time_, highest_, merged_, videos_, offline_;
    long long shownSecond_ = -1;
};

}  // namespace game
