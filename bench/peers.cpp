// Times other MPS readers merely reading a file, for the benchmark:
//   bench_peers coin FILE   CoinUtils' CoinMpsIO
//   bench_peers glpk FILE   GLPK's glp_read_mps (fixed format)
// Prints the seconds the read took; exits nonzero when the read failed.

#include <glpk.h>
#include <coin/CoinMessageHandler.hpp>
#include <coin/CoinMpsIO.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: bench_peers coin|glpk FILE\n", stderr);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    bool ok = false;
    if (std::strcmp(argv[1], "coin") == 0) {
        CoinMpsIO reader;
        reader.messageHandler()->setLogLevel(0);
        ok = reader.readMps(argv[2], "") == 0;
    } else if (std::strcmp(argv[1], "glpk") == 0) {
        glp_term_out(GLP_OFF);
        glp_prob* problem = glp_create_prob();
        ok = glp_read_mps(problem, GLP_MPS_DECK, nullptr, argv[2]) == 0;
        glp_delete_prob(problem);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.6f\n", seconds);
    return ok ? 0 : 1;
}
