// TestHardwareDataDir.cpp - linked into every test program that reaches the
// real hardware-data loader (in process, or through a kvdip it starts):
// before main it points the libraries at an empty directory of its own, so
// that no test reads the machine's hardware data and every load fails the
// same way on every machine. A directory named by the caller is kept.
//
// Entry point: none; a static object does the work.

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class TestHardwareDataDir {
public:
    TestHardwareDataDir() {
        if (std::getenv("KV_HARDWARE_DATA_DIR")) return;
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvtest-hrd-XXXXXX";
        if (!mkdtemp(pattern.data())) return;
        directory_ = pattern;
        owner_ = getpid();
        setenv("KV_HARDWARE_DATA_DIR", directory_.c_str(), 1);
    }
    // Only the process that made it removes it: a forked child that exits
    // must not take it from its parent.
    ~TestHardwareDataDir() {
        if (!directory_.empty() && getpid() == owner_) rmdir(directory_.c_str());
    }

private:
    std::string directory_;
    pid_t owner_ = 0;
};

TestHardwareDataDir g_directory;

}  // namespace
