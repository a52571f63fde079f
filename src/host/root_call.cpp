/*
 * Turns a path prefix into file names, has the reader fill the root call's store, then has the
 * writer save that store as a MAT-file. Messages go to the host's console. Writing starts only
 * after a successful reading.
 */
#include "host/root_call.h"

#include <cstring>

#include "host/host.h"
#include "lpstage/driver.h"
#include "result/store_writer.h"

namespace lpstage {

Sink host_sink() {
    Sink sink;
    sink.write = [](void*, const char* text, std::size_t length) { host::mexPrintf(text, length); };
    sink.interrupted = [](void*) { return host::interrupt_pending(); };
    return sink;
}

bool compose_filename(const char* root, std::int32_t size, const char* suffix, char* name) {
    if (std::memchr(root, '\0', static_cast<std::size_t>(size))) {
        print(host_sink(), " lpstage : the path holds a NUL character; no file is read or written ");
        return false;
    }
    // size must be at most 100: with the 16 characters of "/tmp/default.mat" that fills all 116.
    char field[filename_length];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, root, static_cast<std::size_t>(size));
    std::memcpy(field + size, suffix, std::strlen(suffix));
    // Only padding is trimmed, since the suffix ends in a nonblank; blanks ending the prefix stay
    // inside the name.
    int length = filename_length;
    while (length > 0 && field[length - 1] == ' ') --length;
    std::memcpy(name, field, static_cast<std::size_t>(length));
    name[length] = '\0';
    return true;
}

void LPSTAGE(const char* root, const std::int32_t& size, std::int32_t& status) {
    const Sink sink = host_sink();
    // The extra byte holds the terminator of a full-length name.
    char input[filename_length + 1], output[filename_length + 1];
    if (!compose_filename(root, size, "/tmp/in.mps", input) || !read_root_file(input, sink)) {
        status = -1;
        return;
    }
    status =
        compose_filename(root, size, "/tmp/default.mat", output) && write_mat(root_store, output, false, sink)
            ? 0
            : -1;
}

}  // namespace lpstage
