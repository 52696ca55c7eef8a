/*
 * Creates simulated accounts and raises their board values over time without storing any growth
 * state. SeedRivals records the seeding time in the store and gives each new id its starting
 * value; GrowRivals later reads that time back and recomputes each value from id and elapsed time.
 * Changing the hash, the salts or the curve therefore moves existing rivals to different totals.
 */
#include "backend/Rivals.h"

#include <cmath>
#include <fstream>

#include "backend/Crypto.h"

namespace backend {

namespace {

constexpr const char* kSeededKey = "rivals-seeded-at";

uint64_t Fnv1a(const std::string& text, uint64_t salt) {
    uint64_t hash = 1469598103934665603ULL ^ salt;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    // Final mix so neighbouring ids give unrelated numbers.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return hash;
}

double Unit(uint64_t hash) {
    // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the result
    // is at least 0 and below 1.
    return static_cast<double>(hash >> 11) / 9007199254740992.0;
}

}  // namespace

RivalCurve RivalCurveOf(const std::string& id) {
    RivalCurve curve;
    // Log-uniform between 3,000 and 300,000,000.
    double start = 3000.0 * std::pow(100000.0, Unit(Fnv1a(id, 1)));
    // A draw of 0.5 gives 3000 * sqrt(100000), about 948,683. The result stays under 300,000,000
    // and fits 32 bits.
    curve.start = static_cast<int32_t>(start);
    // Between 0.1 % and 1 % of the start value each hour, plus a little so small ones move too.
    double rate = 0.001 + 0.009 * Unit(Fnv1a(id, 2));
    curve.gainPerHour = static_cast<int64_t>(start * rate) + 50;
    return curve;
}

int32_t RivalValueAt(const RivalCurve& curve, int64_t seededAt, int64_t now) {
    // A clock reading before the seeding time counts as no growth, never as a loss.
    int64_t elapsed = now > seededAt ? now - seededAt : 0;
    // Whole hours of gain plus the part of the current hour, in 64 bits so it cannot wrap.
    int64_t gain =
        (elapsed / 3600000) * curve.gainPerHour + (elapsed % 3600000) * curve.gainPerHour / 3600000;
    // At 100 an hour, 5,400,000 ms give 100 for the full hour and 50 for the half: 150.
    int64_t value = curve.start + gain;
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

std::vector<std::string> LoadRivalNames(const std::string& path) {
    std::vector<std::string> names;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        names.push_back(line);
    }
    return names;
}

std::string DefaultRivalNamesPath() {
#ifdef QUORBITAL_ASSET_DIR
    return std::string(QUORBITAL_ASSET_DIR) + "/backend/rival_names.txt";
#else
    return "assets/backend/rival_names.txt";
#endif
}

int SeedRivals(Store& store, int count, const std::vector<std::string>& names, int64_t now) {
    if (count <= 0) return 0;
    // The key is claimed before any account is made, so a caller that finds it already set creates
    // nothing.
    if (!store.SetMetaIfAbsent(kSeededKey, std::to_string(now))) return 0;
    std::vector<AccountRecord> accounts;
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) {
        AccountRecord a;
        a.id = RandomHex(8);
        a.entityId = RandomHex(8);
        a.created = now;
        a.lastLogin = now;
        a.origination = "Simulated";
        a.simulated = true;
        if (!names.empty()) {
            const std::string& base = names[static_cast<size_t>(i) % names.size()];
            // With 3 names, i = 4 picks the second name in round 1 and appends "2".
            size_t round = static_cast<size_t>(i) / names.size();
            // Past the end of the list the names come round again with a number, still within 25 characters.
            a.displayName = round == 0 ? base : base.substr(0, 20) + std::to_string(round + 1);
        }
        values.push_back(RivalValueAt(RivalCurveOf(a.id), now, now));
        accounts.push_back(std::move(a));
    }
    store.CreateSimulated(accounts, kRivalBoard, values);
    return count;
}

void GrowRivals(Store& store, int64_t now) {
    std::optional<std::string> seeded = store.GetMeta(kSeededKey);
    if (!seeded) return;
    int64_t seededAt = std::stoll(*seeded);
    for (const std::string& id : store.SimulatedIds()) {
        int32_t value = RivalValueAt(RivalCurveOf(id), seededAt, now);
        // Passes the whole recomputed value, not an increment, so missed or repeated runs do not
        // add up to an error.
        store.UpdateStatistics(id, {{kRivalBoard, value, Aggregation::Last}}, nullptr);
    }
}

}  // namespace backend
