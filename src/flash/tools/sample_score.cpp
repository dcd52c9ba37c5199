/*
 * Finds the sample cases in a tab-separated manifest, renders each case's movie at the size of its
 * reference picture, and scores the two pictures pixel by pixel. ReadSampleManifest reads the
 * header row and then takes one case from each later row, looking up each case's quality in that
 * case's meta.txt. ScoreSamples loads the reference first, because its size sets the render size,
 * and then calls RenderMovieAtTick and ScoreImage. A failure in one case is stored as that case's
 * error, and the other cases still run.
 */
#include "flash/tools/sample_score.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdlib>
#include <exception>
#include <memory>

#include "flash/movie_renderer.h"
#include "flash/swf/reader.h"

namespace fw {

namespace {

// meta.txt names the reference's quality as "ruffle_quality: low" or inside the line on where the
// picture came from ("... reference, quality low)").
RenderQuality QualityFromMeta(const std::filesystem::path& caseDir) {
    QFile file(QString::fromStdString((caseDir / "meta.txt").string()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return RenderQuality::High;
    // The pattern is static, so it is built only once, and it ignores case; it matches from the
    // word 'quality' onward and captures the word that follows.
    static const QRegularExpression kQuality(QStringLiteral("quality[:\\s]+([a-z]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QRegularExpressionMatch match = kQuality.match(in.readLine());
        if (!match.hasMatch()) continue;
        // A captured word that ParseRenderQuality does not know is passed over and later lines are
        // still searched, so the first known word wins.
        if (const auto quality = ParseRenderQuality(match.captured(1).toStdString()))
            return *quality;
    }
    return RenderQuality::High;
}

}  // namespace

std::vector<SampleCase> ReadSampleManifest(const std::filesystem::path& samplesDir) {
    std::vector<SampleCase> cases;
    QFile file(QString::fromStdString((samplesDir / "MANIFEST.tsv").string()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return cases;
    QTextStream in(&file);
    QStringList header;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Comment and blank lines are skipped before the header is taken, so the header is the
        // first other line.
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty()) continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (header.isEmpty()) {
            header = fields;
            continue;
        }
        // Looks up a column by its header name, so columns may come in any order; a missing column
        // or a short row gives an empty string.
        auto field = [&](const char* name) {
            const qsizetype at = header.indexOf(QLatin1String(name));
            return at >= 0 && at < fields.size() ? fields[at] : QString();
        };
        SampleCase c;
        c.name = field("case");
        c.picture = field("local_png");
        // Missing or non-numeric ticks read as 0 and become 1.
        c.ticks = std::max(1, field("ticks").toInt());
        c.rootFrame = field("root_frame").toInt();
        c.scriptClass = field("script_class");
        if (!c.name.isEmpty()) c.quality = QualityFromMeta(samplesDir / c.name.toStdString());
        // Rows without a case name or a picture are dropped.
        if (!c.name.isEmpty() && !c.picture.isEmpty()) cases.push_back(c);
    }
    return cases;
}

QImage RenderMovieAtTick(const std::filesystem::path& swf, int ticks, QSize size,
                         RenderQuality quality) {
    auto movie = std::make_shared<const swf::Movie>(swf::ReadMovieFile(swf));
    swf::Player player(movie);
    // The reference was drawn by a player embedded at this quality.
    player.SetQuality(static_cast<int>(quality));
    // Tick runs ticks - 1 times because the new player already shows frame 1; ticks 3 draws after
    // two ticks.
    for (int i = 1; i < ticks; ++i) player.Tick();
    MovieRenderer renderer(movie);
    return renderer.RenderFrame(player, size);
}

double ScoreImage(const QImage& rendered, const QImage& reference, int tolerance) {
    if (rendered.size() != reference.size() || rendered.isNull()) return 0.0;
    // Both images are converted to RGB32, so any alpha is left out and each pixel reads as one
    // QRgb.
    const QImage a = rendered.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    long long matching = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // A pixel matches only when every channel is within tolerance; with 24, (100,100,100)
            // against (124,76,100) matches and (125,100,100) does not.
            if (std::abs(qRed(pa[x]) - qRed(pb[x])) <= tolerance &&
                std::abs(qGreen(pa[x]) - qGreen(pb[x])) <= tolerance &&
                std::abs(qBlue(pa[x]) - qBlue(pb[x])) <= tolerance)
                ++matching;
        }
    }
    // A non-null image has positive width and height, so the divisor is never zero; 9600 matching
    // pixels of 100x100 give 0.96, which reaches kPassScore.
    return static_cast<double>(matching) / (static_cast<double>(a.width()) * a.height());
}

std::vector<SampleResult> ScoreSamples(const std::filesystem::path& samplesDir,
                                       const std::filesystem::path& outputDir) {
    std::vector<SampleResult> results;
    for (const SampleCase& sample : ReadSampleManifest(samplesDir)) {
        SampleResult result;
        result.sample = sample;
        const std::filesystem::path folder = samplesDir / sample.name.toStdString();
        const QImage reference(
            QString::fromStdString((folder / sample.picture.toStdString()).string()));
        // Without a reference the case keeps score 0 and gets an error, so it fails.
        if (reference.isNull()) {
            result.error = QStringLiteral("no reference picture");
        } else {
            // Errors from reading or drawing are caught for each case on its own, so the remaining
            // cases are still scored.
            try {
                const QImage rendered = RenderMovieAtTick(folder / "test.swf", sample.ticks,
                                                          reference.size(), sample.quality);
                result.score = ScoreImage(rendered, reference);
                if (!outputDir.empty())
                    rendered.save(QString::fromStdString(
                        (outputDir /
                         (sample.name + QLatin1Char('.') + sample.picture).toStdString())
                            .string()));
            } catch (const std::exception& e) {
                result.error = QString::fromUtf8(e.what());
            }
        }
        results.push_back(result);
    }
    return results;
}

}  // namespace fw
