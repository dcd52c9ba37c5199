/*
 * Runs a batch by forking one child process per input, at most request.jobs at a time, and
 * watching them all from one single-threaded poll loop. Each child runs ConvertInChild, which
 * writes newline-ended JobMessages (progress, warnings, then one done, error or interrupted
 * result) to a message pipe, while its own stdout and stderr both go to a second pipe. Batch::Run
 * repeats Start, Wait and DrawBars. Once both pipes of a job reach end of file, the job is reaped,
 * judged by its result message and exit status, and reported through Finish. SIGINT and SIGTERM
 * only set gBatchSignal; the loop passes the signal to running children, drops waiting inputs and
 * ends by that signal after the summary.
 */
#include "cli/batch_runner.h"

#include "cli/converter.h"
#include "cli/headless.h"
#include "cli/human_size.h"
#include "cli/interruption.h"
#include "cli/job_channel.h"
#include "cli/memory_budget.h"
#include "platform/atomic_output_file.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fw::cli {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kMiB = 1024 * 1024;
// A job never gets less than this of the machine's budget shared among the jobs.
constexpr std::uint64_t kLeastJobBudget = 128 * kMiB;
// Serves twice: it is the least gap between the progress messages a child sends, and the least gap
// between redraws of the bars that are not forced.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);
// The bar is drawn as 12 characters of '#' and '-'.
constexpr int kBarWidth = 12;

// Set only by OnBatchSignal and read by the loop; 0 means no SIGINT or SIGTERM has arrived yet,
// otherwise it holds the signal number.
volatile std::sig_atomic_t gBatchSignal = 0;

// Only stores the number, so the handler does nothing that is unsafe inside a signal handler; all
// real handling happens in Run.
void OnBatchSignal(int signal) {
    gBatchSignal = signal;
}

// ---- the conversion process ----

// Runs one conversion and reports it on `fd`; returns the process's exit status.
int ConvertInChild(const ConvertOptions& options, int fd) {
    // Runs in the forked child only. The Qt application gets a fixed program name and no
    // arguments; argc and argv are locals because they must stay alive as long as the application
    // does.
    qInstallMessageHandler(QuietQtNotices);
    int argc = 1;
    char name[] = "frameweld-convert";
    char* argv[] = {name, nullptr};
    const auto application = MakeConversionApplication(options.source, argc, argv);
    InstallInterruptionHandlers();
    // Back-dated by one interval so that the first progress call is sent at once instead of being
    // throttled.
    auto lastProgress = Clock::now() - kProgressEvery;
    // Each message is encoded and written whole to the message pipe, which the parent splits at
    // newlines.
    const auto send = [fd](const JobMessage& message) { WriteAll(fd, EncodeJobMessage(message)); };
    try {
        // Progress calls that come less than 100 ms after the last one sent are dropped, which
        // keeps the pipe traffic low for fast conversions.
        const ProgressFn progress = [&](int frames, long long ms, long long endMs) {
            if (Clock::now() - lastProgress < kProgressEvery) return;
            lastProgress = Clock::now();
            send({JobMessage::Kind::Progress, {frames, ms, endMs}, {}});
        };
        const WarnFn warn = [&](const std::string& warning) {
            send({JobMessage::Kind::Warning, {}, warning});
        };
        const ConvertSummary summary = Convert(options, progress, warn);
        // The order of the six numbers (frames, width, height, bytes, source ms, cut flag) is the
        // order that Finish reads with n.at(0) to n.at(5); the note travels as the text.
        send({JobMessage::Kind::Done,
              {summary.frames, summary.size.width(), summary.size.height(),
               static_cast<long long>(summary.bytes), summary.sourceMs, summary.cut ? 1 : 0},
              summary.note});
        return 0;
    } catch (const Interrupted& e) {
        send({JobMessage::Kind::Interrupted, {}, e.what()});
        // 128 plus the signal number, the shell's convention: SIGINT (2) gives 130 and SIGTERM
        // (15) gives 143.
        return 128 + e.Signal();
    } catch (const std::exception& e) {
        send({JobMessage::Kind::Error, {}, e.what()});
        return 1;
    }
}

// ---- the batch ----

enum class Status { Waiting, Running, Ok, Failed, Interrupted };

// The state of one input from waiting to finished. The parent alone owns the pid and both pipe
// read ends until Reap.
struct Job {
    const BatchItem* item = nullptr;
    Status status = Status::Waiting;
    pid_t pid = -1;
    int messages = -1;  // read ends, -1 once closed
    int errors = -1;
    std::string messageBuffer;
    std::string errorText;  // what the process wrote on its own standard error
    // When Start took the job; Finish measures job.seconds from here, and DrawBars uses it for the
    // rate and the time left.
    Clock::time_point began;
    double seconds = 0;
    long long frames = 0, ms = 0, endMs = 0;
    std::optional<long long> startMs;  // source time of the first frame: where the range begins
    std::vector<std::string> warnings;
    std::optional<JobMessage> result;  // done, error or interrupted
    // The reason shown for a failed or interrupted job; it stays empty for Ok.
    std::string error;
};

// The message as said of the input: a message that names the input already is not prefixed.
std::string OfInput(const std::string& input, const std::string& text) {
    // Example: for input a.swf, the text "cannot start: x" becomes "\"a.swf\": cannot start: x",
    // while a text that already begins with "\"a.swf\"" or "input \"a.swf\"" is returned as it is.
    const std::string named = "\"" + input + "\"";
    if (text.starts_with(named) || text.starts_with("input " + named)) return text;
    return named + ": " + text;
}

// Formats whole seconds as M:SS, or as H:MM:SS from one hour on: 125 gives "2:05" and 3725 gives
// "1:02:05". Negative input is treated as 0.
std::string Clock2(double seconds) {
    const long total = std::lround(std::max(0.0, seconds));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

class Batch {
public:
    // Bars appear only when output is not quiet and stderr is a terminal. With --json, stdout
    // carries only JSON lines, so the lines meant for people go to stderr.
    explicit Batch(const BatchRequest& request)
        : request_(request), jobs_(request.items.size()),
          bars_(!request.quiet && isatty(STDERR_FILENO)), lines_(request.json ? stderr : stdout) {
        // Every job points into request.items, so that vector must not change while the Batch
        // lives; request_ holds a reference to the request, not a copy.
        for (std::size_t i = 0; i < jobs_.size(); ++i) {
            jobs_[i].item = &request.items[i];
            waiting_.push_back(i);
        }
        // The memory budget is split over the number of jobs that can really run at once. Example:
        // a default budget of 1024 MiB with -j 16 and 40 inputs gives 64 MiB, which is raised to
        // 128 MiB.
        const auto running = std::max<std::size_t>(
            1, std::min<std::size_t>(static_cast<std::size_t>(request.jobs), jobs_.size()));
        jobBudget_ = std::max<std::uint64_t>(DefaultMemoryBudget() / running, kLeastJobBudget);
    }

    // Returns 0 only when every job finished Ok. Interrupted jobs, and inputs that never started,
    // also make it return 1.
    int Run() {
        const auto began = Clock::now();
        while (!waiting_.empty() || !running_.empty()) {
            // forwarded_ makes this happen once. Running children get the same signal and are
            // still reaped normally later; waiting inputs are marked Interrupted without ever
            // reaching Finish, so they produce no JSON line.
            if (gBatchSignal && !forwarded_) {
                forwarded_ = true;
                for (const std::size_t index : running_) ::kill(jobs_[index].pid, gBatchSignal);
                for (const std::size_t index : waiting_) jobs_[index].status = Status::Interrupted;
                waiting_.clear();
            }
            // An input that cannot run fails inside Start without taking a slot, so this loop goes
            // on to the next waiting input.
            while (!gBatchSignal && !waiting_.empty() &&
                   running_.size() < static_cast<std::size_t>(request_.jobs))
                Start();
            // Wait blocks for at most 100 ms, so bars are redrawn and the signal is checked at
            // least that often.
            Wait();
            DrawBars(false);
        }
        ClearBars();
        Summarise(std::chrono::duration<double>(Clock::now() - began).count());
        // Called only after every child has been reaped and the summary has been written.
        if (gBatchSignal) EndBySignal(gBatchSignal);
        for (const Job& job : jobs_)
            if (job.status != Status::Ok) return 1;
        return 0;
    }

private:
    // Takes the front of the queue, so inputs start in list order.
    void Start() {
        const std::size_t index = waiting_.front();
        waiting_.pop_front();
        Job& job = jobs_[index];
        job.began = Clock::now();
        // An input that failed at parsing ends here with its own error, and the rest of the batch
        // is not affected.
        if (!job.item->options) {
            Finish(job, Status::Failed, job.item->error);
            return;
        }
        ConvertOptions options = *job.item->options;
        // The child must not print its own progress; the parent draws the bars from the child's
        // messages.
        options.quiet = true;
        // A budget given on the command line is kept; 0 means none was given, so the job gets its
        // share of the machine's budget.
        if (options.memoryBudget == 0) options.memoryBudget = jobBudget_;
        int messages[2];
        int errors[2];
        // The pipes are O_CLOEXEC; after a plain fork both ends are still open in the child, which
        // is why the child closes the ends it does not use.
        if (::pipe2(messages, O_CLOEXEC) != 0) {
            Finish(job, Status::Failed, std::string("cannot start: ") + std::strerror(errno));
            return;
        }
        if (::pipe2(errors, O_CLOEXEC) != 0) {
            ::close(messages[0]);
            ::close(messages[1]);
            Finish(job, Status::Failed, std::string("cannot start: ") + std::strerror(errno));
            return;
        }
        // Anything still buffered would be copied into the child and written a second time by the
        // child's fflush(nullptr).
        std::fflush(stdout);
        std::fflush(stderr);
        // In the child, the pipes of jobs already running are closed, and the error pipe becomes
        // its stdout and stderr, so anything the child prints ends up in errorText.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child: the running jobs' pipes are not its business.
            for (const std::size_t other : running_) {
                ::close(jobs_[other].messages);
                ::close(jobs_[other].errors);
            }
            ::close(messages[0]);
            ::close(errors[0]);
            ::dup2(errors[1], STDERR_FILENO);
            ::dup2(errors[1], STDOUT_FILENO);
            ::close(errors[1]);
            // The parent's handler only sets a flag, and the child inherits it; resetting to the
            // defaults comes before ConvertInChild installs its own interruption handlers.
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGTERM, SIG_DFL);
            // _exit keeps the child from running the exit handlers and static destructors it
            // inherited from the parent.
            const int status = ConvertInChild(options, messages[1]);
            std::fflush(nullptr);
            ::_exit(status);
        }
        ::close(messages[1]);
        ::close(errors[1]);
        // The write ends were closed above even when fork failed. On success, closing them is what
        // lets the parent see end of file once the child exits.
        if (pid < 0) {
            ::close(messages[0]);
            ::close(errors[0]);
            Finish(job, Status::Failed, std::string("cannot start: ") + std::strerror(errno));
            return;
        }
        job.pid = pid;
        job.messages = messages[0];
        job.errors = errors[0];
        job.status = Status::Running;
        running_.push_back(index);
    }

    // Reads what the running jobs say, for a moment at most; ends the jobs that are done.
    void Wait() {
        // With nothing running there is nothing to poll, and Run goes back to starting jobs.
        if (running_.empty()) return;
        std::vector<pollfd> fds;
        // Each entry of owners matches the pollfd at the same index, so a ready descriptor can be
        // traced back to its job and its pipe.
        std::vector<std::pair<std::size_t, bool>> owners;  // job, is the message pipe
        for (const std::size_t index : running_) {
            const Job& job = jobs_[index];
            if (job.messages >= 0) {
                fds.push_back({job.messages, POLLIN, 0});
                owners.emplace_back(index, true);
            }
            if (job.errors >= 0) {
                fds.push_back({job.errors, POLLIN, 0});
                owners.emplace_back(index, false);
            }
        }
        // Returns on timeout, or when a signal interrupts poll (the handler is installed without
        // SA_RESTART), so Run can check gBatchSignal right away.
        if (::poll(fds.data(), fds.size(), 100) <= 0) return;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // POLLHUP and POLLERR are read as well, so that read returns 0 or an error and the
            // pipe gets closed.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Job& job = jobs_[owners[i].first];
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // End of file or a read error closes that pipe. A job is reaped only when both of its
            // pipes are closed, which means the child has closed or exited.
            if (got <= 0) {
                ::close(fds[i].fd);
                (owners[i].second ? job.messages : job.errors) = -1;
                continue;
            }
            if (owners[i].second) {
                job.messageBuffer.append(buffer, static_cast<std::size_t>(got));
                TakeMessages(job);
            } else if (job.errorText.size() < 64 * 1024) {
                job.errorText.append(buffer, static_cast<std::size_t>(got));
            }
        }
        // Erasing by index while walking the vector, so r is advanced only when nothing was
        // removed.
        for (std::size_t r = 0; r < running_.size();) {
            Job& job = jobs_[running_[r]];
            if (job.messages < 0 && job.errors < 0) {
                running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(r));
                Reap(job);
            } else {
                ++r;
            }
        }
    }

    // Decodes every complete line in the buffer; a partial line stays in the buffer until the rest
    // of it arrives.
    void TakeMessages(Job& job) {
        std::size_t newline;
        while ((newline = job.messageBuffer.find('\n')) != std::string::npos) {
            const auto message = DecodeJobMessage(job.messageBuffer.substr(0, newline));
            job.messageBuffer.erase(0, newline + 1);
            // Lines that do not decode are skipped, and the job goes on.
            if (!message) continue;
            switch (message->kind) {
            case JobMessage::Kind::Progress:
                if (message->numbers.size() == 3) {
                    // The first progress sets where the range begins, so the bar measures from
                    // --start and not from source time 0.
                    if (!job.startMs) job.startMs = message->numbers[1];
                    job.frames = message->numbers[0];
                    job.ms = message->numbers[1];
                    job.endMs = message->numbers[2];
                }
                break;
            case JobMessage::Kind::Warning:
                job.warnings.push_back(message->text);
                Say(stderr,
                    "frameweld-convert: warning: " + OfInput(job.item->input, message->text));
                break;
            // Done, Error and Interrupted all become the result; if more than one arrives, the
            // last one is kept.
            default:
                job.result = message;
            }
        }
    }

    // Runs once both pipes are closed, so the child has closed its output or exited, and waitpid
    // collects it.
    void Reap(Job& job) {
        int status = 0;
        // Retried when a signal interrupts the wait, so that no child is left unreaped.
        while (::waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {}
        // Ok needs both a Done message and exit status 0. A Done followed by a crash or a nonzero
        // status counts as a failure.
        if (job.result && job.result->kind == JobMessage::Kind::Done && WIFEXITED(status) &&
            WEXITSTATUS(status) == 0) {
            Finish(job, Status::Ok, {});
            return;
        }
        std::string reason;
        Status outcome = Status::Failed;
        // Order of reasons: the child's own error or interruption text, then a death by signal,
        // then the bare exit status.
        if (job.result && job.result->kind != JobMessage::Kind::Done) {
            reason = job.result->text;
            if (job.result->kind == JobMessage::Kind::Interrupted) outcome = Status::Interrupted;
        } else if (WIFSIGNALED(status)) {
            const int signal = WTERMSIG(status);
            // A child killed by a signal counts as interrupted only when the batch itself received
            // one.
            outcome = gBatchSignal ? Status::Interrupted : Status::Failed;
            reason = std::string("the conversion ended by signal ") + std::to_string(signal) +
                     " (" + strsignal(signal) + ")";
        } else {
            reason = "the conversion ended with status " + std::to_string(WEXITSTATUS(status)) +
                     " and no result";
        }
        // What the process said on its own, the last line of it, tells why it went.
        std::string said = job.errorText;
        while (!said.empty() && said.back() == '\n') said.pop_back();
        // Example: if the child wrote "loading\nout of memory\n", the trailing newlines are
        // trimmed and only "out of memory" is appended.
        if (outcome == Status::Failed && !job.result && !said.empty())
            reason += ": " +
                      said.substr(said.rfind('\n') == std::string::npos ? 0 : said.rfind('\n') + 1);
        // A process that died left its temporaries; nothing of a failed input stays.
        std::filesystem::path target(job.item->output);
        // A PNG-folder output such as "out/a/" has no filename, so its parent "out/a" is passed to
        // RemoveStaleTemporaries.
        if (!target.has_filename()) target = target.parent_path();
        RemoveStaleTemporaries(target);
        Finish(job, outcome, reason);
    }

    // The only place where a job gets its final status. It writes the JSON line first, then the
    // line meant for people, then any warning or failure.
    void Finish(Job& job, Status status, const std::string& error) {
        job.status = status;
        job.error = error;
        // Measured from Start; for an input that could not run, this is close to zero.
        job.seconds = std::chrono::duration<double>(Clock::now() - job.began).count();
        const BatchItem& item = *job.item;
        if (request_.json) {
            QJsonObject object{{"input", QString::fromStdString(item.input)},
                               {"output", QString::fromStdString(item.output)},
                               {"status", status == Status::Ok       ? "ok"
                                          : status == Status::Failed ? "failed"
                                                                     : "interrupted"},
                               {"seconds", std::round(job.seconds * 1000.0) / 1000.0}};
            // Only Ok reaches this point, and only with a Done result that carries six numbers,
            // which makes the at() reads valid.
            if (status == Status::Ok) {
                const auto& n = job.result->numbers;
                object["frames"] = static_cast<qint64>(n.at(0));
                object["width"] = static_cast<qint64>(n.at(1));
                object["height"] = static_cast<qint64>(n.at(2));
                object["size"] = QString("%1x%2").arg(n.at(1)).arg(n.at(2));
                object["bytes"] = static_cast<qint64>(n.at(3));
                object["source_seconds"] = static_cast<double>(n.at(4)) / 1000.0;
                object["cut"] = n.at(5) != 0;
                object["error"] = QJsonValue::Null;
                if (!job.result->text.empty())
                    object["note"] = QString::fromStdString(job.result->text);
            } else {
                object["error"] = QString::fromStdString(error);
            }
            QJsonArray warnings;
            for (const std::string& w : job.warnings) warnings.append(QString::fromStdString(w));
            object["warnings"] = warnings;
            Say(stdout, QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
        }
        // Interrupted jobs print nothing here; the summary counts them.
        if (status == Status::Ok) {
            const auto& n = job.result->numbers;
            if (!request_.quiet) {
                char line[256];
                std::snprintf(line, sizeof line,
                              ": %lld frames, %lldx%lld, %s, %.2f s of source "
                              "in %.2f s",
                              n.at(0), n.at(1), n.at(2),
                              HumanSize(static_cast<std::uintmax_t>(n.at(3))).c_str(),
                              static_cast<double>(n.at(4)) / 1000.0, job.seconds);
                Say(lines_, item.output + line);
            }
            // A set cut flag means the recording stopped early; the note sent with Done says why,
            // and it is printed even when quiet.
            if (n.at(5) != 0)
                Say(stderr,
                    "frameweld-convert: warning: \"" + item.output + "\": " + job.result->text);
        } else if (status == Status::Failed) {
            Say(stderr, "frameweld-convert: failed: " + OfInput(item.input, error));
        }
    }

    // Writes a whole line above the progress bars.
    void Say(std::FILE* to, const std::string& line) {
        // The bars are cleared first and redrawn at once afterwards, so the line stays above them
        // and the bars stay at the bottom.
        ClearBars();
        std::fputs((line + "\n").c_str(), to);
        std::fflush(to);
        DrawBars(true);
    }

    // drawn_ is the number of lines drawn last time; with none drawn there is nothing to clear.
    void ClearBars() {
        if (!bars_ || drawn_ == 0) return;
        // ESC[nF moves the cursor up n lines to the start of the line, and ESC[J erases from there
        // to the end of the screen.
        std::fprintf(stderr, "\x1b[%dF\x1b[J", drawn_);
        std::fflush(stderr);
        drawn_ = 0;
    }

    // now forces a redraw; otherwise redraws closer together than 100 ms are skipped. Previous
    // bars are erased in the same write, which keeps flicker low.
    void DrawBars(bool now) {
        if (!bars_) return;
        if (!now && Clock::now() - lastDrawn_ < kProgressEvery) return;
        lastDrawn_ = Clock::now();
        std::string text;
        if (drawn_ > 0) text += "\x1b[" + std::to_string(drawn_) + "F\x1b[J";
        // A line wider than the terminal would wrap and the bars would no longer be redrawn in
        // place.
        winsize window{};
        // One column is kept free because writing into the last column can make some terminals
        // wrap; 79 is used when the width is unknown.
        const std::size_t columns =
            ::ioctl(STDERR_FILENO, TIOCGWINSZ, &window) == 0 && window.ws_col > 1
                ? window.ws_col - 1
                : 79;
        int lines = 0;
        for (const std::size_t index : running_) {
            const Job& job = jobs_[index];
            const double elapsed = std::chrono::duration<double>(Clock::now() - job.began).count();
            const long long from = job.startMs.value_or(0);
            // Example: start 1000 ms, now 4000 ms, end 7000 ms gives 0.5, which is 6 '#', 6 '-'
            // and 50%. With 20 s elapsed, the time left is 20 × 0.5 / 0.5 = 20 s, shown as "0:20".
            const double part =
                job.endMs > from
                    ? std::clamp(double(job.ms - from) / double(job.endMs - from), 0.0, 1.0)
                    : 0.0;
            const int filled = static_cast<int>(part * kBarWidth);
            std::string name = std::filesystem::path(job.item->input).filename().string();
            // Long names become their first 15 characters plus "...", 18 characters in all, the
            // same width as the %-18s field.
            if (name.size() > 18) name = name.substr(0, 15) + "...";
            char line[256];
            if (job.frames == 0) {
                std::snprintf(line, sizeof line, "%-18s starting", name.c_str());
            } else {
                // Made to fit 80 columns: frames, source time, rate, time left.
                std::snprintf(
                    line, sizeof line, "%-18s [%s%s] %3d%% %5lld fr %.1f/%.1f s %3.0f fr/s %s left",
                    name.c_str(), std::string(static_cast<std::size_t>(filled), '#').c_str(),
                    std::string(static_cast<std::size_t>(kBarWidth - filled), '-').c_str(),
                    static_cast<int>(part * 100), job.frames, double(job.ms) / 1000.0,
                    double(job.endMs) / 1000.0, elapsed > 0 ? double(job.frames) / elapsed : 0.0,
                    part > 0.01 ? Clock2(elapsed * (1 - part) / part).c_str() : "?");
            }
            text += std::string(line).substr(0, columns) + "\n";
            ++lines;
        }
        // Counts Ok, Failed and Interrupted jobs, including waiting inputs that were dropped on a
        // signal.
        const std::size_t done = jobs_.size() - waiting_.size() - running_.size();
        text += std::to_string(done) + " of " + std::to_string(jobs_.size()) + " done\n";
        ++lines;
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        drawn_ = lines;
    }

    void Summarise(double seconds) {
        std::size_t ok = 0;
        std::vector<const Job*> failed;
        std::size_t interrupted = 0;
        for (const Job& job : jobs_) {
            if (job.status == Status::Ok) ++ok;
            if (job.status == Status::Failed) failed.push_back(&job);
            // Jobs still marked Waiting never started; they are counted together with the
            // interrupted ones as not done.
            if (job.status == Status::Interrupted || job.status == Status::Waiting) ++interrupted;
        }
        // Quiet, only the failures are told again.
        if (request_.quiet && failed.empty()) return;
        // A summary without failures or interruptions goes to the stream meant for people (stdout,
        // or stderr with --json); any trouble sends it to stderr.
        std::FILE* to = failed.empty() && interrupted == 0 ? lines_ : stderr;
        char head[256];
        std::snprintf(head, sizeof head, "%zu %s: %zu converted, %zu failed", jobs_.size(),
                      jobs_.size() == 1 ? "input" : "inputs", ok, failed.size());
        std::string text = std::string("frameweld-convert: ") + head;
        if (interrupted > 0) text += ", " + std::to_string(interrupted) + " not done (interrupted)";
        char took[64];
        std::snprintf(took, sizeof took, " in %.2f s", seconds);
        text += took;
        // The counts differ only under --shard, which makes clear that the numbers cover just this
        // part of the list.
        if (request_.listSize != jobs_.size())
            text += " (this part of a list of " + std::to_string(request_.listSize) + ")";
        text += "\n";
        for (const Job* job : failed) text += "  " + OfInput(job->item->input, job->error) + "\n";
        std::fputs(text.c_str(), to);
        std::fflush(to);
    }

    const BatchRequest& request_;
    std::vector<Job> jobs_;
    // Indexes of inputs not yet started, in list order.
    std::deque<std::size_t> waiting_;
    // Indexes of jobs whose pipes are still open; DrawBars draws one bar for each.
    std::vector<std::size_t> running_;
    std::uint64_t jobBudget_ = 0;
    // Set once the signal has been passed on, so that running children are not signalled again on
    // each pass of the loop.
    bool forwarded_ = false;
    bool bars_;
    std::FILE* lines_;
    int drawn_ = 0;
    Clock::time_point lastDrawn_;
};

}  // namespace

// The handlers are installed before any child exists. Children reset them to the defaults right
// after fork.
int RunBatch(const BatchRequest& request) {
    // sa_flags stays 0, which leaves SA_RESTART off, so a signal makes poll return early.
    struct sigaction action {};
    action.sa_handler = OnBatchSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A job's end must not end the batch when nobody reads a pipe any more.
    std::signal(SIGPIPE, SIG_IGN);
    Batch batch(request);
    return batch.Run();
}

int RunBatchCommandLine(const std::vector<std::string>& args) {
    BatchRequest request;
    try {
        request = ParseBatchCommandLine(args);
    } catch (const UsageError& e) {
        std::cerr << "frameweld-convert: " << e.what() << "\n";
        // Status 2 is for a wrong command line, and nothing has been started at this point.
        return 2;
    }
    return RunBatch(request);
}

}  // namespace fw::cli
