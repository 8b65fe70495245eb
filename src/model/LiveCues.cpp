#include "model/LiveCues.h"

#include "model/AudioCue.h"

#include <mutex>
#include <set>
#include <utility>

namespace LiveCues {
namespace {

struct Registry {
    std::mutex mutex;
    std::set<const AudioCue*> cues;
    std::set<const FileHold*> holds;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

void add(const AudioCue* cue) {
    Registry& live = registry();
    const std::lock_guard lock(live.mutex);
    live.cues.insert(cue);
}

void remove(const AudioCue* cue) {
    Registry& live = registry();
    const std::lock_guard lock(live.mutex);
    live.cues.erase(cue);
}

FileHold::FileHold(std::string file)
    : _file(std::move(file)) {
    Registry& live = registry();
    const std::lock_guard lock(live.mutex);
    live.holds.insert(this);
}

FileHold::~FileHold() {
    Registry& live = registry();
    const std::lock_guard lock(live.mutex);
    live.holds.erase(this);
}

void forEachFile(const std::function<void(const AudioCue* cue, const std::string& file)>& visit) {
    Registry& live = registry();
    const std::lock_guard lock(live.mutex);
    for (const AudioCue* cue : live.cues) {
        visit(cue, cue->file());
    }
    for (const FileHold* hold : live.holds) {
        visit(nullptr, hold->file());
    }
}

} // namespace LiveCues
