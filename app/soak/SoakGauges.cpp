/*
 * Takes one snapshot of the process's memory and open descriptors, read from Linux's /proc,
 * together with the game's counts of scene objects, running tweens and pooled objects. The two
 * helpers return -1 when /proc cannot be read, and Read passes that on as it is.
 */
#include "app/soak/SoakGauges.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>

#include "engine/scene/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/board/GameModelManager.h"
#include "game/board/GameModelPipeManager.h"
#include "game/ui/CurrencyFlyManager.h"
#include "game/ui/MoneyUIUpManager.h"

namespace quorbital {

namespace {

// The second field of statm counts resident pages, so it is scaled by the page size in KB: 2500
// pages of 4096 bytes give 10000.
long long ResidentKb() {
    long long pages = 0, resident = 0;
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return -1;
    int read = std::fscanf(file, "%lld %lld", &pages, &resident);
    std::fclose(file);
    if (read != 2) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int OpenDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int count = 0;
    // Descriptor entries are named by number; the dot test leaves out "." and "..".
    while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') ++count;
    closedir(dir);
    return count - 1;  // the listing's own descriptor
}

}  // namespace

SoakGauges SoakGauges::Read(engine::Runtime& runtime) {
    SoakGauges g;
    g.residentKb = ResidentKb();
    g.openDescriptors = OpenDescriptors();
    g.sceneObjects = runtime.GetWorld().ObjectCount();
    g.runningTweens = runtime.Tweens().RunningCount();
    // The entries carry no names, so their order is what tells the pools apart.
    g.pools = {game::GameModelManager::Instance().MoneyCtrl().poolGos.size(),
               game::GameModelPipeManager::Instance().pipePools.size(),
               game::MoneyUIUpManager::Instance().Pools.size(),
               game::CurrencyFlyManager::Instance().moneyIconPools.size(),
               game::CurrencyFlyManager::Instance().championsIconPools.size()};
    return g;
}

}  // namespace quorbital
