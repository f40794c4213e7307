// ServiceClient.cpp - start_service, run_job and close_service over the
// framing routines that the service itself uses.

#include "ServiceClient.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Framing.h"

namespace {

int connect_loopback(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    timeval timeout{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

ClientHandle *fail(ClientHandle *handle, int code, int *error) {
    close_service(handle);
    if (error) *error = code;
    return nullptr;
}

// The stream no longer lines up with the requests: replies still owed may
// come late and would be read as the next job's. The connection goes, so
// that nothing more is read from it.
void lose_connection(ClientHandle *handle) {
    handle->lost = 1;
    if (handle->socket >= 0) ::close(handle->socket);
    handle->socket = -1;
    std::free(handle->spare);
    handle->spare = nullptr;
    handle->spare_bytes = 0;
}

// Below this a fresh block costs little to fault in, and keeping one would
// only hold memory.
constexpr uint64_t kSpareMinimum = uint64_t(4) << 20;

// The caller's page block after a job that replaced it: kept for the next
// job's image when page-sized, otherwise freed.
void keep_as_spare(ClientHandle *handle, void *block, uint64_t bytes) {
    if (bytes < kSpareMinimum) {
        std::free(block);
        return;
    }
    std::free(handle->spare);
    handle->spare = block;
    handle->spare_bytes = bytes;
}

// Reads one reply; a body nobody asked for is dropped. Returns the status,
// or -1 when no whole reply could be read (the handle is then lost).
int read_reply(ClientHandle *handle, uint16_t *id) {
    uint8_t status = STATUS_FAILED;
    void *body = nullptr;
    int64_t r = receive_message(handle->socket, id, &status, &body);
    std::free(body);
    if (r < 0) {
        lose_connection(handle);
        return -1;
    }
    return status;
}

// Sends one request whole; a short or failed write loses the handle.
bool send_request(ClientHandle *handle, uint16_t id, uint8_t flags, uint64_t size, const void *body) {
    if (send_message(handle->socket, id, flags, size, body) == int64_t(size)) return true;
    lose_connection(handle);
    return false;
}

}  // namespace

unsigned (*client_pause)(unsigned seconds) = ::sleep;

ClientHandle *start_service(const char *program, const char *directory, int *error) {
    if (error) *error = CLIENT_OK;
    auto *handle = static_cast<ClientHandle *>(std::malloc(sizeof(ClientHandle)));
    if (!handle) {
        if (error) *error = CLIENT_NO_MEMORY;
        return nullptr;
    }
    *handle = ClientHandle{-1, -1, -1, nullptr, 0, nullptr, 0};

    if (!program) return fail(handle, CLIENT_NO_CHILD, error);
    if (directory) {
        int n = std::snprintf(nullptr, 0, "%s%s%s", directory, "/", program);
        if (n >= 0) handle->program_path = static_cast<char *>(std::malloc(std::size_t(n) + 1));
        if (handle->program_path) std::snprintf(handle->program_path, std::size_t(n) + 1, "%s%s%s", directory, "/", program);
    } else {
        handle->program_path = strdup(program);
    }
    if (!handle->program_path) return fail(handle, CLIENT_NO_MEMORY, error);

    int channel[2];
    if (::pipe(channel) != 0) return fail(handle, CLIENT_NO_PIPE, error);

    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        if (::dup2(channel[1], STDOUT_FILENO) >= 0) {
            if (channel[1] != STDOUT_FILENO) ::close(channel[1]);
            ::execl(handle->program_path, handle->program_path, static_cast<char *>(nullptr));
            // exec failed: the pipe is now standard output
            channel[1] = STDOUT_FILENO;
        }
        (void)!::write(channel[1], "-1\n", 3);
        ::fsync(channel[1]);
        ::close(channel[1]);
        ::_exit(1);
    }

    // The parent's copy of the write end must go before reading, or a child
    // that dies without a port line leaves the read waiting forever.
    ::close(channel[1]);
    if (pid < 0) {
        ::close(channel[0]);
        return fail(handle, CLIENT_NO_CHILD, error);
    }
    handle->child_pid = pid;

    int wstatus = 0;
    if (::waitpid(pid, &wstatus, WNOHANG) == pid) {
        handle->child_pid = -1;
        ::close(channel[0]);
        return fail(handle, CLIENT_NO_CHILD, error);
    }
    FILE *stream = ::fdopen(channel[0], "rb");
    if (!stream) {
        ::close(channel[0]);
        return fail(handle, CLIENT_NO_CHILD, error);
    }
    int port = -1;
    if (std::fscanf(stream, "%d", &port) != 1) port = -1;
    std::fclose(stream);
    handle->service_port = port;
    if (port < 0) return fail(handle, CLIENT_NO_CHILD, error);

    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) client_pause(1);
        handle->socket = connect_loopback(port);
        if (handle->socket >= 0) return handle;
    }
    return fail(handle, CLIENT_NO_CONNECTION, error);
}

void run_job(ClientHandle *handle, int mode, const ParameterBlock *block, ImageGeometry *geometry, void **image) {
    if (!handle || !block || !geometry || !image || (mode != MODE_DESKEW && mode != MODE_LOCATE)) std::exit(1);
    // An earlier job lost its place in the stream: this one fails at once.
    if (handle->lost) return;
    if (handle->socket < 0) std::exit(1);
    const uint8_t m = static_cast<uint8_t>(mode);

    uint16_t session = 0;
    int status = STATUS_FAILED;
    const std::size_t name_length = strnlen(block->model_name, sizeof block->model_name);
    if (send_request(handle, 0, m | OP_OPEN, name_length, block->model_name)) status = read_reply(handle, &session);

    if (status == STATUS_DONE) {
        uint16_t id = session;
        if (!send_request(handle, session, m | OP_PARAMETERS, sizeof *block, block))
            status = STATUS_FAILED;
        else
            status = read_reply(handle, &id);

        const uint64_t bytes = uint64_t(geometry->lines) * geometry->bytes_per_line;
        if (status == STATUS_DONE) {
            if (!send_request(handle, session, m | OP_IMAGE, bytes, *image)) status = STATUS_FAILED;
        }
        if (status == STATUS_DONE) {
            uint8_t reply_status = 0;
            void *returned_block = nullptr;
            int64_t r = receive_message(handle->socket, &id, &reply_status, &returned_block);
            if (r == int64_t(sizeof(ParameterBlock))) {
                ParameterBlock updated;
                std::memcpy(&updated, returned_block, sizeof updated);
                void *returned_image = nullptr;
                int64_t n = receive_message(handle->socket, &id, &reply_status, &returned_image, handle->spare,
                                            handle->spare_bytes);
                if (returned_image && returned_image == handle->spare) {
                    // Whatever comes of the reply, the block is no longer spare.
                    handle->spare = nullptr;
                    handle->spare_bytes = 0;
                }
                if (n < 0) {
                    lose_connection(handle);
                } else if (uint64_t(n) == uint64_t(updated.lines) * updated.bytes_per_line && returned_image) {
                    std::memcpy(geometry, &updated, sizeof *geometry);
                    keep_as_spare(handle, *image, bytes);
                    *image = returned_image;
                    returned_image = nullptr;
                }
                std::free(returned_image);
            } else {
                // A failed read, or a block of another size, whose image
                // reply would be left in the stream unread.
                lose_connection(handle);
            }
            std::free(returned_block);
        }
        uint16_t closed = session;
        if (!handle->lost && send_request(handle, session, m | OP_CLOSE, 0, nullptr)) read_reply(handle, &closed);
    }
}

ClientHandle *close_service(ClientHandle *handle) {
    if (!handle) return nullptr;
    if (handle->socket >= 0) ::close(handle->socket);
    if (handle->child_pid > 1) {
        ::kill(handle->child_pid, SIGHUP);
        int wstatus = 0;
        while (::waitpid(handle->child_pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
    }
    std::free(handle->program_path);
    std::free(handle->spare);
    std::free(handle);
    return nullptr;
}
