#include "model/WorkspaceSavePlan.h"

#include "audio/source/KivAudioSource.h"
#include "foundation/KivLog.h"
#include "model/AudioCue.h"
#include "model/Cart.h"
#include "model/MediaName.h"
#include "model/SavingError.h"
#include "platform/alias/KivAlias.h"

#include <algorithm>

namespace {

// Where the cue's audio is now: its file reference follows a file that moved
// since. Empty when the reference finds nothing: the stored path is never
// tried, since whatever sits there now need not be the cue's sound.
std::string currentFile(const AudioCue& cue) {
    if (const KivAudioSource* source = cue.audioSource()) {
        if (const auto alias = source->alias()) {
            return alias->fullPath();
        }
    }
    return {};
}

// What a reader of the program still holds open of the cue's file, deleted
// from the disk while it played: the save reads it back from there.
std::shared_ptr<const HeldFiles::Contents> heldContents(const AudioCue& cue) {
    if (const KivAudioSource* source = cue.audioSource()) {
        if (const auto alias = source->alias()) {
            if (auto contents = alias->heldContents()) {
                return std::make_shared<const HeldFiles::Contents>(std::move(*contents));
            }
        }
    }
    return nullptr;
}

// The name a cue without media keeps in the package, so no other cue's file
// takes it; none for a cue that never had one.
std::optional<std::string> reservedName(const AudioCue& cue) {
    const auto& documentPath = cue.documentPath();
    if (!documentPath || !MediaName::isTrustedDocumentPath(*documentPath)) {
        return std::nullopt;
    }
    return *documentPath;
}

} // namespace

std::optional<WorkspaceSavePlan>
WorkspaceSavePlan::make(const std::vector<std::shared_ptr<Cart>>& carts,
                        const std::set<std::string>& kept, KivError& error) {
    WorkspaceSavePlan plan;
    struct Live {
        std::shared_ptr<AudioCue> cue;
        std::string source;
        std::shared_ptr<const HeldFiles::Contents> held;
        std::size_t order;
    };
    std::vector<Live> live;
    std::set<std::string> taken;
    for (const std::string& name : kept) {
        taken.insert(MediaName::lastPathComponent(name));
    }
    std::size_t order = 0;
    for (const auto& cart : carts) {
        auto& leftOut = plan._leftOut.emplace_back();
        for (const auto& [internalIndex, cue] : cart->cues()) {
            ++order;
            if (cue->dead()) {
                leftOut.insert(internalIndex);
                plan._dead.push_back({cart, cue});
                continue;
            }
            // A file deleted since it was placed is found out here: the cue
            // shows itself missing and, unless a reader of the program still
            // holds the file, joins the warnings.
            if (cue->checkMedia() && !cue->file().empty()) {
                if (std::string source = currentFile(*cue); !source.empty()) {
                    live.push_back({cue, std::move(source), nullptr, order});
                    continue;
                }
            }
            if (!cue->file().empty()) {
                if (auto held = heldContents(*cue)) {
                    logFormat("Cue %s is saved from what the program holds of its deleted file %s",
                              cue->name().c_str(), cue->file().c_str());
                    live.push_back({cue, held->path(), std::move(held), order});
                    continue;
                }
            }
            // One missing file must not stop the whole show from being saved:
            // the cue keeps its place and its name in the package, where its
            // file may yet come back, and the save tells which cues these are.
            logFormat("Cue %s has no media: its file %s cannot be found", cue->name().c_str(),
                      cue->file().c_str());
            plan._missing.push_back(cue);
            plan._withoutMedia.push_back(cue->name());
            plan._withoutMediaOrder.push_back(order);
            if (auto name = reservedName(*cue)) {
                taken.insert(MediaName::lastPathComponent(*name));
                plan._reserved.insert(std::move(*name));
            }
        }
    }
    for (Live& cue : live) {
        const std::string fileName = MediaName::lastPathComponent(cue.cue->file());
        const auto name = MediaName::firstFreeName(
            fileName, [&taken](const std::string& candidate) { return taken.contains(candidate); });
        if (!name) {
            error = SavingError::noFreeName(cue.cue->documentPath().value_or(
                std::string(MediaName::kMediaFolder) + "/" + fileName));
            return std::nullopt;
        }
        taken.insert(*name);
        const std::string documentPath = std::string(MediaName::kMediaFolder) + "/" + *name;
        plan._named.push_back({cue.cue, cue.cue->documentPath(), documentPath, cue.order});
        plan._media.push_back({std::move(cue.source), documentPath, std::move(cue.held)});
    }
    return plan;
}

void WorkspaceSavePlan::notWritten(const std::set<std::string>& names) {
    for (auto named = _named.begin(); named != _named.end();) {
        if (!names.contains(named->name)) {
            ++named;
            continue;
        }
        // Like a cue whose file is missing: it keeps its name in the
        // document, and the save tells it has no media.
        const auto at =
            std::upper_bound(_withoutMediaOrder.begin(), _withoutMediaOrder.end(), named->order);
        _withoutMedia.insert(_withoutMedia.begin() + (at - _withoutMediaOrder.begin()),
                             named->cue->name());
        _withoutMediaOrder.insert(at, named->order);
        _missing.push_back(named->cue);
        named = _named.erase(named);
    }
}

void WorkspaceSavePlan::assignNames() {
    for (const Named& named : _named) {
        named.cue->setDocumentPath(named.name);
    }
}

void WorkspaceSavePlan::revert() {
    for (const Named& named : _named) {
        named.cue->setDocumentPath(named.previousPath);
    }
}

void WorkspaceSavePlan::apply() {
    for (const Named& named : _named) {
        named.cue->setSaved(true);
    }
    // Their media are not in this package: nothing may re-point them to it.
    for (const auto& cue : _missing) {
        cue->setSaved(false);
    }
    for (const Dead& dead : _dead) {
        // Only if it is still dead where the save found it: the archive
        // left it out either way.
        if (dead.cue->dead() && dead.cue->cart() == dead.cart.get()) {
            dead.cart->removeCue(*dead.cue);
        }
    }
}
