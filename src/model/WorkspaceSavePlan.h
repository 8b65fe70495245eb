#pragma once

#include "audio/core/KivError.h"
#include "model/PackageContents.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class AudioCue;
class Cart;

// One save of a workspace as the main thread prepares and ends it. Every live
// cue gets its media name, "Media/<file name>" numbered stem-N.ext where an
// earlier cue of this save has the name, a cue whose file is missing keeps
// it, or something else of the program still names it (`kept`). A cue whose
// file was deleted while a reader of the program still holds it is saved
// from what that reader holds. A cue whose file cannot be found, or whose
// held file the writer could not read back, keeps its name in the document
// and stays missing; the save tells which. Dead cues (outside their grid) are left out of the
// package and leave their carts only once it is saved.
// Main thread.
class WorkspaceSavePlan {
public:
    // nullopt with `error` (code 7) when a cue finds no free name. `kept`:
    // media names ("Media/x.wav") no cue of this save may take.
    static std::optional<WorkspaceSavePlan> make(const std::vector<std::shared_ptr<Cart>>& carts,
                                                 const std::set<std::string>& kept,
                                                 KivError& error);

    const std::vector<PackageMedia>& media() const { return _media; }
    // The names of the cues whose file was not found or not written, in cart
    // order.
    const std::vector<std::string>& cuesWithoutMedia() const { return _withoutMedia; }
    // The media names those cues keep ("Media/x.wav").
    const std::set<std::string>& reservedNames() const { return _reserved; }
    // Per cart, the internal indexes of the cues the archive leaves out.
    const std::vector<std::set<std::size_t>>& leftOut() const { return _leftOut; }

    // Before apply: the media names ("Media/x.wav") the writer could not read
    // back. Their cues are saved without media.
    void notWritten(const std::set<std::string>& names);
    // The cues take their new names for the archive.
    void assignNames();
    // A failed save: the cues take their old names back and nothing leaves.
    void revert();
    // A successful save: the named cues are saved, the dead ones removed.
    void apply();

private:
    struct Named {
        std::shared_ptr<AudioCue> cue;
        std::optional<std::string> previousPath;
        std::string name;
        std::size_t order; // among all cues, for cuesWithoutMedia
    };
    struct Dead {
        std::shared_ptr<Cart> cart;
        std::shared_ptr<AudioCue> cue;
    };

    std::vector<Named> _named;
    std::vector<Dead> _dead;
    std::vector<std::shared_ptr<AudioCue>> _missing;
    std::vector<std::string> _withoutMedia;
    std::vector<std::size_t> _withoutMediaOrder; // alongside _withoutMedia
    std::set<std::string> _reserved;
    std::vector<PackageMedia> _media;
    std::vector<std::set<std::size_t>> _leftOut;
};
