// frameweld-convert: records an AVI video or an SWF movie into an animated GIF, an AVI video or a
// folder of PNG frames, without the window.
#include "cli/batch_options.h"
#include "cli/batch_runner.h"
#include "cli/convert_options.h"
#include "cli/converter.h"
#include "cli/headless.h"
#include "cli/human_size.h"
#include "cli/interruption.h"

#include <QCoreApplication>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A conversion allocates a picture's buffers frame after frame on several threads. By default the
// C library maps each large one afresh and gives freed memory back at once, so every frame's
// buffers are faulted in again; below these sizes the memory is kept for the next frame.
void KeepFrameBuffers() {
#ifdef __GLIBC__
    constexpr int kMapAbove = 16 << 20;
    constexpr int kReturnAbove = 32 << 20;
    mallopt(M_MMAP_THRESHOLD, kMapAbove);
    mallopt(M_TRIM_THRESHOLD, kReturnAbove);
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace fw::cli;
    KeepFrameBuffers();
    const std::vector<std::string> args =
        SingleOutputArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (IsBatchCommandLine(args)) return RunBatchCommandLine(args);
    ParsedCommandLine parsed;
    try {
        parsed = ParseCommandLine(args);
    } catch (const UsageError& e) {
        std::cerr << "frameweld-convert: " << e.what() << "\n";
        return 2;
    }
    if (parsed.help) {
        std::cout << HelpText();
        return 0;
    }
    if (parsed.version) {
        std::cout << VersionText();
        return 0;
    }
    const ConvertOptions& options = parsed.options;

    qInstallMessageHandler(QuietQtNotices);
    const auto application = MakeConversionApplication(options.source, argc, argv);

    InstallInterruptionHandlers();
    const bool terminal = !options.quiet && isatty(STDERR_FILENO);
    const auto began = std::chrono::steady_clock::now();
    try {
        const ProgressFn progress = [&](int frames, long long ms, long long endMs) {
            if (terminal)
                std::fprintf(stderr, "\rframe %d, %.1f of %.1f s", frames,
                             static_cast<double>(ms) / 1000.0, static_cast<double>(endMs) / 1000.0);
        };
        const WarnFn warn = [&](const std::string& warning) {
            if (terminal) std::fputs("\n", stderr);
            std::cerr << "frameweld-convert: warning: " << warning << "\n";
        };
        const ConvertSummary summary = Convert(options, progress, warn);
        if (terminal) std::fputs("\n", stderr);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        if (!options.quiet)
            std::printf("%s: %d frames, %dx%d, %s, %.2f s of source in %.2f s\n",
                        options.output.c_str(), summary.frames, summary.size.width(),
                        summary.size.height(), HumanSize(summary.bytes).c_str(),
                        static_cast<double>(summary.sourceMs) / 1000.0, seconds);
        // A cut recording is said even when quiet: the file holds less than the source.
        if (summary.cut)
            std::cerr << "frameweld-convert: warning: \"" << options.output
                      << "\": " << summary.note << "\n";
        else if (!options.quiet && !summary.note.empty())
            std::cerr << "frameweld-convert: note: " << summary.note << "\n";
        return 0;
    } catch (const Interrupted& e) {
        // Every temporary is gone by now; the signal ends the process as it would have.
        if (terminal) std::fputs("\n", stderr);
        std::cerr << "frameweld-convert: \"" << options.output << "\": " << e.what() << "\n";
        EndBySignal(e.Signal());
    } catch (const std::exception& e) {
        if (terminal) std::fputs("\n", stderr);
        std::cerr << "frameweld-convert: " << e.what() << "\n";
        return 1;
    }
}
