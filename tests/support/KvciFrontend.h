// KvciFrontend.h - a test frontend of a command-interpreter plug-in: drives
// the kvci exchanges (commands, parameter blocks, replies, image blocks)
// through the plug-in's int_write and int_read, checks the result of every
// transfer, and loads a plug-in by path through dlopen.
//
// Entry points: KvciApi (Load), KvciFrontend (init, transfer, setParam,
// escQuery, fsRead, fsWrite, plain), results.
#ifndef KV_TESTS_KVCI_FRONTEND_H
#define KV_TESTS_KVCI_FRONTEND_H

#include <cstdint>
#include <string>
#include <vector>

struct KvciApi {
    typedef int (*Callback)(uint8_t *, uint32_t);
    bool (*init)(void *, Callback, Callback) = nullptr;
    int (*write)(uint8_t *, uint32_t) = nullptr;
    int (*read)(uint8_t *, uint32_t) = nullptr;
    void (*fini)() = nullptr;
    void *handle = nullptr;  // from dlopen, or null for a linked plug-in

    // Loads a plug-in with its own symbol scope; empty api on failure.
    static KvciApi Load(const std::string &path);
    void Unload();
};

class KvciFrontend {
public:
    explicit KvciFrontend(const KvciApi &api) : api_(api) {}

    bool init(KvciApi::Callback read, KvciApi::Callback write) { return api_.init(nullptr, read, write); }
    void fini() { api_.fini(); }

    // One transfer; its result is logged and compared with `expect`.
    int write(std::vector<uint8_t> bytes, int expect = 1);
    int read(std::vector<uint8_t> &out, uint32_t n, int expect = 1);
    std::vector<uint8_t> read(uint32_t n, int expect = 1);

    // ESC cmd, ACK, parameter bytes, status: returns the status (0 on a
    // failed transfer).
    uint8_t setParam(uint8_t command, const std::vector<uint8_t> &params);
    // ESC cmd, then the 4-byte header and `count` reply bytes.
    std::vector<uint8_t> escQuery(uint8_t command, uint32_t count, std::vector<uint8_t> *header = nullptr);
    // ESC F: the 4-byte status reply.
    std::vector<uint8_t> escQueryStatus();
    std::vector<uint8_t> fsRead(uint8_t command, uint32_t n);
    uint8_t fsWrite(const std::vector<uint8_t> &block64);

    // Unexpected transfer results, as text; empty when every transfer
    // gave what the test expected.
    std::vector<std::string> problems;

private:
    KvciApi api_;
};

#endif
