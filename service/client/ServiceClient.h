// ServiceClient.h - the frontend's end of the kvdip protocol: start the
// service as a child, connect to the port it prints, run one page through
// one session, and stop the child.
#ifndef KV_SERVICE_CLIENT_H
#define KV_SERVICE_CLIENT_H

#include "Protocol.h"

struct ClientHandle {
    int child_pid;
    int service_port;
    int socket;
    char *program_path;
    // Set when a job's read or write failed or came up short (a time-out, a
    // dropped connection): the replies still owed may arrive later, so the
    // stream can no longer be matched to requests. The connection has then
    // been closed, and later jobs on the handle fail at once.
    int lost;
    // The block of the page sent by the last job, kept when page-sized to
    // receive the next job's image in: its memory is mapped already, where
    // a fresh block is faulted in page by page as the socket fills it.
    // Freed when the handle is lost or closed.
    void *spare;
    uint64_t spare_bytes;
};

enum ClientError {
    CLIENT_OK = 0,
    CLIENT_NO_CHILD = 2,       // could not fork, ended at once, or gave no port
    CLIENT_NO_CONNECTION = 9,  // five connection attempts failed
    CLIENT_NO_MEMORY = 10,
    CLIENT_NO_PIPE = 11,
};

// A connected handle, or nullptr with the error stored when `error` is given.
// `directory` may be nullptr, in which case `program` is used as it is.
ClientHandle *start_service(const char *program, const char *directory, int *error);

// The pause between two connection attempts: the C library's sleep; a test
// replaces it to count the attempts in virtual time.
extern unsigned (*client_pause)(unsigned seconds);

// Runs one page: mode 16 or 32; `block` is sent as the page's parameter
// block; `geometry` gives the size of the image sent and receives the
// returned one; `*image` (malloc'ed) is replaced by the processed image.
// On any failure the image and the geometry stay as they were; a failed or
// short read or write also marks the handle lost. On success the block that
// held the page sent is no longer the caller's: the handle may keep it for
// the image of a later job.
void run_job(ClientHandle *handle, int mode, const ParameterBlock *block, ImageGeometry *geometry, void **image);

// Stops the child and frees the handle; always returns nullptr.
ClientHandle *close_service(ClientHandle *handle);

#endif
