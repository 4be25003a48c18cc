// Timed start-up of rxlib for the largest sample game from rx_service on loopback, beside curl
// fetching the same bytes and zlib inflating them alone. The transfer column includes inflating,
// which happens piece by piece as the bytes arrive; the inflate column is what is left after the
// last byte.
#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "rxlib/library_state.h"
#include "service/logic/catalogue.h"
#include "service/logic/game_image.h"

namespace {

struct curl_figures {
    double seconds = 0;
    double bytes = 0;
};

curl_figures fetch_with_curl(const rx::test::service_process& s, const std::string& game) {
    std::string url =
        "http://127.0.0.1:" + std::to_string(s.http_port()) + "/test/compressed_image?game=" + game;
    rx::test::run_result r = rx::test::run(
        {"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{time_total} %{size_download}", url}, {},
        120000);
    curl_figures f;
    std::sscanf(r.output.c_str(), "%lf %lf", &f.seconds, &f.bytes);
    return f;
}

}  // namespace

// One start-up in a fresh process (SDL's video drivers do not all survive a second initialisation);
// prints "total connect transfer drawing inflate compressed_size".
int run_one(const std::string& launch, int fullscreen) {
    auto start = std::chrono::steady_clock::now();
    rx::lib::start_up(launch.c_str(), fullscreen);
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rx::lib::startup_timings t = rx::lib::last_startup_timings();
    rx::lib::shut_down(true);
    std::printf("%.6f %.6f %.6f %.6f %.6f %u\n", total, t.connect_login, t.transfer, t.drawing,
                t.inflate, t.compressed_size);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--one") return run_one(argv[2], std::atoi(argv[3]));
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    auto games =
        rx::service::read_catalogue_file(rx::test::program_dir() + "/service/catalogue.tsv");
    if (!games) {
        std::fprintf(stderr, "no sample catalogue\n");
        return 1;
    }
    const rx::service::game_record* largest = nullptr;
    for (const auto& g : *games) {
        if (g.copies > 0 && (!largest || g.image_size > largest->image_size)) largest = &g;
    }
    rx::test::service_process s;
    if (!s.started() || !largest) {
        std::fprintf(stderr, "rx_service did not start\n");
        return 1;
    }
    const std::string self = argv[0];
    std::string launch = "rxgen://player:secret@127.0.0.1/" + largest->id;
    auto measure = [&](int fullscreen) {
        rx::test::run_result r = rx::test::run({self, "--one", launch, std::to_string(fullscreen)},
                                               rx::test::service_env(s), 120000);
        double v[5] = {0, 0, 0, 0, 0};
        unsigned size = 0;
        if (std::sscanf(r.output.c_str(), "%lf %lf %lf %lf %lf %u", &v[0], &v[1], &v[2], &v[3],
                        &v[4], &size) != 6) {
            std::fprintf(stderr, "start-up failed: %s\n", r.output.c_str());
        }
        return std::make_pair(std::vector<double>(v, v + 5), size);
    };
    std::printf("game %s: %llu bytes inflated\n", largest->id.c_str(),
                static_cast<unsigned long long>(largest->image_size));
    // One unmeasured round, so the service has its compressed image at hand and the caches are
    // warm.
    fetch_with_curl(s, largest->id);
    measure(0);
    std::printf("%-11s %8s %9s %9s %9s %9s %10s %10s %7s\n", "mode", "total_s", "login_s",
                "transfer", "drawing", "inflate", "rx_MB/s", "curl_MB/s", "ratio");
    // Best of the rounds per mode, as the machine's other load only ever slows a round down.
    double best_rx[2] = {0, 0}, best_curl[2] = {0, 0}, best_inflate[2] = {1e9, 1e9},
           best_total[2] = {1e9, 1e9};
    for (int round = 0; round < rounds; ++round) {
        for (int fullscreen = 0; fullscreen <= 1; ++fullscreen) {
            curl_figures curl = fetch_with_curl(s, largest->id);
            auto [t, size] = measure(fullscreen);
            double rx_rate = t[2] > 0 ? size / t[2] / 1e6 : 0;
            double curl_rate = curl.seconds > 0 ? curl.bytes / curl.seconds / 1e6 : 0;
            std::printf("%-11s %8.3f %9.3f %9.3f %9.3f %9.3f %10.1f %10.1f %6.0f%%\n",
                        fullscreen ? "fullscreen" : "windowed", t[0], t[1], t[2], t[3], t[4],
                        rx_rate, curl_rate, curl_rate > 0 ? 100.0 * rx_rate / curl_rate : 0);
            std::fflush(stdout);
            if (size == 0) continue;  // a failed start-up (reported above) has no figures
            best_rx[fullscreen] = std::max(best_rx[fullscreen], rx_rate);
            best_curl[fullscreen] = std::max(best_curl[fullscreen], curl_rate);
            best_inflate[fullscreen] = std::min(best_inflate[fullscreen], t[4]);
            best_total[fullscreen] = std::min(best_total[fullscreen], t[0]);
        }
    }
    // zlib's own speed on the same stream, into a buffer of the same 64 MiB.
    std::vector<std::uint8_t> image =
        rx::service::generate_game_image(largest->id, largest->image_size);
    std::vector<std::uint8_t> packed = rx::service::compress_game_image(image);
    double best_zlib = 1e9;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::uint8_t> out(64u << 20);
        uLongf size = static_cast<uLongf>(out.size());
        auto start = std::chrono::steady_clock::now();
        uncompress(out.data(), &size, packed.data(), static_cast<uLong>(packed.size()));
        best_zlib = std::min(
            best_zlib,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("zlib uncompress alone: %.3f s for %zu -> %zu bytes\n", best_zlib, packed.size(),
                image.size());
    for (int fullscreen = 0; fullscreen <= 1; ++fullscreen) {
        std::printf("best %-10s transfer %.1f MB/s, curl %.1f MB/s (%.0f%%), inflate %.3f s\n",
                    fullscreen ? "fullscreen" : "windowed", best_rx[fullscreen],
                    best_curl[fullscreen], 100.0 * best_rx[fullscreen] / best_curl[fullscreen],
                    best_inflate[fullscreen]);
        // The image is inflated while it arrives, so the whole start-up is set against zlib's own
        // time for the same stream.
        std::printf("best %-10s rx_init %.3f s = %.2f x zlib uncompress alone\n",
                    fullscreen ? "fullscreen" : "windowed", best_total[fullscreen],
                    best_total[fullscreen] / best_zlib);
    }
    return 0;
}
