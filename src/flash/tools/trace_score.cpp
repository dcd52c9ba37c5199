/*
 * Runs each trace sample's movie, collects the lines its scripts trace, and compares them with the
 * reference output. ScoreTraces takes the cases from ReadTraceManifest and gets each movie's text
 * from RunMovieTrace. It passes both texts through Normalise and, on a mismatch, splits them with
 * Lines to find the first line that differs. RunMovieTrace holds a ReferenceTimeZone for its whole
 * run; this changes the process's TZ variable and restores it when the run ends, including when an
 * exception leaves it.
 */
#include "flash/tools/trace_score.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "flash/swf/player.h"
#include "flash/swf/reader.h"

namespace fw {

namespace {

// Keeps empty fields, so 'a\t\tb' gives {a, '', b}; the last field runs to the end because substr
// clamps npos - start to the string's length.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = line.find('\t', start);
        out.push_back(line.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

// Turns CRLF and a lone CR into LF, so 'a\r\nb\rc' becomes 'a\nb\nc' and line endings alone cannot
// make a case fail.
std::string Normalise(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A final '\n' adds no empty line, so 'a\nb\n' and 'a\nb' both give {a, b}; empty text gives no
// lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t at = text.find('\n', start);
        out.push_back(text.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

// The display area, in pixels each way, that the reference player recorded in: what an unscaled
// stage measures.
constexpr double kReferenceViewport = 900;

// The reference outputs were recorded in a GMT+05:45 zone; local dates print the same only in
// that zone, so the scoring runs there and gives the caller's zone back afterwards.
class ReferenceTimeZone {
public:
    ReferenceTimeZone() {
        // std::optional tells an unset TZ apart from an empty one, so the destructor can unset TZ
        // again.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", "<+0545>-5:45", 1);
        // tzset makes the C library reread TZ for later local time conversions.
        tzset();
    }
    ~ReferenceTimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Copying is deleted so that the saved zone is restored only once.
    ReferenceTimeZone(const ReferenceTimeZone&) = delete;
    ReferenceTimeZone& operator=(const ReferenceTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

}  // namespace

std::vector<TraceCase> ReadTraceManifest(const std::filesystem::path& dir) {
    std::vector<TraceCase> cases;
    std::ifstream in(dir / "MANIFEST.tsv");
    std::vector<std::string> header;
    std::string line;
    while (std::getline(in, line)) {
        // Drops the CR of CRLF rows so that the last column compares cleanly.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const auto fields = SplitTabs(line);
        if (header.empty()) {
            header = fields;
            continue;
        }
        auto field = [&](const char* name) -> std::string {
            const auto it = std::find(header.begin(), header.end(), name);
            const auto at = static_cast<std::size_t>(it - header.begin());
            return it != header.end() && at < fields.size() ? fields[at] : std::string();
        };
        TraceCase c;
        c.name = field("case");
        try {
            // stoi throws on an empty or non-numeric field, which is caught below as 1; '5x' reads
            // as 5.
            c.ticks = std::max(1, std::stoi(field("ticks")));
        } catch (const std::exception&) {
            c.ticks = 1;
        }
        // Rows without a case name are skipped.
        if (!c.name.empty()) cases.push_back(c);
    }
    return cases;
}

std::string RunMovieTrace(const std::filesystem::path& swf, int ticks) {
    const ReferenceTimeZone zone;
    auto movie = std::make_shared<const swf::Movie>(swf::ReadMovieFile(swf));
    // The movie's folder is made absolute, so it does not depend on the working directory.
    swf::Player player(movie, std::filesystem::absolute(swf).parent_path(),
                       {kReferenceViewport, kReferenceViewport});
    player.SetLoop(true);
    std::string out;
    auto collect = [&] {
        for (const std::string& l : player.TakeTrace()) out += l + "\n";
    };
    // Traces are collected once before the first Tick, so the first frame's lines are kept, and
    // then once after each of the ticks - 1 ticks.
    collect();
    for (int i = 1; i < ticks; ++i) {
        player.Tick();
        collect();
    }
    return out;
}

std::vector<TraceResult> ScoreTraces(const std::filesystem::path& dir) {
    std::vector<TraceResult> results;
    for (const TraceCase& c : ReadTraceManifest(dir)) {
        TraceResult r;
        r.sample = c;
        std::string actual;
        try {
            actual = RunMovieTrace(dir / c.name / "test.swf", c.ticks);
        } catch (const std::exception& e) {
            // On an error the actual text stays empty and the case fails, but the reference is
            // still read so the report has a line to show.
            r.error = e.what();
        }
        // A missing output.txt reads as empty text.
        std::ifstream in(dir / c.name / "output.txt", std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        const std::string expected = Normalise(buf.str());
        actual = Normalise(actual);
        r.passed = r.error.empty() && expected == actual;
        if (!r.passed) {
            const auto e = Lines(expected);
            const auto a = Lines(actual);
            std::size_t i = 0;
            while (i < e.size() && i < a.size() && e[i] == a[i]) ++i;
            r.firstDifference = static_cast<int>(i) + 1;
            r.expected = i < e.size() ? e[i] : "<end>";
            r.actual = i < a.size() ? a[i] : "<end>";
        }
        results.push_back(std::move(r));
    }
    return results;
}

}  // namespace fw
