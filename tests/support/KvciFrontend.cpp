// KvciFrontend.cpp - the test frontend's exchanges and the dlopen loader.
// Entry points: see KvciFrontend.h.
#include "KvciFrontend.h"

#include <dlfcn.h>

#include <sstream>

// Binds a plug-in's four entry points and runs command exchanges through them. Each exchange is
// built from the basic write and read, which append an unexpected result to a shared problem list
// instead of stopping, so a test checks that list at the end. Replies must be fetched in the order
// the plug-in produces them, because each read takes the next part. A failed load shows as a null
// handle with null function pointers, so callers test it before any transfer.
KvciApi KvciApi::Load(const std::string &path) {
    KvciApi api;
    // RTLD_NOW makes unresolved functions fail here and not in the middle of an exchange;
    // RTLD_LOCAL keeps the int_ names of several plug-ins apart.
    void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return api;
    api.handle = h;
    api.init = reinterpret_cast<bool (*)(void *, Callback, Callback)>(dlsym(h, "int_init"));
    api.write = reinterpret_cast<int (*)(uint8_t *, uint32_t)>(dlsym(h, "int_write"));
    api.read = reinterpret_cast<int (*)(uint8_t *, uint32_t)>(dlsym(h, "int_read"));
    api.fini = reinterpret_cast<void (*)()>(dlsym(h, "int_fini"));
    return api;
}

void KvciApi::Unload() {
    if (handle) dlclose(handle);
    // Clearing the handle makes a second call harmless to dlclose. The function pointers keep
    // their values and must not be called after this.
    handle = nullptr;
}

// The bytes are taken by value because int_write wants a non-const pointer; the caller's block
// stays unchanged.
int KvciFrontend::write(std::vector<uint8_t> bytes, int expect) {
    const int r = api_.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (r != expect) {
        std::ostringstream s;
        s << "write of " << bytes.size() << " bytes (first 0x" << std::hex << (bytes.empty() ? 0 : int(bytes[0]))
          << ") gave " << r;
        problems.push_back(s.str());
    }
    return r;
}

int KvciFrontend::read(std::vector<uint8_t> &out, uint32_t n, int expect) {
    // Bytes the plug-in leaves unwritten stay 0xEE. The vector has n bytes even after a failed
    // read, so callers may index it.
    out.assign(n, 0xEE);
    const int r = api_.read(out.data(), n);
    if (r != expect) problems.push_back("read of " + std::to_string(n) + " bytes gave " + std::to_string(r));
    return r;
}

std::vector<uint8_t> KvciFrontend::read(uint32_t n, int expect) {
    std::vector<uint8_t> out;
    read(out, n, expect);
    return out;
}

uint8_t KvciFrontend::setParam(uint8_t command, const std::vector<uint8_t> &params) {
    // Only a zero result ends the exchange early; another unexpected value is recorded by write
    // and the exchange goes on.
    if (!write({0x1B, command})) return 0;
    std::vector<uint8_t> ack = read(1);
    if (ack[0] != 0x06) problems.push_back("no ACK before the parameter block");
    if (!write(params)) return 0;
    return read(1)[0];
}

std::vector<uint8_t> KvciFrontend::escQuery(uint8_t command, uint32_t count, std::vector<uint8_t> *header) {
    write({0x1B, command});
    // The header is read even when the caller doesn't want it; otherwise its four bytes would be
    // taken for the start of the data.
    std::vector<uint8_t> h = read(4);
    if (header) *header = h;
    return read(count);
}

std::vector<uint8_t> KvciFrontend::escQueryStatus() {
    write({0x1B, 'F'});
    return read(4);
}

std::vector<uint8_t> KvciFrontend::fsRead(uint8_t command, uint32_t n) {
    write({0x1C, command});
    return read(n);
}

uint8_t KvciFrontend::fsWrite(const std::vector<uint8_t> &block64) {
    if (!write({0x1C, 'W'})) return 0;
    if (read(1)[0] != 0x06) problems.push_back("no ACK before the FS W block");
    if (!write(block64)) return 0;
    return read(1)[0];
}
