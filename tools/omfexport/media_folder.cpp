/*
 * Stages the export's media in a scratch folder, then moves them into the final media folder in a
 * way that can be undone. The order of calls is: Create, write the files into WorkDir, name
 * HostFolder in the host records, Install, then Commit or RollBack. A MediaFolder destroyed
 * without Commit or RollBack rolls back. Install records each file it moves in and each existing
 * file it sets aside. RollBack walks those two lists to put the folder back as it was.
 */
#include "media_folder.h"

#include <cstdlib>
#include <filesystem>

namespace omfexport {
namespace fs = std::filesystem;

MediaFolder::MediaFolder(std::string finalDir, std::string scratchParent)
    : finalDir_(std::move(finalDir)), scratchParent_(std::move(scratchParent)) {}

MediaFolder::~MediaFolder() {
    if (!done_) {
        RollBack();
    }
}

bool MediaFolder::Create(std::string* error) {
    // mkdtemp replaces the six X's in the buffer in place, so scratch_ receives the name that was
    // actually created. The leading dot hides the folder from plain listings.
    std::string pattern = (fs::path(scratchParent_) / ".omfexport-media-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        *error = "cannot make a scratch folder in " + scratchParent_;
        return false;
    }
    scratch_ = pattern;
    return true;
}

std::string MediaFolder::HostFolder() const {
    // Without a final folder, the host records point into the scratch folder, so that folder has
    // to exist for as long as the records are used.
    return (finalDir_.empty() ? scratch_ : finalDir_) + "/";
}

bool MediaFolder::Install(std::string* error) {
    if (finalDir_.empty()) {
        return true;
    }
    std::error_code ec;
    if (!fs::exists(finalDir_, ec)) {
        if (!fs::create_directory(finalDir_, ec)) {
            *error = "cannot make the media folder " + finalDir_ + ": " + ec.message();
            return false;
        }
        createdFinal_ = true;
    }
    installed_ = true;
    // Files that would be overwritten are first moved into a .replaced subfolder of the scratch
    // folder. That subfolder is a directory, so the loop below skips it even if the iterator
    // reaches it.
    const fs::path backups = fs::path(scratch_) / ".replaced";
    for (const auto& entry : fs::directory_iterator(scratch_, ec)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string name = entry.path().filename().string();
        const fs::path target = fs::path(finalDir_) / name;
        if (fs::exists(target, ec)) {
            fs::create_directories(backups, ec);
            fs::rename(target, backups / name, ec);
            if (ec) {
                *error = "cannot replace " + target.string() + ": " + ec.message();
                return false;
            }
            saved_.emplace_back(target.string(), (backups / name).string());
        }
        fs::rename(entry.path(), target, ec);
        if (ec) {
            *error = "cannot move media into " + finalDir_ + ": " + ec.message();
            return false;
        }
        moved_.push_back(target.string());
    }
    return true;
}

void MediaFolder::Commit() {
    std::error_code ec;
    // Removing the scratch folder also removes the .replaced copies, so after Commit the replaced
    // files are gone for good.
    fs::remove_all(scratch_, ec);
    done_ = true;
}

void MediaFolder::RollBack() {
    std::error_code ec;
    // Moved files are removed before the copies are renamed back, because each copy returns to a
    // path that a moved file occupies.
    for (const std::string& path : moved_) {
        fs::remove(path, ec);
    }
    for (const auto& [original, copy] : saved_) {
        fs::rename(copy, original, ec);
    }
    if (createdFinal_) {
        fs::remove(finalDir_, ec); // only when it is empty again
    }
    if (!scratch_.empty()) {
        fs::remove_all(scratch_, ec);
    }
    moved_.clear();
    saved_.clear();
    done_ = true;
}

} // namespace omfexport
