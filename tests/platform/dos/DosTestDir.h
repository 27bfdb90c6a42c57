#pragma once
// A private directory for one test, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class DosTestDir {
public:
    // base: the parent directory (the build tree on the work disk by default).
    explicit DosTestDir(const std::string &base = TREVANE_BINARY_DIR)
    {
        std::string pattern = base + "/dos-test-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        if (mkdtemp(name.data()))
            path_ = name.data();
    }
    ~DosTestDir()
    {
        if (!path_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(path_, error);
        }
    }
    DosTestDir(const DosTestDir &) = delete;
    DosTestDir &operator=(const DosTestDir &) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string &path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
