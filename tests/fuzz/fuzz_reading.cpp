// libFuzzer target: a whole reading of arbitrary bytes as the input file,
// through the entry every host calls, the result written to a scratch folder.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "standalone/host.h"

namespace {

std::string scratch_root() {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string root = std::string(base) + "/lpstage-fuzz-" + std::to_string(::getpid());
    std::filesystem::create_directories(root + "/tmp");
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string root = scratch_root();
    static host::mxArray* argument = host::make_text(root);
    if (FILE* input = std::fopen((root + "/tmp/in.mps").c_str(), "wb")) {
        std::fwrite(data, 1, size, input);
        std::fclose(input);
    }
    std::string console;
    host::console_capture = &console;
    host::mxArray* outputs[1] = {nullptr};
    const host::mxArray* inputs[1] = {argument};
    host::mexFunction(1, outputs, 1, inputs);
    const double status = host::scalar_value(outputs[0]);
    host::mxFreeMatrix(outputs[0]);
    host::console_capture = nullptr;
    if (status != 0 && status != -1) std::abort();
    return 0;
}
