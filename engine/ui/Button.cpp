#include "engine/ui/Button.h"

namespace engine {

void UiEvent::Invoke() const {
    if (listeners_.empty()) return;
    // A copy: a listener may change the list (or destroy the button) while the others wait.
    std::vector<Listener> running = listeners_;
    for (const Listener& l : running)
        if (l) l();
}

}  // namespace engine
