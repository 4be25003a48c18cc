// Timed start-up of rxlib for the largest sample game from rx_service on loopback, beside curl fetching the same bytes.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness.h"
#include "rxlib/core.h"
#include "service/logic/catalogue.h"

namespace {

struct curl_figures {
    double seconds = 0;
    double bytes = 0;
};

curl_figures fetch_with_curl(const rx::test::service_process& s, const std::string& game) {
    std::string url = "http://127.0.0.1:" + std::to_string(s.http_port()) + "/test/compressed_image?game=" + game;
    rx::test::run_result r =
        rx::test::run({"/usr/bin/curl", "-s", "-o", "/dev/null", "-w", "%{time_total} %{size_download}", url}, {},
                      120000);
    curl_figures f;
    std::sscanf(r.output.c_str(), "%lf %lf", &f.seconds, &f.bytes);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    auto games = rx::service::read_catalogue_file(rx::test::program_dir() + "/service/catalogue.tsv");
    if (!games) {
        std::fprintf(stderr, "no sample catalogue\n");
        return 1;
    }
    const rx::service::game_record* largest = nullptr;
    for (const auto& g : *games) {
        if (g.copies > 0 && (!largest || g.image_size > largest->image_size)) largest = &g;
    }
    rx::test::service_process s;
    if (!s.ok() || !largest) {
        std::fprintf(stderr, "rx_service did not start\n");
        return 1;
    }
    for (const std::string& e : s.env()) putenv(strdup(e.c_str()));
    std::printf("game %s: %llu bytes inflated\n", largest->id.c_str(),
                static_cast<unsigned long long>(largest->image_size));
    std::printf("%-11s %8s %9s %9s %9s %9s %10s %10s %7s\n", "mode", "total_s", "login_s", "transfer", "drawing",
                "inflate", "rx_MB/s", "curl_MB/s", "ratio");
    for (int round = 0; round < rounds; ++round) {
        for (int fullscreen = 0; fullscreen <= 1; ++fullscreen) {
            curl_figures curl = fetch_with_curl(s, largest->id);
            std::string launch = "rxgen://player:secret@127.0.0.1/" + largest->id;
            auto start = std::chrono::steady_clock::now();
            rx::lib::start_up(launch.c_str(), fullscreen);
            double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            rx::lib::startup_timings t = rx::lib::last_startup_timings();
            rx::lib::shut_down(true);
            double rx_rate = t.compressed_size / t.transfer / 1e6;
            double curl_rate = curl.bytes / curl.seconds / 1e6;
            std::printf("%-11s %8.3f %9.3f %9.3f %9.3f %9.3f %10.1f %10.1f %6.0f%%\n",
                        fullscreen ? "fullscreen" : "windowed", total, t.connect_login, t.transfer, t.drawing,
                        t.inflate, rx_rate, curl_rate, 100.0 * rx_rate / curl_rate);
            std::fflush(stdout);
        }
    }
    return 0;
}
