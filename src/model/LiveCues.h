#pragma once

#include <functional>
#include <string>

class AudioCue;

// Every audio cue the program holds, wherever it is held: a document's carts,
// an undo step, another window; and the files a cue's copy on the clipboard
// names. A save keeps the media any of them names. Any thread registers;
// visit on the main thread.
namespace LiveCues {

void add(const AudioCue* cue);
void remove(const AudioCue* cue);

// A file named for as long as the hold lives.
class FileHold {
public:
    explicit FileHold(std::string file);
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    const std::string& file() const { return _file; }

private:
    std::string _file;
};

// Each living cue's file in turn, with the cue, then each held file with a
// null cue; nothing can go while it is visited.
void forEachFile(const std::function<void(const AudioCue* cue, const std::string& file)>& visit);

} // namespace LiveCues
