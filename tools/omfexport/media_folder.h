#pragma once
// Where the prepared media go. They are written into a scratch folder first; only a run that
// gets as far as the export moves them into the media folder, and a run that then fails or is
// stopped takes them out again and puts back any files they replaced. A failed run leaves the
// media folder as it found it.
#include <string>
#include <utility>
#include <vector>

namespace omfexport {

class MediaFolder {
  public:
    // `finalDir` empty: the media are only needed during the export (embedded audio) and live
    // in the scratch folder, made in `scratchParent`, until this object goes.
    MediaFolder(std::string finalDir, std::string scratchParent);
    ~MediaFolder();
    MediaFolder(const MediaFolder&) = delete;
    MediaFolder& operator=(const MediaFolder&) = delete;

    bool Create(std::string* error);
    const std::string& WorkDir() const { return scratch_; }
    // The folder the host records name (with its trailing separator) once installed.
    std::string HostFolder() const;
    bool Install(std::string* error);
    void Commit();
    void RollBack();

  private:
    std::string finalDir_;
    std::string scratchParent_;
    std::string scratch_;
    bool createdFinal_ = false;
    bool installed_ = false;
    bool done_ = false;
    std::vector<std::string> moved_;                         // names moved into finalDir
    std::vector<std::pair<std::string, std::string>> saved_; // replaced file, its copy
};

} // namespace omfexport
