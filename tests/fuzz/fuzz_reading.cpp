// libFuzzer target: a whole reading of arbitrary bytes as the input file,
// through the entry every host calls, the result written to a scratch folder;
// then the extended reading of the same bytes, in its automatic form (which
// must write the same bytes wherever the root call wrote a file), on one
// thread and on four (which must give the same console and bytes), and
// forced to free format.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/root_call.h"
#include "lpstage/extended.h"
#include "lpstage/model.h"
#include "result/store_writer.h"
#include "standalone/host.h"

namespace {

std::string scratch_root() {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string root = std::string(base) + "/lpstage-fuzz-" + std::to_string(::getpid());
    std::filesystem::create_directories(root + "/tmp");
    return root;
}

std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string root = scratch_root();
    static host::mxArray* argument = host::make_text(root);
    const std::string input_name = root + "/tmp/in.mps", root_result = root + "/tmp/default.mat";
    const std::string extended_result = root + "/extended.mat";
    std::filesystem::remove(root_result);
    if (FILE* input = std::fopen(input_name.c_str(), "wb")) {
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
    if (status != 0 && status != -1) std::abort();

    const lpstage::Sink sink = lpstage::host_sink();
    lpstage::ReadOptions options;
    lpstage::LpModel lp;
    const bool read = lpstage::read_file(input_name.c_str(), options, lp, sink);
    if (status == 0) {
        // Every file the root call stages, the extended reading stages alike.
        if (!read || !lpstage::write_mat(lp, extended_result.c_str(), false, sink)) std::abort();
        if (bytes_of(extended_result) != bytes_of(root_result)) std::abort();
    }
    if (read) (void)lpstage::way_back(lp);
    lpstage::release_tables(lp);

    // One thread and four read alike: the same console, the same bytes.
    std::string result_of[2], console_of[2];
    for (int k = 0; k < 2; ++k) {
        options.threads = k == 0 ? 1 : 4;
        host::console_capture = &console_of[k];
        std::filesystem::remove(extended_result);
        if (lpstage::read_file(input_name.c_str(), options, lp, sink) &&
            lpstage::write_mat(lp, extended_result.c_str(), true, sink))
            result_of[k] = bytes_of(extended_result);
        lpstage::release_tables(lp);
    }
    if (console_of[0] != console_of[1] || result_of[0] != result_of[1]) std::abort();
    host::console_capture = &console;
    options.threads = 0;

    options.format = lpstage::Format::free;
    if (lpstage::read_file(input_name.c_str(), options, lp, sink))
        (void)lpstage::write_mat(lp, extended_result.c_str(), true, sink);
    lpstage::release_tables(lp);
    host::console_capture = nullptr;
    return 0;
}
