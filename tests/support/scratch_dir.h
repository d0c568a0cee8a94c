#pragma once
// A fresh folder under the system temp folder, made when the object is and removed with
// everything in it when the object goes. Names are unique per process and call (mkdtemp).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

class ScratchDir {
  public:
    explicit ScratchDir(const char* prefix = "omfx") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "_XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern + "/";
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The folder with a trailing '/'.
    const std::string& path() const { return path_; }
    // The folder without its trailing '/'.
    std::string Folder() const { return path_.substr(0, path_.size() - 1); }
    std::string File(const std::string& name) const { return path_ + name; }

  private:
    std::string path_;
};
